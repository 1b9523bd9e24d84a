/*
 * Splits an SQL script into statements with a small scanner and runs them in order. Quoted text is
 * copied as is, comments are dropped, and each cut at the current terminator goes to finish, which
 * turns SET TERM into a new terminator instead of a statement.
 */
#include "platform/db/script.h"

#include <cctype>

#include "platform/db/connection.h"

namespace incorpora::db {
namespace {

std::string trimmed(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return std::string(text.substr(begin, end - begin));
}

bool startsWithWordsIgnoringCase(std::string_view text, std::string_view words) {
  std::size_t i = 0;
  for (char w : words) {
    if (w == ' ') {
      if (i >= text.size() || !std::isspace(static_cast<unsigned char>(text[i]))) return false;
      while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
      continue;
    }
    if (i >= text.size() || std::toupper(static_cast<unsigned char>(text[i])) != w) return false;
    ++i;
  }
  // Words must be given in upper case, a space in them matches one or more blanks, and a blank
  // must follow the match, so a bare "SET TERM" is rejected.
  return i < text.size() && std::isspace(static_cast<unsigned char>(text[i]));
}

// "SET TERM ^" (its own terminator already removed): the new terminator, or empty.
std::string newTerminator(const std::string& statement) {
  if (!startsWithWordsIgnoringCase(statement, "SET TERM")) return {};
  // With ";" as the terminator, "SET TERM ^ ;" arrives as "SET TERM ^" and yields "^"; a later
  // "SET TERM ; ^" yields ";".
  std::string rest = trimmed(std::string_view(statement).substr(8));
  std::size_t end = 0;
  while (end < rest.size() && !std::isspace(static_cast<unsigned char>(rest[end]))) ++end;
  return rest.substr(0, end);
}

}  // namespace

std::vector<std::string> splitScript(std::string_view script) {
  std::vector<std::string> statements;
  std::string terminator = ";";
  std::string current;
  std::size_t i = 0;
  auto finish = [&] {
    std::string statement = trimmed(current);
    current.clear();
    if (statement.empty()) return;
    std::string next = newTerminator(statement);
    if (!next.empty()) {
      terminator = next;
    } else {
      statements.push_back(std::move(statement));
    }
  };
  while (i < script.size()) {
    char c = script[i];
    if (c == '\'' || c == '"') {
      std::size_t close = script.find(c, i + 1);
      // A doubled quote inside the text is part of it: for 'it''s' the search skips the pair and
      // stops at the last quote; an unclosed quote runs to the end of the script.
      while (close != std::string_view::npos && close + 1 < script.size() &&
             script[close + 1] == c) {
        close = script.find(c, close + 2);
      }
      std::size_t end = close == std::string_view::npos ? script.size() : close + 1;
      current.append(script.substr(i, end - i));
      i = end;
    } else if (script.compare(i, 2, "--") == 0) {
      std::size_t eol = script.find('\n', i);
      // The newline itself is kept, so the line break still separates words.
      i = eol == std::string_view::npos ? script.size() : eol;
    } else if (script.compare(i, 2, "/*") == 0) {
      std::size_t close = script.find("*/", i + 2);
      i = close == std::string_view::npos ? script.size() : close + 2;
      // The comment becomes a space so that words on either side do not join.
      current.push_back(' ');
    } else if (script.compare(i, terminator.size(), terminator) == 0) {
      i += terminator.size();
      finish();
    } else {
      current.push_back(c);
      ++i;
    }
  }
  // A last statement without a terminator is still emitted.
  finish();
  return statements;
}

void runScript(Connection& conn, std::string_view script) {
  for (const std::string& statement : splitScript(script)) {
    try {
      conn.execute(statement);
    } catch (const Error& e) {
      // The new Error keeps the original kind and codes; at most the first 200 characters of the
      // statement are added.
      throw Error(std::string(e.what()) + "\n-Comando do script: " + statement.substr(0, 200), e);
    }
  }
}

}  // namespace incorpora::db
