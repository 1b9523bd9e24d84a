/*
 * Writes and reads problems files as Windows-1252 text with CR LF line ends, converting to and
 * from UTF-8; failures throw runtime_error naming the file.
 */
#include "common/problems_file.h"

#include <fstream>
#include <stdexcept>

#include "platform/text/cp1252.h"

namespace incorpora {

void writeProblemsFile(const std::filesystem::path& file, const std::vector<std::string>& lines) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("Não foi possível criar o arquivo " + file.string());
  for (const std::string& line : lines) out << text::utf8ToCp1252(line) << "\r\n";
  // Closing before the check makes write errors that surface at the flush count too.
  out.close();
  if (!out) throw std::runtime_error("Erro ao gravar o arquivo " + file.string());
}

std::vector<std::string> readProblemsFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("Não foi possível ler o arquivo " + file.string());
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    // getline splits at LF only, so the CR of each CR LF is dropped here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(text::cp1252ToUtf8(line));
  }
  return lines;
}

}  // namespace incorpora
