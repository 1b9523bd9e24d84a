/*
 * Turns a packet file's bytes into a Dataset. The bytes first become UTF-8 text, converted from
 * windows-1252 when nothing says UTF-8, and checkMarkup screens that text. pugixml then parses it
 * in place, either whole or, when findRowSpans finds the rows, as a head plus row pieces of about
 * a megabyte each. Both paths go through readHead, which reads the fields and the CHANGE_LOG
 * triples, and readRows, which turns every ROW into an Image in file order; applyChangeLog then
 * folds the images into ChangeLog records. Faults throw PacketError with the source name and,
 * where known, the file's 1-based byte, which fileOffset maps back from the UTF-8 text.
 */
#include <algorithm>
#include <charconv>
#include <new>
#include <sstream>
#include <unordered_map>

#include <pugixml.hpp>

#include "platform/dataset/errors.h"
#include "platform/dataset/packet.h"
#include "platform/dataset/packet_file.h"
#include "platform/dataset/packet_markup.h"
#include "platform/dataset/packet_values.h"
#include "platform/text/cp1252.h"

namespace incorpora::dataset {
namespace {

// The encoding named by the XML declaration, or "" when there is none.
std::string declaredEncoding(std::string_view bytes) {
  // Only a declaration at the very first byte counts; with no "?>" the search for the encoding
  // runs over the whole text.
  if (bytes.substr(0, 5) != "<?xml") return "";
  auto end = bytes.find("?>");
  std::string_view decl = bytes.substr(0, end);
  auto at = decl.find("encoding");
  if (at == std::string_view::npos) return "";
  // Whichever quote opens the value also closes it, so encoding='UTF-8' and encoding="UTF-8" read
  // alike.
  auto quote = decl.find_first_of("\"'", at);
  if (quote == std::string_view::npos) return "";
  auto close = decl.find(decl[quote], quote + 1);
  return std::string(decl.substr(quote + 1, close - quote - 1));
}

// A value or name as a message shows it: a long one is cut.
std::string shown(std::string_view text) {
  constexpr std::size_t kShown = 40;
  if (text.size() <= kShown) return std::string(text);
  // Steps back over UTF-8 continuation bytes so the cut falls before a character, not inside it:
  // if bytes 39 and 40 are the two bytes of "é", only the first 39 bytes are kept.
  std::size_t end = kShown;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end)) + "…";
}

// Counts the code points of valid UTF-8 by counting every byte that is not a continuation byte
// (10xxxxxx): "ação" is 6 bytes and 4 characters.
std::size_t characters(std::string_view utf8) {
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// The XML parser keeps both of a repeated attribute: finds the second of the first pair.
struct RepeatedAttribute : pugi::xml_tree_walker {
  std::vector<std::string_view> names;
  const char* found = nullptr;

  // Sorting makes equal names adjacent whatever their order in the element. Names point into the
  // parsed buffer, so the larger pointer is the later occurrence. Returning false stops the walk
  // at the first element that has a repeat.
  bool for_each(pugi::xml_node& node) override {
    names.clear();
    for (pugi::xml_attribute a : node.attributes()) names.emplace_back(a.name());
    std::sort(names.begin(), names.end());
    auto twin = std::adjacent_find(names.begin(), names.end());
    if (twin == names.end()) return true;
    found = std::max(twin[0].data(), twin[1].data());
    return false;
  }
};

// Single use: read fills the members below and moves the dataset out, so one Reader reads one
// file.
class Reader {
 public:
  explicit Reader(const std::string& source) : source_(source) {}

  // The file's bytes go as soon as their UTF-8 text is made: a large file is not held twice.
  Dataset read(std::string bytes) {
    std::string utf8 = toUtf8(std::move(bytes));
    // The screening runs before any parse, so a declaration or a deep nesting is refused before
    // pugixml spends memory on it.
    if (auto fault = checkMarkup(utf8)) fail(fault->fault, fault->offset);
    auto spans = findRowSpans(utf8);
    // The piece path leaves no state behind when it declines, so the whole parse can start over on
    // the same text, and any fault in a piece is reported by that whole parse.
    if (!spans || !readInPieces(utf8, *spans)) readWhole(utf8);
    applyChangeLog();
    // Records are only final once every image and the change log are in; reset then gives the
    // dataset its fields and those records.
    ds_.reset(ds_.fields(), std::move(rows_));
    return std::move(ds_);
  }

 private:
  // The target size of a row piece: a piece ends at the first element end at or past this size, so
  // a piece can be larger.
  static constexpr std::size_t kPieceBytes = 1 << 20;
  // A minimal parse plus reference expansion: attribute values arrive with &amp; and &#NNN;
  // already turned into characters, and the value and WIDTH checks see those characters.
  static constexpr unsigned kParse = pugi::parse_minimal | pugi::parse_escapes;

  void readWhole(std::string& utf8) {
    pugi::xml_document doc;
    // An in-place parse: the doc's names and values point into utf8, which must outlive doc.
    parseInPlace(doc, utf8.data(), utf8.size(), kParse, 0);
    // pugixml keeps both copies of a repeated attribute, so the check runs here before any row is
    // read.
    checkRepeatedAttributes(doc);
    readRows(readHead(doc).child("ROWDATA"));
  }

  // The rows' text is parsed a piece of about kPieceBytes at a time, after the rest of the file:
  // the tree of a large file is never whole. Every piece is first parsed to see that it would
  // be: a fault anywhere sends the file to the whole parse, which names it as it always has.
  bool readInPieces(std::string_view utf8, const RowSpans& spans) {
    // The frame is the packet with ROWDATA emptied: the text up to the rows plus everything from
    // their end, so it holds the head and all the closing tags.
    std::string frame(utf8.substr(0, spans.begin));
    frame.append(utf8.substr(spans.end));
    std::vector<std::pair<std::size_t, std::size_t>> pieces;
    std::size_t start = spans.begin;
    // A piece closes at the first cut at least kPieceBytes past its start, or at the last cut.
    // With begin 100 and cuts at 600000, 1100000 and 1300000, the pieces are 100 to 1100000 and
    // 1100000 to 1300000.
    for (std::size_t cut : spans.cuts)
      if (cut - start >= kPieceBytes || cut == spans.cuts.back()) {
        pieces.emplace_back(start, cut);
        start = cut;
      }
    // Any text after the last cut becomes a final piece; with no cuts at all, this piece is all
    // the rows' text.
    if (start != spans.end) pieces.emplace_back(start, spans.end);
    // Every check runs before readHead adds a field. A false return here therefore leaves the
    // reader untouched for readWhole, which would otherwise find every field repeated.
    if (!wellFormed(frame, kParse)) return false;
    // parse_fragment lets a piece hold several ROW elements side by side with no single root.
    for (auto [from, to] : pieces)
      if (!wellFormed(utf8.substr(from, to - from), kParse | pugi::parse_fragment)) return false;
    pugi::xml_document head;
    parseInPlace(head, frame.data(), frame.size(), kParse, 0);
    readHead(head);
    // Each piece is copied because the in-place parse rewrites it. from is passed so that a
    // fault's byte counts from the file's start, and rowsRead_ keeps numbering rows across pieces.
    for (auto [from, to] : pieces) {
      std::string piece(utf8.substr(from, to - from));
      pugi::xml_document doc;
      parseInPlace(doc, piece.data(), piece.size(), kParse | pugi::parse_fragment, from);
      readRows(doc);
    }
    return true;
  }

  // Parses a copy, so the text stays unchanged for the real parse. Only running out of memory
  // escapes; any other fault just returns false and sends the file to readWhole.
  static bool wellFormed(std::string_view text, unsigned options) {
    pugi::xml_document doc;
    pugi::xml_parse_result parsed =
        doc.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
    if (parsed.status == pugi::status_out_of_memory) throw std::bad_alloc();
    if (!parsed) return false;
    RepeatedAttribute walker;
    doc.traverse(walker);
    return walker.found == nullptr;
  }

  // `text` holds the file's UTF-8 text from byte `offset` on: positions in messages count from
  // the file's start.
  void parseInPlace(pugi::xml_document& doc, char* text, std::size_t size, unsigned options,
                    std::size_t offset) {
    // These two let fail turn a pointer into this text back into a position: the pointer minus
    // base_, plus offset.
    base_ = text;
    baseOffset_ = offset;
    pugi::xml_parse_result parsed =
        doc.load_buffer_inplace(text, size, options, pugi::encoding_utf8);
    if (parsed.status == pugi::status_out_of_memory) throw std::bad_alloc();
    // pugixml's offset is within this buffer; adding offset makes it a position in the whole UTF-8
    // text.
    if (!parsed)
      fail(std::string("não é um pacote de dados XML válido (") + parsed.description() + ")",
           static_cast<std::size_t>(parsed.offset) + offset);
  }

  // The root, the fields and the change log; gives the root.
  pugi::xml_node readHead(pugi::xml_document& doc) {
    // Both paths need the same head: a DATAPACKET root holding METADATA and FIELDS, with the
    // fields read before the change log, and a ROWDATA even when it is empty. PARAMS may be
    // missing; a missing node gives an empty CHANGE_LOG.
    pugi::xml_node root = doc.document_element();
    if (std::string_view(root.name()) != "DATAPACKET")
      fail("o elemento raiz é <" + std::string(root.name()) + ">, não <DATAPACKET>");
    pugi::xml_node metadata = child(root, "METADATA");
    readFields(child(metadata, "FIELDS"));
    readChangeLog(metadata.child("PARAMS"));
    // Here ROWDATA only has to exist; the callers read its rows.
    child(root, "ROWDATA");
    return root;
  }

  [[noreturn]] void fail(const std::string& fault) const {
    throw PacketError("arquivo " + source_ + ": " + fault);
  }
  // `offset` is in the UTF-8 text being parsed; the message gives the file's byte.
  [[noreturn]] void fail(const std::string& fault, std::size_t offset) const {
    // The +1 makes the byte number 1-based.
    fail(fault + " (byte " + std::to_string(fileOffset(offset) + 1) + ")");
  }
  [[noreturn]] void fail(const std::string& fault, const char* at) const {
    // at must point into the buffer last given to parseInPlace.
    fail(fault, static_cast<std::size_t>(at - base_) + baseOffset_);
  }

  std::size_t fileOffset(std::size_t offset) const {
    // For UTF-8 input the only shift is the 3-byte mark that toUtf8 removed. For windows-1252
    // input, each byte marked in widened_ before the position was added by the conversion.
    // Example: 0xE9 then '<' becomes C3 A9 3C, so '<' at text position 2 is file position 1, shown
    // as byte 2. An empty widened_ means all ASCII and no shift.
    if (!fromCp1252_) return offset + skipped_;
    auto end = widened_.begin() + static_cast<std::ptrdiff_t>(std::min(offset, widened_.size()));
    return offset - static_cast<std::size_t>(std::count(widened_.begin(), end, true));
  }

  void checkRepeatedAttributes(pugi::xml_document& doc) const {
    RepeatedAttribute walker;
    doc.traverse(walker);
    if (walker.found)
      fail("o atributo " + shown(walker.found) + " aparece duas vezes no elemento", walker.found);
  }

  pugi::xml_node child(pugi::xml_node parent, const char* name) const {
    pugi::xml_node c = parent.child(name);
    if (!c) fail("falta o elemento <" + std::string(name) + ">");
    return c;
  }

  std::string toUtf8(std::string bytes) {
    // A UTF-8 byte-order mark settles the encoding whatever the declaration says. skipped_ is set
    // before validation, so the message for a bad byte already counts the mark.
    if (bytes.starts_with("\xEF\xBB\xBF")) {
      skipped_ = 3;
      bytes.erase(0, 3);
      return utf8Text(std::move(bytes));
    }
    std::string enc = declaredEncoding(bytes);
    // A file with no declared encoding is read as windows-1252, as is one declaring iso-8859-1;
    // the writer relies on this and leaves the encoding out of windows-1252 packets.
    if (enc.empty() || sameName(enc, "windows-1252") || sameName(enc, "iso-8859-1")) {
      fromCp1252_ = true;
      text::cp1252ToUtf8InPlace(bytes);
      markWidened(bytes);
      return bytes;
    }
    // Any other encoding name is refused rather than guessed.
    if (sameName(enc, "UTF-8")) return utf8Text(std::move(bytes));
    fail("codificação \"" + shown(enc) + "\" não suportada");
  }

  std::string utf8Text(std::string bytes) const {
    std::size_t bad = text::invalidUtf8At(bytes);
    if (bad != std::string_view::npos) fail("UTF-8 inválido num arquivo declarado UTF-8", bad);
    return bytes;
  }

  // The UTF-8 bytes a windows-1252 byte grew into beyond its first: a message's position in the
  // text less those before it is the file's byte. Marked before parsing rewrites the text.
  void markWidened(std::string_view utf8) {
    // When every byte is ASCII no byte grew, so widened_ stays empty and costs nothing per byte.
    if (std::ranges::all_of(utf8, [](char c) { return (c & 0x80) == 0; })) return;
    // Marks the continuation bytes: a character such as the euro sign, one byte in windows-1252
    // and three in UTF-8, marks two.
    widened_.resize(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i)
      widened_[i] = (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80;
  }

  // A missing attribute gives 0. Otherwise the whole text must be a non-negative int, so "+3", "3
  // ", "-1" and a value too large for int all fail.
  int intAttribute(pugi::xml_node node, const char* name, const std::string& field) const {
    pugi::xml_attribute a = node.attribute(name);
    if (!a) return 0;
    std::string_view s = a.value();
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || v < 0)
      fail("campo " + field + ": " + name + "=\"" + std::string(s) + "\" não é um número");
    return v;
  }

  void readFields(pugi::xml_node fields) {
    // Fields are added in document order, and each also pushes one entry to ranges_. Both are
    // therefore indexed by the column number that columns_ gives an attrname.
    for (pugi::xml_node f : fields.children("FIELD")) {
      std::string attrname = f.attribute("attrname").value();
      if (attrname.empty()) fail("um <FIELD> não tem attrname");
      std::string fieldtype = f.attribute("fieldtype").value();
      FieldDef def;
      // fieldname, when present, names the field; rows still refer to the field by attrname.
      def.name = f.attribute("fieldname") ? f.attribute("fieldname").value() : attrname;
      def.subtype = f.attribute("SUBTYPE").value();
      auto type = fieldTypeFromPacket(fieldtype, def.subtype);
      if (!type) fail("campo " + def.name + ": tipo desconhecido \"" + fieldtype + "\"");
      def.type = *type;
      // An integer fieldtype keeps its own bounds, tighter than its field type's: a ui1 field is
      // SmallInt, but its values must lie in 0..255.
      ranges_.push_back(packetIntegerRange(fieldtype));
      def.size = intAttribute(f, "WIDTH", def.name);
      def.scale = intAttribute(f, "DECIMALS", def.name);
      if (def.scale > 18)
        fail("campo " + def.name + ": DECIMALS=\"" + std::to_string(def.scale) + "\" acima de 18");
      // Only the exact text "true" sets either flag.
      def.required = std::string_view(f.attribute("required").value()) == "true";
      def.readOnly = std::string_view(f.attribute("readonly").value()) == "true";
      for (pugi::xml_node p : f.children("PARAM")) {
        if (std::string_view(p.attribute("Name").value()) != "PROVFLAGS") continue;
        int bits = intAttribute(p, "Value", def.name);
        // The bits 1, 2 and 4 fill flags in that order; the writer packs inUpdate, inWhere and
        // inKey into the same bits. When there are several PROVFLAGS, the last one wins.
        def.flags = {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
      }
      // A repeat is refused by attrname and by name, since fieldname can make two different
      // attrnames share one name.
      if (columns_.contains(attrname) || ds_.hasField(def.name))
        fail("campo " + def.name + " repetido");
      columns_[attrname] = static_cast<int>(ds_.fields().size());
      ds_.addField(std::move(def));
    }
  }

  // The log is a run of whitespace-separated non-negative ints read as triples: row image, the
  // image it replaces, action. An absent attribute gives no entries.
  void readChangeLog(pugi::xml_node params) {
    std::string_view log = params.attribute("CHANGE_LOG").value();
    std::istringstream in{std::string(log)};
    std::string word;
    while (in >> word) {
      int v = 0;
      auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
      if (ec != std::errc() || p != word.data() + word.size() || v < 0)
        fail("CHANGE_LOG com valor inválido \"" + word + "\"");
      log_.push_back(v);
    }
    // A count not divisible by 3 means a cut-off triple; for example, 7 numbers fail.
    if (log_.size() % 3 != 0)
      fail("CHANGE_LOG incompleto (" + std::to_string(log_.size()) + " números)");
  }

  void readRows(pugi::xml_node rowdata) {
    const auto& fields = ds_.fields();
    std::vector<db::Value> values;
    // A reference to rowsRead_, so row numbers in messages run on across pieces, counting from 1
    // in file order.
    int& n = rowsRead_;
    for (pugi::xml_node row : rowdata.children("ROW")) {
      ++n;
      Image img;
      // Every row starts all-null, so a field with no attribute in the ROW stays null; this
      // matches the writer, which leaves nulls out.
      values.assign(fields.size(), db::Value());
      for (pugi::xml_attribute a : row.attributes()) {
        std::string_view name = a.name();
        if (name == "RowState") {
          img.state = rowState(a, n);
          continue;
        }
        // Attributes are looked up by attrname; the fault points at the attribute's name in the
        // parsed buffer.
        auto it = columns_.find(std::string(name));
        if (it == columns_.end())
          fail("linha " + std::to_string(n) + ": coluna desconhecida \"" + shown(name) + "\"",
               a.name());
        values[it->second] = value(it->second, a, n);
      }
      img.values = PackedRow(values);
      images_.push_back(std::move(img));
    }
  }

  // A set of the bits 1 (replaced), 2 (deleted), 4 (inserted) and 8 (edited).
  int rowState(pugi::xml_attribute a, int row) const {
    std::string_view s = a.value();
    int state = -1;
    // Any text that is not all digits within 0..15 fails, including empty text.
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), state);
    if (ec != std::errc() || p != s.data() + s.size() || state < 0 || state > 15)
      fail("linha " + std::to_string(row) + ": RowState=\"" + shown(s) + "\" inválido", a.name());
    return state;
  }

  db::Value value(int column, pugi::xml_attribute a, int row) const {
    const FieldDef& f = ds_.fields()[column];
    std::string_view s = a.value();
    auto refuse = [&](const std::string& fault) {
      fail("linha " + std::to_string(row) + ", campo " + f.name + ": " + fault, a.name());
    };
    // The value is parsed by its type first; the two checks below are tighter than the type alone.
    auto v = parsePacketValue(f, s);
    if (!v)
      refuse("valor \"" + shown(s) + "\" inválido para o tipo " + std::string(typeName(f.type)));
    const auto& range = ranges_[column];
    // Example: a ui1 field holding "300" parses as SmallInt but fails the range 0 to 255.
    if (range && (v->asInt() < range->least || v->asInt() > range->most))
      refuse("valor " + std::string(s) + " fora do intervalo de " + std::to_string(range->least) +
             " a " + std::to_string(range->most));
    // WIDTH counts characters, not bytes, and applies only to String fields: "ação" fits WIDTH=4.
    if (f.type == FieldType::String && f.size > 0 &&
        characters(s) > static_cast<std::size_t>(f.size))
      refuse("texto de " + std::to_string(characters(s)) +
             " caracteres, mais que WIDTH=" + std::to_string(f.size));
    return std::move(*v);
  }

  // Row images become records: an image that a log entry names as the new version of another
  // image updates that image's record; every other image starts a record (inserted when its
  // RowState says so). Deletes then mark records.
  void applyChangeLog() {
    // The first pass checks every triple before any record exists. row must name an image,
    // replaces may be 0 but no higher than the image count, and an edit must replace an earlier
    // image.
    std::vector<bool> isUpdate(images_.size(), false);
    for (std::size_t i = 0; i < log_.size(); i += 3) {
      int row = log_[i], replaces = log_[i + 1], action = log_[i + 2];
      if (row < 1 || static_cast<std::size_t>(row) > images_.size() ||
          static_cast<std::size_t>(replaces) > images_.size())
        fail("CHANGE_LOG refere uma linha inexistente (" + std::to_string(row) + ")");
      if (action & 8) {
        if (replaces < 1 || replaces >= row) fail("CHANGE_LOG com alteração sem a linha anterior");
        isUpdate[row - 1] = true;
      }
    }
    // Maps each image to its record; SIZE_MAX marks an edit image whose record is not known yet.
    std::vector<std::size_t> recordOf(images_.size(), SIZE_MAX);
    for (std::size_t i = 0; i < images_.size(); ++i) {
      if (isUpdate[i]) continue;
      // Whether a record is inserted comes from the image's RowState bit 4; the log's insert
      // entries (action 4) change nothing below.
      bool inserted = (images_[i].state & 4) != 0;
      recordOf[i] = rows_.add(std::move(images_[i].values),
                              inserted ? RowStatus::Inserted : RowStatus::Unmodified);
    }
    // Entries apply in log order, so an edit of an image that is itself an edit needs that image's
    // entry earlier in the log. Example, as the writer emits it: image 1 unchanged, 2 original
    // (state 1), 3 new (state 8), 4 deleted (state 2), with log "3 2 8 4 0 2". Images 1, 2 and 4
    // get records; image 3 then modifies image 2's record, and image 4's record is removed.
    for (std::size_t i = 0; i < log_.size(); i += 3) {
      int row = log_[i], replaces = log_[i + 1], action = log_[i + 2];
      // An action carrying both bits 8 and 2 is taken as an edit.
      if (action & 8) {
        if (recordOf[replaces - 1] == SIZE_MAX) fail("CHANGE_LOG altera uma linha inexistente");
        recordOf[row - 1] = recordOf[replaces - 1];
        rows_.modify(static_cast<ChangeLog::Id>(recordOf[row - 1]), images_[row - 1].values);
      } else if (action & 2) {
        if (recordOf[row - 1] == SIZE_MAX) fail("CHANGE_LOG apaga uma linha inexistente");
        rows_.remove(static_cast<ChangeLog::Id>(recordOf[row - 1]));
      }
    }
  }

  // A ROW as read: its packed values and its RowState bits, 0 when the attribute is absent.
  struct Image {
    PackedRow values;
    int state = 0;
  };

  std::string source_;
  // The text parsed in place now: it starts at byte baseOffset_ of the file's UTF-8 text.
  const char* base_ = nullptr;
  std::size_t baseOffset_ = 0;
  int rowsRead_ = 0;
  // Set when toUtf8 converted from windows-1252; it decides how fileOffset maps positions back.
  bool fromCp1252_ = false;
  std::size_t skipped_ = 0;                          // a byte-order mark
  std::vector<bool> widened_;                        // per UTF-8 byte; empty when all are ASCII
  std::vector<std::optional<IntegerRange>> ranges_;  // per field
  Dataset ds_;
  ChangeLog rows_;
  // attrname to column index.
  std::unordered_map<std::string, int> columns_;
  // Flat triples, in file order.
  std::vector<int> log_;
  std::vector<Image> images_;
};

}  // namespace

Dataset parsePacket(std::string bytes, const std::string& sourceName) {
  // The size is taken before the move, for the out-of-memory message. A bad_alloc from any stage,
  // including pugixml's out-of-memory status, becomes a PacketError.
  const std::size_t size = bytes.size();
  try {
    return Reader(sourceName).read(std::move(bytes));
  } catch (const std::bad_alloc&) {
    throw PacketError(outOfMemory(sourceName, size));
  }
}

Dataset loadPacket(const std::filesystem::path& file) {
  return parsePacket(readPacketFile(file), file.string());
}

// The file supplies the fields and rows; the target keeps its name, provider, event handlers and
// logChanges, which go onto loaded before loaded replaces it.
void adoptRows(Dataset& dataset, Dataset loaded) {
  loaded.name = dataset.name;
  loaded.setProvider(dataset.provider());
  loaded.onNewRecord = std::move(dataset.onNewRecord);
  loaded.afterInsert = std::move(dataset.afterInsert);
  loaded.beforePost = std::move(dataset.beforePost);
  loaded.onPostError = std::move(dataset.onPostError);
  loaded.onReconcileError = std::move(dataset.onReconcileError);
  loaded.logChanges = dataset.logChanges;
  dataset = std::move(loaded);
}

void loadFromFile(Dataset& dataset, const std::filesystem::path& file) {
  adoptRows(dataset, loadPacket(file));
}

}  // namespace incorpora::dataset
