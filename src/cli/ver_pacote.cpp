/*
 * Prints a packet file's rows as a text table. The arguments pick the file, a filter and an index.
 * Every row is first turned into strings so each column can be as wide as its widest cell or
 * header. Then the header, the rows and a row count are printed, with " | " between columns.
 */
#include <cstdio>
#include <iostream>

#include "cli/options.h"
#include "platform/dataset/packet.h"

namespace incorpora::cli {
namespace {

// Counts UTF-8 code points, not bytes, so accented text pads to the right width.
std::size_t displayWidth(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// A value as a person reads it: dates as the filters write them, null as "(nulo)".
std::string cell(const dataset::FieldDef& field, const db::Value& v) {
  if (v.isNull()) return "(nulo)";
  char buf[40];
  switch (field.type) {
    case dataset::FieldType::Binary:
      // Binary values show only their byte count.
      return "(binário, " + std::to_string(v.asText().size()) + " bytes)";
    case dataset::FieldType::Boolean:
      return v.asInt() ? "TRUE" : "FALSE";
    case dataset::FieldType::Date: {
      text::Date d = v.asDate();
      // Two-digit day and month, then a four-digit year, separated by slashes.
      std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.day, d.month, d.year);
      return buf;
    }
    case dataset::FieldType::DateTime:
    case dataset::FieldType::SqlTimestamp: {
      text::Timestamp t = v.asTimestamp();
      std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", t.date.day, t.date.month, t.date.year);
      // A timestamp at exactly midnight prints as a date only. Otherwise " hh:mm:ss" is written at
      // offset 10, right after the 10-character date; the fraction is never printed.
      if (t.hour == 0 && t.minute == 0 && t.second == 0 && t.fraction == 0) return buf;
      std::snprintf(buf + 10, sizeof buf - 10, " %02d:%02d:%02d", t.hour, t.minute, t.second);
      return buf;
    }
    case dataset::FieldType::Time: {
      text::Timestamp t = v.asTimestamp();
      std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
      return buf;
    }
    default:
      break;
  }
  std::string text = v.asText();
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return text;
}

void printRow(const std::vector<std::string>& cells, const std::vector<std::size_t>& widths) {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line += " | ";
    line += cells[i];
    // The last column is not padded, so lines carry no trailing spaces.
    if (i + 1 < cells.size()) line += std::string(widths[i] - displayWidth(cells[i]), ' ');
  }
  std::cout << line << "\n";
}

}  // namespace

// ver-pacote FILE [--filtro EXPR] [--indice FIELDS]: the packet's current rows as a table.
int runVerPacote(const GlobalOptions&, const Args& args) {
  std::string file, filter, index;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--filtro" && i + 1 < args.size()) {
      filter = args[++i];
    } else if (args[i] == "--indice" && i + 1 < args.size()) {
      index = args[++i];
    } else if (file.empty() && args[i].rfind("--", 0) != 0) {
      file = args[i];
    } else {
      file.clear();
      break;
    }
  }
  if (file.empty()) {
    std::cerr << "uso: incorpora-cli ver-pacote ARQUIVO [--filtro EXPRESSÃO] [--indice CAMPOS]\n";
    return 2;
  }
  dataset::Dataset ds = dataset::loadPacket(file);
  // An empty --filtro leaves the dataset unfiltered.
  if (!filter.empty()) {
    ds.setFilter(filter);
    ds.setFiltered(true);
  }
  ds.setIndexFieldNames(index);

  const auto& fields = ds.fields();
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> header;
  std::vector<std::size_t> widths;
  for (const auto& f : fields) {
    header.push_back(f.name);
    widths.push_back(displayWidth(f.name));
  }
  // Rows come in the order the filter and the index leave them.
  for (ds.first(); !ds.eof(); ds.next()) {
    std::vector<std::string> row;
    for (int i = 0; i < ds.fieldCount(); ++i) {
      row.push_back(cell(fields[i], ds.value(i)));
      widths[i] = std::max(widths[i], displayWidth(row.back()));
    }
    rows.push_back(std::move(row));
  }
  printRow(header, widths);
  for (const auto& row : rows) printRow(row, widths);
  std::cout << rows.size() << " registros\n";
  return 0;
}

}  // namespace incorpora::cli
