/*
 * Writes and reads the control file, which lists a file set's entity, unit, month, generation
 * time, and each file with its size and a 64-character lowercase hex digest. ControlText produces
 * the CRLF-terminated text that ParseControl reads back: a fixed heading line followed by
 * NAME=value lines. ParseControl throws std::runtime_error on any line it does not recognise or
 * cannot read.
 */
#include "interchange/file_set_control.h"

#include <charconv>
#include <sstream>
#include <stdexcept>

namespace incorpora::interchange {
namespace {

// ParseControl compares the first line, without its '\r', against this exact text.
constexpr const char* kHeading = "CONTROLE DO CONJUNTO DE INCORPORACAO 1";

template <typename Number>
Number number(const std::string& text, const std::string& line) {
  Number value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Empty text, a sign that from_chars does not take such as "+5", and trailing characters such as
  // "12a" are all rejected.
  if (error != std::errc{} || end != text.data() + text.size() || text.empty())
    throw std::runtime_error("número inválido na linha \"" + line + "\"");
  return value;
}

bool isDigest(const std::string& text) {
  // Only lowercase hex passes, so an uppercase digest is rejected.
  return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

ControlEntry entry(const std::string& value, const std::string& line) {
  std::size_t first = value.find(';');
  // The file name lies before the first ';', the size between the two, and the digest after the
  // second. Any further ';' lands in the digest and fails isDigest.
  std::size_t second = first == std::string::npos ? first : value.find(';', first + 1);
  if (second == std::string::npos) throw std::runtime_error("linha inválida: \"" + line + "\"");
  ControlEntry e{value.substr(0, first),
                 number<std::uintmax_t>(value.substr(first + 1, second - first - 1), line),
                 value.substr(second + 1)};
  if (e.file.empty() || !isDigest(e.sha256))
    throw std::runtime_error("linha inválida: \"" + line + "\"");
  return e;
}

}  // namespace

std::string ControlText(const FileSetControl& control) {
  std::string text = std::string(kHeading) + "\r\n";
  text += "EMPRESA=" + std::to_string(control.company) + "\r\n";
  text += "UNIDADE=" + control.unit + "\r\n";
  text += "MES=" + std::to_string(control.month) + "\r\n";
  text += "GERADO=" + control.generatedAt + "\r\n";
  for (const ControlEntry& e : control.files)
    text += "ARQUIVO=" + e.file + ";" + std::to_string(e.size) + ";" + e.sha256 + "\r\n";
  return text;
}

FileSetControl ParseControl(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line.substr(0, line.find('\r')) != kHeading)
    throw std::runtime_error("não é um arquivo de controle do conjunto de incorporação");
  FileSetControl control;
  bool company = false, month = false;
  while (std::getline(in, line)) {
    // Stripping the trailing '\r' lets both CRLF and LF text parse.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::size_t eq = line.find('=');
    if (eq == std::string::npos) throw std::runtime_error("linha inválida: \"" + line + "\"");
    // The value is everything after the first '=', so a value may itself contain '='.
    std::string name = line.substr(0, eq), value = line.substr(eq + 1);
    // A repeated name overwrites the earlier value; only ARQUIVO appends a new entry.
    if (name == "EMPRESA") {
      control.company = number<std::int64_t>(value, line);
      company = true;
    } else if (name == "UNIDADE") {
      control.unit = value;
    } else if (name == "MES") {
      control.month = number<int>(value, line);
      month = true;
    } else if (name == "GERADO") {
      control.generatedAt = value;
    } else if (name == "ARQUIVO") {
      control.files.push_back(entry(value, line));
    } else {
      throw std::runtime_error("linha inválida: \"" + line + "\"");
    }
  }
  // UNIDADE and GERADO may be absent, but EMPRESA, MES and at least one ARQUIVO line are required.
  if (!company || !month || control.files.empty())
    throw std::runtime_error("faltam a entidade, o mês ou os arquivos do conjunto");
  return control;
}

}  // namespace incorpora::interchange
