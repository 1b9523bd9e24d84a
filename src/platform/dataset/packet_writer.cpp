/*
 * Turns a Dataset in browse state into packet text, in UTF-8 or windows-1252, either returned
 * whole or written to a stream about a megabyte at a time. Writer::write walks the change log's
 * records twice in the same order. The first pass only counts ROW image positions and builds the
 * CHANGE_LOG triples, which must sit in PARAMS ahead of the rows; the second emits the ROW
 * elements, whose positions then match. Values become text through packetValueText, then are
 * checked against WIDTH and escaped so that the reader accepts them back. savePacket writes beside
 * the target and renames over it, removing the partial file on any fault.
 */
#include <algorithm>
#include <fstream>
#include <ostream>
#include <system_error>

#include "platform/dataset/errors.h"
#include "platform/dataset/packet.h"
#include "platform/dataset/packet_values.h"
#include "platform/text/cp1252.h"

namespace incorpora::dataset {
namespace {

class Writer {
 public:
  // With a file, the text goes to it a piece at a time instead of being held whole.
  Writer(const Dataset& ds, PacketEncoding enc, std::ostream* file = nullptr)
      : ds_(ds), cp1252_(enc == PacketEncoding::Windows1252), file_(file) {}

  std::string write() {
    // A windows-1252 packet names no encoding, and the reader takes a missing encoding as
    // windows-1252.
    out_ = cp1252_ ? "<?xml version=\"1.0\" standalone=\"yes\"?>  "
                   : "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>  ";
    out_ += "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
    for (const FieldDef& f : ds_.fields()) writeField(f);
    out_ += "</FIELDS>";
    // The change log goes into PARAMS, before the rows it describes: it is worked out first.
    const ChangeLog& rows = ds_.changeLog();
    // The counting pass: emitting_ is false, so image only numbers the images and logEntry builds
    // log_.
    for (ChangeLog::Id id : rows.natural())
      writeRecord(rows.current(id), rows.original(id), rows.status(id));
    out_ += "<PARAMS";
    if (!log_.empty()) out_ += " CHANGE_LOG=\"" + log_ + "\"";
    out_ += "/></METADATA><ROWDATA>";
    emitting_ = true;
    // images_ restarts so that the emitted positions equal the ones the log names.
    images_ = 0;
    for (ChangeLog::Id id : rows.natural()) {
      writeRecord(rows.current(id), rows.original(id), rows.status(id));
      // With a file, out_ is written out once it passes kPieceBytes; without one, flush does
      // nothing and the text grows whole.
      if (out_.size() >= kPieceBytes) flush();
    }
    out_ += "</ROWDATA></DATAPACKET>";
    flush();
    // With a file every byte has been flushed, so this returns an empty string.
    return std::move(out_);
  }

 private:
  void escaped(std::string_view text, const std::string& field) {
    // Decodes one code point at a time so that windows-1252 output can map it and UTF-8 output can
    // copy its bytes. Invalid UTF-8 and NUL are refused, since XML cannot carry NUL even as a
    // reference.
    for (std::size_t i = 0; i < text.size();) {
      char32_t cp = 0;
      std::size_t start = i;
      if (!text::decodeUtf8(text, i, cp))
        throw PacketError("campo " + field + ": texto com UTF-8 inválido");
      if (cp == 0) throw PacketError("campo " + field + ": texto com o caractere nulo (NUL)");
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
      // Other control characters become three-digit references, so a tab is written "&#009;"; an
      // XML parser would normalise a literal tab or newline in an attribute to a space.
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
    // In UTF-8 the name is copied unchanged.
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
    // Only attrname is written, so the reader uses it as the field's name.
    out_ += "<FIELD attrname=\"";
    name(f.name);
    out_ += "\" fieldtype=\"" + std::string(packetTypeName(f.type)) + "\"";
    if (f.required) out_ += " required=\"true\"";
    if (f.readOnly) out_ += " readonly=\"true\"";
    // A Memo always gets SUBTYPE Text, which is what makes the reader turn bin.hex into a Memo; a
    // Binary field with no subtype gets "Binary".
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
    // Fields without flags close at once. Otherwise PROVFLAGS carries bit 1 for inUpdate, 2 for
    // inWhere and 4 for inKey, the bits the reader unpacks.
    if (f.flags == ProviderFlags{}) {
      out_ += "/>";
      return;
    }
    int bits = (f.flags.inUpdate ? 1 : 0) | (f.flags.inWhere ? 2 : 0) | (f.flags.inKey ? 4 : 0);
    out_ += "><PARAM Name=\"PROVFLAGS\" Value=\"" + std::to_string(bits) +
            "\" Type=\"i4\" Roundtrip=\"True\"/></FIELD>";
  }

  // A reader refuses text longer than its field's WIDTH.
  static void checkWidth(const FieldDef& f, std::string_view text) {
    // Counts characters as the reader does. The count is taken on the text before escaping, which
    // equals what the reader measures after expanding references, so no file is written that
    // reading would refuse.
    if (f.type != FieldType::String || f.size <= 0) return;
    auto chars = std::count_if(text.begin(), text.end(), [](char c) {
      return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    });
    if (chars > f.size)
      throw PacketError("campo " + f.name + ": texto de " + std::to_string(chars) +
                        " caracteres, mais que os " + std::to_string(f.size) + " do campo");
  }

  // Stream faults are not checked here; savePacket checks the stream state after close.
  void flush() {
    if (!file_) return;
    file_->write(out_.data(), static_cast<std::streamsize>(out_.size()));
    out_.clear();
  }

  // One ROW image; returns its 1-based position. Only counted while the log is worked out.
  int image(const std::vector<db::Value>& values, int state) {
    // In the counting pass only the position is given; nothing is appended.
    if (!emitting_) return ++images_;
    out_ += "<ROW";
    if (state != 0) out_ += " RowState=\"" + std::to_string(state) + "\"";
    const auto& fields = ds_.fields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
      // Nulls are left out, and the reader reads a missing attribute as null.
      if (values[i].isNull()) continue;
      out_ += ' ';
      name(fields[i].name);
      out_ += "=\"";
      std::string text = packetValueText(fields[i], values[i]);
      checkWidth(fields[i], text);
      escaped(text, fields[i].name);
      out_ += '"';
    }
    out_ += "/>";
    return ++images_;
  }

  void logEntry(int row, int replaces, int action) {
    // Triples are built only in the counting pass, so log_ is complete before PARAMS is written.
    if (emitting_) return;
    if (!log_.empty()) log_ += ' ';
    log_ += std::to_string(row) + ' ' + std::to_string(replaces) + ' ' + std::to_string(action);
  }

  void writeRecord(const std::vector<db::Value>& current, const std::vector<db::Value>& original,
                   RowStatus status) {
    // Unmodified gives one plain image. Inserted gives state 4 and the entry (pos, 0, 4). Modified
    // gives the original with state 1, then the current with state 8 and an entry naming the
    // original. Deleted gives the original with state 2 and (pos, 0, 2), so the reader first makes
    // that record, then removes it.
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

  static constexpr std::size_t kPieceBytes = 1 << 20;

  const Dataset& ds_;
  bool cp1252_;
  std::ostream* file_;
  bool emitting_ = false;
  std::string out_;
  std::string log_;
  int images_ = 0;
};

void requireBrowse(const Dataset& dataset) {
  if (dataset.state() != DatasetState::Browse)
    throw PacketError("não é possível salvar um registro em edição ou inclusão");
}

}  // namespace

// Without a stream, the whole text is built in memory and returned.
std::string packetText(const Dataset& dataset, PacketEncoding encoding) {
  requireBrowse(dataset);
  return Writer(dataset, encoding).write();
}

// Written beside the file and moved over it once whole: a fault on the way (a value the format
// cannot hold, a full disk) leaves the file as it was.
void savePacket(const Dataset& dataset, const std::filesystem::path& file,
                PacketEncoding encoding) {
  std::filesystem::path partial = file;
  // The partial file is the target's path plus ".gravando"; an existing file of that name is
  // truncated.
  partial += ".gravando";
  std::error_code ignored;
  try {
    requireBrowse(dataset);
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    // If the file cannot be opened, nothing is written and the check below reports it.
    if (out) Writer(dataset, encoding, &out).write();
    out.close();
    // Closing first flushes the stream, so a failed write, such as one on a full disk, shows in
    // its state here.
    if (!out) throw PacketError("não foi possível gravar");
    std::error_code moved;
    std::filesystem::rename(partial, file, moved);
    if (moved) throw PacketError("não foi possível gravar");
  } catch (const PacketError& e) {
    std::filesystem::remove(partial, ignored);
    // Every PacketError, including the browse check and a value refused mid-write, gets the
    // target's name after the partial file is removed.
    throw PacketError("arquivo " + file.string() + ": " + e.what());
  } catch (...) {
    // Other exceptions, such as bad_alloc, also remove the partial file but pass on unchanged.
    std::filesystem::remove(partial, ignored);
    throw;
  }
}

}  // namespace incorpora::dataset
