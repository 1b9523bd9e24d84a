/*
 * Turns two snapshots of per-text statement tallies into a command's figures, and carries those
 * figures between processes as a plain text file. figuresBetween subtracts each text's tallies and
 * classifies the text by its opening words. It credits the rows to a table as inserted, updated,
 * deleted or bulk-updated. saveBusiest writes the most-run texts. save and load share one field
 * order: the status line first, then one line per table.
 */
#include "command_figures.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace incorpora::bench {
namespace {

std::vector<std::string> words(const std::string& sql, std::size_t count) {
  std::string spaced;
  // '(' becomes a space so that "INSERT INTO T(A, B)" still yields T as its third word.
  for (char c : sql) spaced += c == '(' ? ' ' : static_cast<char>(std::toupper(c));
  std::istringstream in(spaced);
  std::vector<std::string> out;
  for (std::string word; out.size() < count && in >> word;) out.push_back(word);
  return out;
}

// The table a DML text writes and how; nothing for other texts.
std::int64_t TableWrites::*kindOf(const std::string& sql, std::string& table) {
  // Returns the TableWrites member that the rows go to, or nullptr; only the first five words are
  // looked at.
  std::vector<std::string> w = words(sql, 5);
  auto at = [&](std::size_t i) { return i < w.size() ? w[i] : std::string(); };
  if (at(0) == "INSERT" && at(1) == "INTO") {
    table = at(2);
    return &TableWrites::inserted;
  }
  // In "UPDATE OR INSERT INTO T" the table is the fifth word, and its rows count as inserted.
  if (at(0) == "UPDATE" && at(1) == "OR" && at(2) == "INSERT") {
    table = at(4);
    return &TableWrites::inserted;
  }
  if (at(0) == "UPDATE") {
    table = at(1);
    return &TableWrites::updated;
  }
  if (at(0) == "DELETE" && at(1) == "FROM") {
    table = at(2);
    return &TableWrites::deleted;
  }
  return nullptr;
}

bool touchesLock(const std::string& sql) {
  return sql.find("TABEMPRESA") != std::string::npos && sql.find("TRAVA") != std::string::npos;
}

}  // namespace

CommandFigures figuresBetween(const std::map<std::string, db::statement_counts::Tally>& before,
                              const std::map<std::string, db::statement_counts::Tally>& after) {
  CommandFigures f;
  for (const auto& [sql, tally] : after) {
    auto it = before.find(sql);
    db::statement_counts::Tally was =
        it == before.end() ? db::statement_counts::Tally{} : it->second;
    // A text first seen after before is compared against an empty Tally.
    std::uint64_t executions = tally.executions - was.executions;
    std::uint64_t rows = tally.rows - was.rows;
    f.statements += executions;
    if (sql.find("CALCULA_SITUACAO") != std::string::npos) f.situations += executions;
    if (touchesLock(sql)) {
      f.lockStatements += executions;
      f.lockRows += rows;
    }
    std::string table;
    auto kind = kindOf(sql, table);
    // Texts that wrote no rows create no table entry.
    if (!kind || rows == 0) continue;
    TableWrites& w = f.writes[table];
    // Decided per text over the whole interval. Three runs writing 10 rows add 10 to bulkUpdated
    // and 3 to bulkStatements, while three runs writing 3 rows add 3 to updated.
    if (kind == &TableWrites::updated && rows > executions) {
      w.bulkUpdated += static_cast<std::int64_t>(rows);
      w.bulkStatements += static_cast<std::int64_t>(executions);
    } else {
      w.*kind += static_cast<std::int64_t>(rows);
    }
  }
  return f;
}

void saveBusiest(const std::map<std::string, db::statement_counts::Tally>& before,
                 const std::map<std::string, db::statement_counts::Tally>& after, std::size_t count,
                 const std::filesystem::path& file) {
  std::vector<std::pair<std::uint64_t, std::string>> texts;
  for (const auto& [sql, tally] : after) {
    auto it = before.find(sql);
    texts.emplace_back(tally.executions - (it == before.end() ? 0 : it->second.executions), sql);
  }
  count = std::min(count, texts.size());
  // Sorted by executions in descending order, with ties broken by text in descending order,
  // because std::pair compares both members.
  std::partial_sort(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(count), texts.end(),
                    std::greater<>());
  std::ofstream out(file);
  for (std::size_t i = 0; i < count; ++i) out << texts[i].first << '\t' << texts[i].second << '\n';
}

void save(const CommandFigures& f, const std::filesystem::path& file) {
  std::ofstream out(file);
  out << f.status << ' ' << f.seconds << ' ' << f.statements << ' ' << f.situations << ' '
      << f.bookings << ' ' << f.lockStatements << ' ' << f.lockRows << '\n';
  for (const auto& [table, w] : f.writes)
    out << table << ' ' << w.inserted << ' ' << w.updated << ' ' << w.deleted << ' '
        << w.bulkUpdated << ' ' << w.bulkStatements << '\n';
}

CommandFigures load(const std::filesystem::path& file) {
  std::ifstream in(file);
  CommandFigures f;
  // An absent or incomplete first line, as when the child never wrote the file, throws.
  if (!(in >> f.status >> f.seconds >> f.statements >> f.situations >> f.bookings >>
        f.lockStatements >> f.lockRows))
    throw std::runtime_error("sem números do processo filho em " + file.string());
  std::string table;
  TableWrites w;
  // Table lines are read until one fails to parse.
  while (in >> table >> w.inserted >> w.updated >> w.deleted >> w.bulkUpdated >> w.bulkStatements)
    f.writes[table] = w;
  return f;
}

}  // namespace incorpora::bench
