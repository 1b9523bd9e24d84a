#include <fstream>

#include "platform/dataset/errors.h"
#include "platform/dataset/packet.h"
#include "platform/dataset/packet_values.h"
#include "platform/text/cp1252.h"

namespace incorpora::dataset {
namespace {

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
    const ChangeLog& rows = ds_.changeLog();
    for (ChangeLog::Id id : rows.natural())
      writeRecord(rows.current(id), rows.original(id), rows.status(id));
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
      if (!text::decodeUtf8(text, i, cp))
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
      } else if (int b = text::cp1252Byte(cp); b >= 0) {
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
      int b = text::decodeUtf8(text, i, cp) ? text::cp1252Byte(cp) : -1;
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
