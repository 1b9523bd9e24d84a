#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include <pugixml.hpp>

#include "platform/dataset/errors.h"
#include "platform/dataset/packet.h"
#include "platform/dataset/packet_values.h"
#include "platform/text/cp1252.h"

namespace incorpora::dataset {
namespace {

bool equalsNoCase(std::string_view a, std::string_view b) { return sameName(a, b); }

// The encoding named by the XML declaration, or "" when there is none.
std::string declaredEncoding(std::string_view bytes) {
  if (bytes.substr(0, 5) != "<?xml") return "";
  auto end = bytes.find("?>");
  std::string_view decl = bytes.substr(0, end);
  auto at = decl.find("encoding");
  if (at == std::string_view::npos) return "";
  auto quote = decl.find_first_of("\"'", at);
  if (quote == std::string_view::npos) return "";
  auto close = decl.find(decl[quote], quote + 1);
  return std::string(decl.substr(quote + 1, close - quote - 1));
}

class Reader {
 public:
  explicit Reader(const std::string& source) : source_(source) {}

  Dataset read(std::string_view bytes) {
    std::string utf8 = toUtf8(bytes);
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer_inplace(
        utf8.data(), utf8.size(), pugi::parse_minimal | pugi::parse_escapes, pugi::encoding_utf8);
    if (!parsed)
      fail(std::string("não é um pacote de dados XML válido (") + parsed.description() + ", byte " +
           std::to_string(parsed.offset + 1) + ")");
    pugi::xml_node root = doc.document_element();
    if (std::string_view(root.name()) != "DATAPACKET")
      fail("o elemento raiz é <" + std::string(root.name()) + ">, não <DATAPACKET>");
    pugi::xml_node metadata = child(root, "METADATA");
    readFields(child(metadata, "FIELDS"));
    readChangeLog(metadata.child("PARAMS"));
    readRows(child(root, "ROWDATA"));
    applyChangeLog();
    ds_.reset(ds_.fields(), std::move(rows_));
    return std::move(ds_);
  }

 private:
  [[noreturn]] void fail(const std::string& fault) const {
    throw PacketError("arquivo " + source_ + ": " + fault);
  }

  pugi::xml_node child(pugi::xml_node parent, const char* name) const {
    pugi::xml_node c = parent.child(name);
    if (!c) fail("falta o elemento <" + std::string(name) + ">");
    return c;
  }

  std::string toUtf8(std::string_view bytes) const {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::string(bytes.substr(3));
    std::string enc = declaredEncoding(bytes);
    if (enc.empty() || equalsNoCase(enc, "windows-1252") || equalsNoCase(enc, "iso-8859-1"))
      return text::cp1252ToUtf8(bytes);
    if (equalsNoCase(enc, "UTF-8")) return std::string(bytes);
    fail("codificação \"" + enc + "\" não suportada");
  }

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
    for (pugi::xml_node f : fields.children("FIELD")) {
      std::string attrname = f.attribute("attrname").value();
      if (attrname.empty()) fail("um <FIELD> não tem attrname");
      std::string fieldtype = f.attribute("fieldtype").value();
      FieldDef def;
      def.name = f.attribute("fieldname") ? f.attribute("fieldname").value() : attrname;
      def.subtype = f.attribute("SUBTYPE").value();
      auto type = fieldTypeFromPacket(fieldtype, def.subtype);
      if (!type) fail("campo " + def.name + ": tipo desconhecido \"" + fieldtype + "\"");
      def.type = *type;
      def.size = intAttribute(f, "WIDTH", def.name);
      def.scale = intAttribute(f, "DECIMALS", def.name);
      if (def.scale > 18)
        fail("campo " + def.name + ": DECIMALS=\"" + std::to_string(def.scale) + "\" acima de 18");
      def.required = std::string_view(f.attribute("required").value()) == "true";
      def.readOnly = std::string_view(f.attribute("readonly").value()) == "true";
      for (pugi::xml_node p : f.children("PARAM")) {
        if (std::string_view(p.attribute("Name").value()) != "PROVFLAGS") continue;
        int bits = intAttribute(p, "Value", def.name);
        def.flags = {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
      }
      if (columns_.contains(attrname) || ds_.hasField(def.name))
        fail("campo " + def.name + " repetido");
      columns_[attrname] = static_cast<int>(ds_.fields().size());
      ds_.addField(std::move(def));
    }
  }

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
    if (log_.size() % 3 != 0)
      fail("CHANGE_LOG incompleto (" + std::to_string(log_.size()) + " números)");
  }

  void readRows(pugi::xml_node rowdata) {
    const auto& fields = ds_.fields();
    int n = 0;
    for (pugi::xml_node row : rowdata.children("ROW")) {
      ++n;
      Image img;
      img.values.assign(fields.size(), db::Value());
      for (pugi::xml_attribute a : row.attributes()) {
        std::string_view name = a.name();
        if (name == "RowState") {
          auto [p, ec] = std::from_chars(a.value(), a.value() + std::strlen(a.value()), img.state);
          if (ec != std::errc() || *p != '\0')
            fail("linha " + std::to_string(n) + ": RowState inválido");
          continue;
        }
        auto it = columns_.find(std::string(name));
        if (it == columns_.end())
          fail("linha " + std::to_string(n) + ": coluna desconhecida \"" + std::string(name) +
               "\"");
        const FieldDef& f = fields[it->second];
        auto v = parsePacketValue(f, a.value());
        if (!v)
          fail("linha " + std::to_string(n) + ", campo " + f.name + ": valor \"" + a.value() +
               "\" inválido para o tipo " + std::string(typeName(f.type)));
        img.values[it->second] = std::move(*v);
      }
      images_.push_back(std::move(img));
    }
  }

  // Row images become records: an image that a log entry names as the new version of another
  // image updates that image's record; every other image starts a record (inserted when its
  // RowState says so). Deletes then mark records.
  void applyChangeLog() {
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
    std::vector<std::size_t> recordOf(images_.size(), SIZE_MAX);
    for (std::size_t i = 0; i < images_.size(); ++i) {
      if (isUpdate[i]) continue;
      bool inserted = (images_[i].state & 4) != 0;
      recordOf[i] = rows_.add(std::move(images_[i].values),
                              inserted ? RowStatus::Inserted : RowStatus::Unmodified);
    }
    for (std::size_t i = 0; i < log_.size(); i += 3) {
      int row = log_[i], replaces = log_[i + 1], action = log_[i + 2];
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

  struct Image {
    std::vector<db::Value> values;
    int state = 0;
  };

  std::string source_;
  Dataset ds_;
  ChangeLog rows_;
  std::unordered_map<std::string, int> columns_;
  std::vector<int> log_;
  std::vector<Image> images_;
};

}  // namespace

Dataset parsePacket(std::string_view bytes, const std::string& sourceName) {
  return Reader(sourceName).read(bytes);
}

Dataset loadPacket(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw PacketError("arquivo " + file.string() + ": não foi possível abrir");
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw PacketError("arquivo " + file.string() + ": erro de leitura");
  return parsePacket(bytes, file.string());
}

void loadFromFile(Dataset& dataset, const std::filesystem::path& file) {
  Dataset loaded = loadPacket(file);
  loaded.setProvider(dataset.provider());
  loaded.onNewRecord = std::move(dataset.onNewRecord);
  loaded.afterInsert = std::move(dataset.afterInsert);
  loaded.beforePost = std::move(dataset.beforePost);
  loaded.onPostError = std::move(dataset.onPostError);
  loaded.onReconcileError = std::move(dataset.onReconcileError);
  loaded.logChanges = dataset.logChanges;
  dataset = std::move(loaded);
}

}  // namespace incorpora::dataset
