#include <fstream>

#include "platform/dataset/errors.h"
#include "platform/dataset/packet.h"
#include "platform/dataset/packet_access.h"
#include "platform/dataset/packet_values.h"

namespace incorpora::dataset {
namespace {

// Windows-1252 byte of a code point, or -1 when the code page has none.
int cp1252Byte(char32_t cp) {
  static const std::pair<char32_t, int> kHigh[] = {
      {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85},
      {0x2020, 0x86}, {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A},
      {0x2039, 0x8B}, {0x0152, 0x8C}, {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92},
      {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95}, {0x2013, 0x96}, {0x2014, 0x97},
      {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B}, {0x0153, 0x9C},
      {0x017E, 0x9E}, {0x0178, 0x9F}};
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  if (cp == 0x81 || cp == 0x8D || cp == 0x8F || cp == 0x90 || cp == 0x9D)
    return static_cast<int>(cp);
  for (auto [c, b] : kHigh)
    if (c == cp) return b;
  return -1;
}

// Decodes one UTF-8 character at s[i]; false on a malformed sequence.
bool decodeUtf8(std::string_view s, std::size_t& i, char32_t& cp) {
  auto c = static_cast<unsigned char>(s[i]);
  int extra = c < 0x80             ? 0
              : (c & 0xE0) == 0xC0 ? 1
              : (c & 0xF0) == 0xE0 ? 2
              : (c & 0xF8) == 0xF0 ? 3
                                   : -1;
  if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) return false;
  cp = extra == 0 ? c : c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    auto d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (d & 0x3F);
  }
  i += static_cast<std::size_t>(extra) + 1;
  return true;
}

class Writer {
 public:
  Writer(const Dataset& ds, PacketEncoding enc)
      : ds_(ds), cp1252_(enc == PacketEncoding::Windows1252) {}

  std::string write() {
    out_ = cp1252_ ? "<?xml version=\"1.0\" standalone=\"yes\"?>  "
                   : "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>  ";
    out_ += "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
    for (const FieldDef& f : ds_.fields()) writeField(f);
    out_ += "</FIELDS>";
    // The change log goes into PARAMS, before the rows it describes: write the rows aside.
    std::string header = std::move(out_);
    out_.clear();
    PacketAccess::forEach(ds_, [&](const auto& current, const auto& original, RowStatus status) {
      writeRecord(current, original, status);
    });
    std::string rowText = std::move(out_);
    out_ = std::move(header);
    out_ += "<PARAMS";
    if (!log_.empty()) out_ += " CHANGE_LOG=\"" + log_ + "\"";
    out_ += "/></METADATA><ROWDATA>" + rowText + "</ROWDATA></DATAPACKET>";
    return std::move(out_);
  }

 private:
  void escaped(std::string_view text, const std::string& field) {
    for (std::size_t i = 0; i < text.size();) {
      char32_t cp = 0;
      std::size_t start = i;
      if (!decodeUtf8(text, i, cp))
        throw PacketError("campo " + field + ": texto com UTF-8 inválido");
      switch (cp) {
        case '&':
          out_ += "&amp;";
          continue;
        case '\'':
          out_ += "&apos;";
          continue;
        case '"':
          out_ += "&quot;";
          continue;
        case '<':
          out_ += "&lt;";
          continue;
        case '>':
          out_ += "&gt;";
          continue;
        case '\\':
          out_ += "&#092;";
          continue;
        default:
          break;
      }
      if (cp < 0x20) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "&#%03u;", static_cast<unsigned>(cp));
        out_ += buf;
      } else if (!cp1252_) {
        out_.append(text.substr(start, i - start));
      } else if (int b = cp1252Byte(cp); b >= 0) {
        out_ += static_cast<char>(b);
      } else {
        out_ += "&#" + std::to_string(static_cast<unsigned>(cp)) + ";";
      }
    }
  }

  // Attribute names cannot hold references: every character must exist in the encoding.
  void name(std::string_view text) {
    if (!cp1252_) {
      out_ += text;
      return;
    }
    for (std::size_t i = 0; i < text.size();) {
      char32_t cp = 0;
      int b = decodeUtf8(text, i, cp) ? cp1252Byte(cp) : -1;
      if (b < 0)
        throw PacketError("o nome de campo " + std::string(text) + " não cabe em Windows-1252");
      out_ += static_cast<char>(b);
    }
  }

  void writeField(const FieldDef& f) {
    out_ += "<FIELD attrname=\"";
    name(f.name);
    out_ += "\" fieldtype=\"" + std::string(packetTypeName(f.type)) + "\"";
    if (f.required) out_ += " required=\"true\"";
    if (f.readOnly) out_ += " readonly=\"true\"";
    std::string subtype = f.type == FieldType::Memo                          ? "Text"
                          : f.type == FieldType::Binary && f.subtype.empty() ? "Binary"
                                                                             : f.subtype;
    if (!subtype.empty()) {
      out_ += " SUBTYPE=\"";
      escaped(subtype, f.name);
      out_ += "\"";
    }
    if (f.type == FieldType::Fixed) out_ += " DECIMALS=\"" + std::to_string(f.scale) + "\"";
    if (f.size > 0 && (f.type == FieldType::String || f.type == FieldType::Fixed ||
                       f.type == FieldType::Memo || f.type == FieldType::Binary))
      out_ += " WIDTH=\"" + std::to_string(f.size) + "\"";
    if (f.flags == ProviderFlags{}) {
      out_ += "/>";
      return;
    }
    int bits = (f.flags.inUpdate ? 1 : 0) | (f.flags.inWhere ? 2 : 0) | (f.flags.inKey ? 4 : 0);
    out_ += "><PARAM Name=\"PROVFLAGS\" Value=\"" + std::to_string(bits) +
            "\" Type=\"i4\" Roundtrip=\"True\"/></FIELD>";
  }

  // One ROW image; returns its 1-based position.
  int image(const std::vector<db::Value>& values, int state) {
    out_ += "<ROW";
    if (state != 0) out_ += " RowState=\"" + std::to_string(state) + "\"";
    const auto& fields = ds_.fields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (values[i].isNull()) continue;
      out_ += ' ';
      name(fields[i].name);
      out_ += "=\"";
      escaped(packetValueText(fields[i], values[i]), fields[i].name);
      out_ += '"';
    }
    out_ += "/>";
    return ++images_;
  }

  void logEntry(int row, int replaces, int action) {
    if (!log_.empty()) log_ += ' ';
    log_ += std::to_string(row) + ' ' + std::to_string(replaces) + ' ' + std::to_string(action);
  }

  void writeRecord(const std::vector<db::Value>& current, const std::vector<db::Value>& original,
                   RowStatus status) {
    switch (status) {
      case RowStatus::Unmodified:
        image(current, 0);
        break;
      case RowStatus::Inserted:
        logEntry(image(current, 4), 0, 4);
        break;
      case RowStatus::Modified: {
        int old = image(original, 1);
        logEntry(image(current, 8), old, 8);
        break;
      }
      case RowStatus::Deleted:
        logEntry(image(original, 2), 0, 2);
        break;
    }
  }

  const Dataset& ds_;
  bool cp1252_;
  std::string out_;
  std::string log_;
  int images_ = 0;
};

}  // namespace

std::string packetText(const Dataset& dataset, PacketEncoding encoding) {
  if (dataset.state() != DatasetState::Browse)
    throw PacketError("não é possível salvar um registro em edição ou inclusão");
  return Writer(dataset, encoding).write();
}

void savePacket(const Dataset& dataset, const std::filesystem::path& file,
                PacketEncoding encoding) {
  std::string bytes;
  try {
    bytes = packetText(dataset, encoding);
  } catch (const PacketError& e) {
    throw PacketError("arquivo " + file.string() + ": " + e.what());
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw PacketError("arquivo " + file.string() + ": não foi possível gravar");
}

}  // namespace incorpora::dataset
