/*
 * Checks reading and writing of XML data packets: field metadata, every field type, the CHANGE_LOG
 * of pending inserts, edits and deletes, the Windows-1252 and UTF-8 encodings, and the refusal of
 * bad input. Most tests build a dataset, write it with packetText or savePacket, read it back with
 * parsePacket or loadPacket, and compare dump() outputs. These show each row's status and each
 * value's kind, so null and '' differ. The RealPackets tests run the same round trip over the
 * files in realPacketFolder(). Bad input goes through expectRefused, which requires a PacketError
 * naming the file, the fault and, when given, the byte, while the target dataset keeps its
 * contents.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "dataset_builder.h"
#include "platform/dataset/errors.h"
#include "platform/dataset/packet.h"
#include "platform/dataset/packet_file.h"
#include "real_packets.h"
#include "support/test_database.h"

namespace incorpora::testing {
namespace {

namespace fs = std::filesystem;
using dataset::FieldType;
using dataset::RowStatus;
using db::Value;

dataset::Dataset sample(const std::string& name) {
  return dataset::loadPacket(realPacketFolder() / name);
}

// Every visible row: status and every value with its kind, so that null, '' and types show.
std::string dump(dataset::Dataset& ds) {
  std::string out;
  for (ds.first(); !ds.eof(); ds.next()) {
    // Status and kind are written as their numbers, so a change in either one alters the text
    // being compared.
    out += std::to_string(static_cast<int>(ds.rowStatus())) + ":";
    for (int i = 0; i < ds.fieldCount(); ++i) {
      const Value& v = ds.value(i);
      out += " " + std::to_string(static_cast<int>(v.kind())) + "=" + v.asText();
    }
    out += "\n";
  }
  return out;
}

struct BadPacket {
  const char* name;
  std::string bytes;
  const char* fault;
  std::string at = "";  // the message gives the byte where this first appears
};

std::string packet(const std::string& fields, const std::string& rows,
                   const std::string& params = "") {
  // params is appended straight after <PARAMS and so must begin with a space; the declaration is
  // followed by two spaces, the same form the saved file in
  // AnEditSavedWithItsLogReadsBackAsTheEdit has.
  return "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET "
         "Version=\"2.0\"><METADATA><FIELDS>" +
         fields + "</FIELDS><PARAMS" + params + "/></METADATA><ROWDATA>" + rows +
         "</ROWDATA></DATAPACKET>";
}

// Every field type with the value forms the real packets show (null beside '', leading spaces,
// negative i2, milliseconds, date-only SQLdateTime, CR LF in a memo, bytes 0 and 255 in a blob),
// then an edit, an insert and a delete pending in the change log.
dataset::Dataset everyType() {
  auto key = field("ID", FieldType::Integer);
  // ID is read-only, has three flags set and the Autoinc subtype, so the round trip can check that
  // flags, readOnly and subtype survive.
  key.flags = {true, true, true};
  key.readOnly = true;
  key.subtype = "Autoinc";
  auto name = field("NOME", FieldType::String, 20);
  name.required = true;
  auto money = field("PAGO", FieldType::Double);
  money.subtype = "Money";
  auto memo = field("OBS", FieldType::Memo);
  memo.subtype = "Text";
  auto blob = field("IMG", FieldType::Binary);
  blob.subtype = "Binary";
  Value n;
  // -9007199254740993 is one past 2^53 in magnitude, so a double cannot hold it exactly; row 2
  // puts '' beside nulls, and row 3 is a text followed by nulls.
  auto ds = makeDataset(
      {key, name, memo, field("IE", FieldType::SmallInt), field("N", FieldType::BigInt),
       field("VALOR", FieldType::Fixed, 14, 2), money, field("OK", FieldType::Boolean),
       field("DTLAN", FieldType::Date), field("EM", FieldType::DateTime),
       field("DATAE", FieldType::SqlTimestamp), field("HORA", FieldType::Time), blob},
      {{1, "    NYSE", "linha\r\nfim \\ \"x\" & <y>", -32, Value(-9007199254740993LL),
        Value(db::Decimal{64600, 2}), 112.5, 1, Value(text::Date{1996, 11, 30}),
        Value(text::Timestamp{{2017, 2, 14}, 15, 37, 3, 200}), Value(text::Timestamp{{1995, 2, 1}}),
        Value(text::Timestamp{{}, 10, 0, 0, 0}), Value(std::string("\x01\x00\x00\x01BM\xff", 7))},
       {2, "", "", 0, n, Value(db::Decimal{-5, 2}), 0.0, 0, n, n, n, n, ""},
       {3, "Muriaé", n, n, n, n, n, n, n, n, n, n, n}});
  // Three pending changes: the first row edited, ID 4 appended, and the row with ID 3 deleted,
  // which is why the read-back changeCount is 3.
  ds.first();
  ds.edit();
  ds.setValue("NOME", "Cristo é o caminho");
  ds.post();
  ds.append();
  ds.setValue("ID", 4);
  ds.setValue("NOME", "D'AVILA");
  ds.post();
  ds.locate("ID", {3});
  ds.remove();
  return ds;
}

TEST(Packets, EveryTypeAndEveryPendingChangeSurvivesARoundTrip) {
  auto ds = everyType();
  for (auto encoding : {dataset::PacketEncoding::Windows1252, dataset::PacketEncoding::Utf8}) {
    SCOPED_TRACE(static_cast<int>(encoding));
    std::string saved = dataset::packetText(ds, encoding);
    // EM's fraction 200 is written as 020 after the seconds, and DATAE, with no time of day, is
    // written as a date alone; the last text shows that '' is written as an empty attribute.
    for (const char* text :
         {"NOME=\"    NYSE\"", "IE=\"-32\"", "VALOR=\"646.00\"", "PAGO=\"112.5\"", "OK=\"TRUE\"",
          "DTLAN=\"19961130\"", "EM=\"20170214T15:37:03020\"", "DATAE=\"19950201\"",
          "HORA=\"10:00:00000\"", "OBS=\"linha&#013;&#010;fim &#092; ",
          "NOME=\"\" OBS=\"\" IE=\"0\""})
      EXPECT_NE(saved.find(text), std::string::npos) << text;
    auto back = dataset::parsePacket(saved, "saved");
    ASSERT_EQ(back.fieldCount(), ds.fieldCount());
    for (int i = 0; i < ds.fieldCount(); ++i) {
      const auto &a = back.fields()[i], &b = ds.fields()[i];
      EXPECT_EQ(std::tie(a.name, a.type, a.size, a.scale, a.required, a.readOnly, a.subtype),
                std::tie(b.name, b.type, b.size, b.scale, b.required, b.readOnly, b.subtype));
      EXPECT_EQ(a.flags, b.flags) << a.name;
    }
    EXPECT_EQ(back.changeCount(), 3);
    EXPECT_EQ(dump(back), dump(ds));
    // Writing what was read must give the same bytes, so originals and deleted rows have to be
    // carried through the read.
    EXPECT_EQ(dataset::packetText(back, encoding), saved) << "nothing pending is lost";
    // Cancelling undoes all three changes: the edit, the appended ID 4 and the delete of the
    // Muriaé row.
    back.cancelUpdates();
    EXPECT_EQ(column(back, "NOME"), (std::vector<std::string>{"    NYSE", "", "Muriaé"}));
  }
  auto wide = makeDataset({field("Ｎｏ", FieldType::Integer)}, {{1}});
  // packetText writes Windows-1252 when no encoding is given, so the full-width name is refused
  // there; UTF-8 can hold it.
  EXPECT_THROW(dataset::packetText(wide), dataset::PacketError)
      << "a field name that Windows-1252 cannot hold";
  auto utf8 = dataset::parsePacket(dataset::packetText(wide, dataset::PacketEncoding::Utf8), "u");
  EXPECT_EQ(utf8.value("Ｎｏ").asInt(), 1);
}

// Chains as other programs log them: an insert edited twice, an insert deleted, an insert edited
// and then deleted. Only the last image of each live record is current.
TEST(Packets, ChainsOfEditsAndDeletesGiveTheLastImages) {
  // CHANGE_LOG is read as triples of row, earlier row replaced (0 for none) and kind, here 4
  // insert, 8 edit and 2 delete. 1 0 4, 2 1 8 and 3 2 8 make row 3 the last image of Id 1. 4 0 4
  // and then 4 0 2 insert and delete Id 2. 5 0 4 inserts Id 3. 6 0 4, 7 6 8 and 7 0 2 insert, edit
  // and delete Id 4.
  std::string text = packet(
      "<FIELD attrname=\"Id\" fieldtype=\"i4\"/><FIELD attrname=\"V\" fieldtype=\"string\" "
      "WIDTH=\"5\"/>",
      "<ROW RowState=\"5\" Id=\"1\" V=\"a\"/><ROW RowState=\"13\" Id=\"1\" V=\"b\"/>"
      "<ROW RowState=\"12\" Id=\"1\" V=\"c\"/><ROW RowState=\"6\" Id=\"2\"/>"
      "<ROW RowState=\"4\" Id=\"3\"/><ROW RowState=\"5\" Id=\"4\"/>"
      "<ROW RowState=\"14\" Id=\"4\" V=\"d\"/>",
      " CHANGE_LOG=\"1 0 4 2 1 8 3 2 8 4 0 4 4 0 2 5 0 4 6 0 4 7 6 8 7 0 2\"");
  auto ds = dataset::parsePacket(text, "chains");
  EXPECT_EQ(column(ds, "Id"), (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(column(ds, "V"), (std::vector<std::string>{"c", "<null>"}));
  // Only the two live inserts, Id 1 and Id 3, count as changes.
  EXPECT_EQ(ds.changeCount(), 2);
  auto again = dataset::parsePacket(dataset::packetText(ds), "saved");
  EXPECT_EQ(dump(again), dump(ds));
}

TEST_F(RealPackets, EveryRealPacketLoadsAndSurvivesARoundTrip) {
  int files = 0;
  for (const auto& entry : fs::directory_iterator(realPacketFolder())) {
    // Only .xml entries are loaded; the count checked at the end makes a missing or an extra file
    // fail the test.
    if (entry.path().extension() != ".xml") continue;
    ++files;
    SCOPED_TRACE(entry.path().filename().string());
    auto first = dataset::loadPacket(entry.path());
    std::ifstream in(entry.path(), std::ios::binary);
    std::string head(60, '\0');
    in.read(head.data(), 60);
    // If the first 60 bytes mention UTF-8, the packet is written back as UTF-8, otherwise as
    // Windows-1252, so the byte comparison below uses the file's own encoding.
    auto encoding = head.find("UTF-8") != std::string::npos ? dataset::PacketEncoding::Utf8
                                                            : dataset::PacketEncoding::Windows1252;
    std::string saved = dataset::packetText(first, encoding);
    auto second = dataset::parsePacket(saved, "saved");
    ASSERT_EQ(second.fieldCount(), first.fieldCount());
    for (int i = 0; i < first.fieldCount(); ++i) {
      EXPECT_EQ(second.fields()[i].name, first.fields()[i].name);
      EXPECT_EQ(second.fields()[i].type, first.fields()[i].type);
    }
    EXPECT_EQ(second.changeCount(), first.changeCount());
    EXPECT_EQ(dump(second), dump(first));
    // Saving what was read back gives the same bytes: nothing (deleted rows, originals) is lost.
    EXPECT_EQ(dataset::packetText(second, encoding), saved);
    // Rewriting as UTF-8 must give the same rows whatever encoding the file came in.
    auto utf8 =
        dataset::parsePacket(dataset::packetText(first, dataset::PacketEncoding::Utf8), "u");
    EXPECT_EQ(dump(utf8), dump(first));
  }
  EXPECT_EQ(files, 18);
}

TEST_F(RealPackets, ValuesOfTheRealPacketsReadAsWritten) {
  auto fixed = sample("changelog-insert-fixed-bcd.xml");
  EXPECT_EQ(fixed.recordCount(), 2);
  EXPECT_EQ(fixed.changeCount(), 2);
  // The first row of this file has a null id and is still a pending insert.
  EXPECT_TRUE(fixed.value("id").isNull());
  EXPECT_EQ(fixed.value("valor"), Value(db::Decimal{64600, 2}));
  EXPECT_EQ(fixed.rowStatus(), RowStatus::Inserted);

  auto empty = sample("changelog-empty-strings-vs-null.xml");
  EXPECT_EQ(empty.value("IDENTIDADE"), Value(""));
  auto utf8 = sample("utf8-portuguese-changelog.xml");
  EXPECT_TRUE(utf8.value("Complemento").isNull());
  EXPECT_EQ(utf8.value("Cidade").asText(), "Muriaé");

  auto memo = sample("win1252-portuguese-memo-changelog.xml");
  memo.last();
  EXPECT_EQ(memo.value("Assunto").asText(), "Cristo é o caminho");
  EXPECT_EQ(memo.fields()[1].type, FieldType::Memo);
  EXPECT_NE(memo.value("Sobre").asText().find("Lucas 12:15\r\n\r\nNele"), std::string::npos);

  auto japanese = sample("utf8-japanese-nonascii-fieldname.xml");
  EXPECT_EQ(japanese.value("Ｎｏ").asInt(), 1);
  EXPECT_THROW(dataset::packetText(japanese), dataset::PacketError)
      << "a field name that Windows-1252 cannot hold";

  auto ms = sample("changelog-datetime-ms-json-quot.xml");
  auto provflags = sample("customer-field-param-provflags.xml");
  EXPECT_TRUE(provflags.fields()[0].flags.inKey);
  EXPECT_EQ(provflags.value("LastInvoiceDate").asTimestamp(),
            (text::Timestamp{{1995, 2, 2}, 1, 5, 3, 0}));
  // Scans every value for a timestamp whose fraction is 200, the 020 written after the seconds.
  bool sawMilliseconds = false;
  for (ms.first(); !ms.eof(); ms.next())
    for (int i = 0; i < ms.fieldCount(); ++i)
      if (ms.value(i).kind() == Value::Kind::Timestamp && ms.value(i).asTimestamp().fraction == 200)
        sawMilliseconds = true;
  EXPECT_TRUE(sawMilliseconds) << "20170214T15:37:03020 is 15:37:03.020";

  auto animals = sample("demo-animals-typedbinary-base64.xml");
  int bmp = animals.findField("BMP");
  ASSERT_GE(bmp, 0);
  std::string bytes = animals.value(bmp).asText();
  EXPECT_EQ(bytes.size(), 16126u);
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x01\x00\x00\x01", 4));
  EXPECT_EQ(bytes.substr(8, 2), "BM");

  auto master = sample("demo-master-i2-negative-leading-spaces.xml");
  // Locate converts -32, the text "FALSE" and a date to each field's type; the EXCHANGE key has to
  // keep its four leading spaces to match.
  EXPECT_TRUE(master.locate("PRICE_CHG", {-32}));
  EXPECT_TRUE(master.locate("EXCHANGE", {"    NYSE"}));
  auto vendors = sample("demo-vendors-boolean.xml");
  EXPECT_TRUE(vendors.locate("Preferred", {"FALSE"}));
  auto reservat = sample("demo-reservat-autoinc-money-date-memo.xml");
  EXPECT_TRUE(reservat.locate("Card_Exp", {Value(text::Date{1996, 11, 30})}));
  auto none = sample("empty-packet-no-rows.xml");
  EXPECT_TRUE(none.isEmpty());
  // A packet with no rows still gives its seven fields.
  EXPECT_EQ(none.fieldCount(), 7);
}

TEST_F(RealPackets, TheChangeLogGivesCurrentRows) {
  auto edited = sample("changelog-insert-then-edit.xml");
  EXPECT_EQ(edited.recordCount(), 1);
  EXPECT_EQ(edited.value("CIDADE").asText(), "Belo Horizonte");
  EXPECT_EQ(edited.value("NUMERO").asInt(), 1091);

  // Inserts, chains of edits and deletes: records 5 to 8 remain, with their last images.
  auto mixed = sample("changelog-mixed-delete-memo-win1252.xml");
  EXPECT_EQ(column(mixed, "Id"), (std::vector<std::string>{"5", "6", "7", "8"}));
  EXPECT_EQ(mixed.changeCount(), 4);
  mixed.first();
  EXPECT_NE(mixed.value("Programa").asText().find("scanf (\"%f\", &aluno[i].CR);\r\n"),
            std::string::npos);
}

// The version record: the row as read and the edit travel together; a reader takes the edit.
TEST(Packets, AnEditSavedWithItsLogReadsBackAsTheEdit) {
  auto ds =
      makeDataset({field("MODULO", FieldType::String, 100), field("VERSAO", FieldType::String, 50)},
                  {{"", ""}});
  ds.edit();
  ds.setValue("MODULO", "VELU 8 - INCORPORACAO");
  ds.setValue("VERSAO", "8.21.25.3");
  ds.post();
  fs::path file = scratchDir() / "INCORPVER.XML";
  dataset::savePacket(ds, file);
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // The untouched row is written with RowState 1 and the edit after it with RowState 8; the triple
  // 2 1 8 marks row 2 as an edit of row 1.
  EXPECT_EQ(bytes,
            "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA>"
            "<FIELDS><FIELD attrname=\"MODULO\" fieldtype=\"string\" WIDTH=\"100\"/>"
            "<FIELD attrname=\"VERSAO\" fieldtype=\"string\" WIDTH=\"50\"/></FIELDS>"
            "<PARAMS CHANGE_LOG=\"2 1 8\"/></METADATA><ROWDATA>"
            "<ROW RowState=\"1\" MODULO=\"\" VERSAO=\"\"/>"
            "<ROW RowState=\"8\" MODULO=\"VELU 8 - INCORPORACAO\" VERSAO=\"8.21.25.3\"/>"
            "</ROWDATA></DATAPACKET>");
  auto read = dataset::loadPacket(file);
  EXPECT_EQ(read.recordCount(), 1);
  EXPECT_EQ(read.value("VERSAO").asText(), "8.21.25.3");
  // Reading applies the edit as current, and cancelUpdates brings back the row as it was first
  // written.
  EXPECT_EQ(read.rowStatus(), RowStatus::Modified);
  read.cancelUpdates();
  EXPECT_EQ(read.value("VERSAO").asText(), "");
}

TEST(Packets, PlainFormIsWindows1252WithEscapes) {
  auto ds = makeDataset({field("T", FieldType::String, 50), field("V", FieldType::Fixed, 14, 2),
                         field("D", FieldType::Date), field("H", FieldType::SqlTimestamp)},
                        {{"é \"a\" & 'b' <c> \\ \r\n\t€ ☃", Value(db::Decimal{-5, 2}),
                          Value(text::Date{2024, 2, 29}), Value(text::Timestamp{{2024, 3, 31}})}});
  std::string bytes = dataset::packetText(ds);
  // Characters Windows-1252 holds (é, €) are written as single bytes, markup characters as named
  // entities, and backslash and control characters as decimal references; ☃, which it cannot hold,
  // is written as &#9731;.
  EXPECT_NE(bytes.find("T=\"\xE9 &quot;a&quot; &amp; &apos;b&apos; &lt;c&gt; &#092; "
                       "&#013;&#010;&#009;\x80 &#9731;\""),
            std::string::npos)
      << bytes;
  // -5 at scale 2 is written as -0.05, and a SqlTimestamp at midnight is written as the date
  // alone.
  EXPECT_NE(bytes.find("V=\"-0.05\" D=\"20240229\" H=\"20240331\""), std::string::npos);
  auto back = dataset::parsePacket(bytes, "x");
  EXPECT_EQ(back.value("T"), ds.value("T"));
  EXPECT_EQ(back.value("H"), ds.value("H"));
}

const std::string kIntField = "<FIELD attrname=\"MES\" fieldtype=\"i4\"/>";

// The file is refused with its name, the fault and, when given, the position; the dataset that was
// to take it keeps what it had.
void expectRefused(const BadPacket& c) {
  fs::path file = scratchDir() / (std::string(c.name) + ".xml");
  std::ofstream(file, std::ios::binary) << c.bytes;
  // A dataset with the single field KEEP = 1 shows whether a refused load changed anything.
  auto ds = makeDataset({field("KEEP", FieldType::Integer)}, {{1}});
  try {
    dataset::loadFromFile(ds, file);
    ADD_FAILURE() << c.name << " loaded";
  } catch (const dataset::PacketError& e) {
    std::string text = e.what();
    EXPECT_NE(text.find(file.string()), std::string::npos) << text;
    EXPECT_NE(text.find(c.fault), std::string::npos) << c.name << ": " << text;
    if (!c.at.empty()) {
      // bytes.find(at) counts from 0, so 1 is added to match the position the message counts from
      // 1.
      std::string byte = "(byte " + std::to_string(c.bytes.find(c.at) + 1) + ")";
      EXPECT_NE(text.find(byte), std::string::npos) << c.name << ": " << text << ", not " << byte;
    }
  }
  // A refused file must replace neither the field list nor the rows of the dataset it was loaded
  // into.
  EXPECT_TRUE(ds.hasField("KEEP") && ds.value("KEEP").asInt() == 1)
      << c.name << ": the dataset is left as it was";
}

TEST(Packets, BadInputNamesTheFileAndTheFault) {
  // Half of a valid packet is used as the truncated input, so the cut falls inside an otherwise
  // well-formed packet.
  std::string whole = dataset::packetText(everyType());
  // bad-change-log gives two numbers where triples are expected; change-log-past-the-rows names
  // row 2 when the packet has only one row.
  std::vector<BadPacket> cases = {
      {"not-xml", "MES;CODLO\n1;020100\n", "não é um pacote de dados XML"},
      {"empty", "", "não é um pacote de dados XML"},
      {"truncated", whole.substr(0, whole.size() / 2), "não é um pacote de dados XML"},
      {"wrong-root", "<?xml version=\"1.0\"?><PACOTE/>", "<PACOTE>"},
      {"no-metadata", "<DATAPACKET Version=\"2.0\"><ROWDATA></ROWDATA></DATAPACKET>", "<METADATA>"},
      {"unknown-type", packet("<FIELD attrname=\"X\" fieldtype=\"money\"/>", ""),
       "tipo desconhecido \"money\""},
      {"bad-integer", packet(kIntField, "<ROW MES=\"3a\"/>"), "valor \"3a\""},
      {"bad-date", packet("<FIELD attrname=\"D\" fieldtype=\"date\"/>", "<ROW D=\"20240230\"/>"),
       "campo D"},
      {"bad-fixed",
       packet("<FIELD attrname=\"V\" fieldtype=\"fixed\" DECIMALS=\"2\" WIDTH=\"14\"/>",
              "<ROW V=\"1,50\"/>"),
       "valor \"1,50\""},
      {"bad-width", packet("<FIELD attrname=\"S\" fieldtype=\"string\" WIDTH=\"x\"/>", ""),
       "WIDTH"},
      {"unknown-column", packet(kIntField, "<ROW MES=\"1\" ANO=\"2\"/>"), "coluna desconhecida"},
      {"bad-change-log",
       packet(kIntField, "<ROW RowState=\"4\" MES=\"1\"/>", " CHANGE_LOG=\"1 0\""), "CHANGE_LOG"},
      {"change-log-past-the-rows",
       packet(kIntField, "<ROW RowState=\"4\" MES=\"1\"/>", " CHANGE_LOG=\"1 0 4 2 1 8\""),
       "CHANGE_LOG"},
      {"encoding", "<?xml version=\"1.0\" encoding=\"EBCDIC\"?><DATAPACKET/>", "EBCDIC"},
  };
  for (const BadPacket& c : cases) expectRefused(c);
  EXPECT_THROW(dataset::loadPacket(scratchDir() / "nao-existe.xml"), dataset::PacketError);
}

std::string declaredUtf8(const std::string& packetText) {
  // Keeps everything after the first ?> and puts a declaration naming UTF-8 in front, so the same
  // packet is read as UTF-8.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>" +
         packetText.substr(packetText.find("?>") + 2);
}

std::string fieldOf(const char* fieldtype, const char* extra = "") {
  // extra goes after the closing quote of fieldtype; some cases put a quote inside fieldtype
  // instead, to add attributes of their own.
  return std::string("<FIELD attrname=\"X\" fieldtype=\"") + fieldtype + "\"" + extra + "/>";
}

// What XML or the packet format does not allow, which the XML parser lets through.
TEST(Packets, MalformedInputIsRefusedWhereItIs) {
  const std::string text = fieldOf("string", " WIDTH=\"5\"");
  const std::string logged = " CHANGE_LOG=\"1 0 4\"";
  // The é and ã in these literals are valid UTF-8, while a lone \xE9 or \xC0\x80 is not. WIDTH
  // counts characters: two Windows-1252 bytes, \x80&amp;\xE9 (three characters) and five é in
  // UTF-8 (ten bytes) all fit WIDTH=5, and six characters do not. substr(39) drops the packet's
  // own declaration and one of the two spaces after it.
  std::vector<BadPacket> cases = {
      {"repeated-attribute", packet(kIntField, "<ROW MES=\"1\" MES=\"2\"/>"),
       "MES aparece duas vezes", "MES=\"2\""},
      {"repeated-field-attribute", packet(fieldOf("i4\" fieldtype=\"string"), ""),
       "fieldtype aparece duas vezes", "fieldtype=\"string\""},
      {"repeated-row-state", packet(kIntField, "<ROW RowState=\"4\" RowState=\"1\"/>", logged),
       "RowState aparece duas vezes", "RowState=\"1\""},
      {"invalid-utf8", declaredUtf8(packet(text, "<ROW X=\"ã\"/><ROW X=\"a\xE9\"/>")),
       "UTF-8 inválido", "\xE9"},
      {"overlong-utf8-nul", declaredUtf8(packet(text, "<ROW X=\"a\xC0\x80\"/>")), "UTF-8 inválido",
       "\xC0\x80"},
      {"nul-reference", packet(text, "<ROW X=\"a&#0;b\"/>"), "&#0;", "&#0;"},
      {"nul-reference-padded", packet(text, "<ROW X=\"a&#000;b\"/>"), "&#000;", "&#000;"},
      {"nul-reference-hex", packet(text, "<ROW X=\"&#x0;\"/>"), "&#x0;", "&#x0;"},
      {"surrogate-reference", packet(text, "<ROW X=\"&#xD800;\"/>"), "&#xD800;", "&#xD800;"},
      {"undeclared-entity", packet(text, "<ROW X=\"&e;\"/>"), "&e; desconhecida", "&e;"},
      {"bare-ampersand", packet(text, "<ROW X=\"a & b\"/>"), "&amp;", "& b"},
      {"doctype",
       "<?xml version=\"1.0\"?><!DOCTYPE DATAPACKET [<!ENTITY e \"x\">]>" +
           packet(text, "<ROW X=\"&e;\"/>").substr(39),
       "<!DOCTYPE", "<!DOCTYPE"},
      {"entity-declaration", "<!ENTITY e \"x\">" + packet(text, ""), "<!ENTITY", "<!ENTITY"},
      {"row-state-negative", packet(kIntField, "<ROW RowState=\"-1\" MES=\"1\"/>", logged),
       "RowState=\"-1\" inválido", "RowState"},
      {"row-state-unknown-bit", packet(kIntField, "<ROW RowState=\"64\" MES=\"1\"/>", logged),
       "RowState=\"64\" inválido", "RowState"},
      {"i1-above", packet(fieldOf("i1"), "<ROW X=\"128\"/>"), "fora do intervalo de -128 a 127",
       "X=\"128\""},
      {"i1-below", packet(fieldOf("i1"), "<ROW X=\"-129\"/>"), "-128 a 127", "X=\"-129\""},
      {"ui1-negative", packet(fieldOf("ui1"), "<ROW X=\"-1\"/>"), "0 a 255", "X=\"-1\""},
      {"ui1-above", packet(fieldOf("ui1"), "<ROW X=\"256\"/>"), "0 a 255", "X=\"256\""},
      {"ui2-above", packet(fieldOf("ui2"), "<ROW X=\"65536\"/>"), "0 a 65535", "X="},
      {"ui4-negative", packet(fieldOf("ui4"), "<ROW X=\"-1\"/>"), "0 a 4294967295", "X="},
      {"ui4-above", packet(fieldOf("ui4"), "<ROW X=\"4294967296\"/>"), "0 a 4294967295", "X="},
      {"i4-above", packet(fieldOf("i4"), "<ROW X=\"2147483648\"/>"), "2147483648", "X="},
      {"longer-than-width", packet(text, "<ROW X=\"\xE9\xE9\"/><ROW X=\"abcdef\"/>"),
       "texto de 6 caracteres, mais que WIDTH=5", "X=\"abcdef\""},
      {"longer-than-width-after-wide-and-escaped",
       packet(text, "<ROW X=\"\x80&amp;\xE9\"/><ROW X=\"abcdef\"/>"), "texto de 6 caracteres",
       "X=\"abcdef\""},
      {"longer-than-width-utf8",
       declaredUtf8(packet(text, "<ROW X=\"ééééé\"/><ROW X=\"éééééé\"/>")), "texto de 6 caracteres",
       "X=\"éééééé\""},
      {"nested-element",
       packet(fieldOf("i4\"><PARAM Name=\"PROVFLAGS\" Value=\"7\"><X/></PARAM></FIELD><FIELD "
                      "attrname=\"Y\" fieldtype=\"i4"),
              ""),
       "aninhados em mais de 5 níveis", "<X/>"},
      {"unclosed-elements",
       "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"X\" fieldtype=\"i4\"><a>" +
           [] {
             // DATAPACKET, METADATA, FIELDS, FIELD and <a> fill five levels, so the first <b> is
             // the sixth and the error is expected there even with 100000 of them.
             std::string open;
             for (int i = 0; i < 100000; ++i) open += "<b>";
             return open;
           }(),
       "aninhados em mais de 5 níveis", "<b>"},
  };
  for (const BadPacket& c : cases) expectRefused(c);
}

// Rows enough to fill several megabytes, the reader's pieces: "/>" and ">" inside values, a
// comment between rows, and an edit logged far from the row it changes.
std::string manyRows(int count, const std::string& last) {
  // The comment holds a >, and every 1000th row has X = a/>b, so a > or /> inside quotes must not
  // end a tag.
  std::string rows = "<!-- linhas > 1 -->\n";
  for (int i = 1; i <= count; ++i)
    rows += "<ROW MES=\"" + std::to_string(i) + "\"" + (i % 1000 ? "" : " X=\"a/>b\"") + "/>";
  return rows + last + "\n";
}

const std::string kManyFields =
    kIntField + "<FIELD attrname=\"X\" fieldtype=\"string\" WIDTH=\"5\"/>";

// 300,000 rows whose second one an edit at the end changes to -1.
dataset::Dataset manyRowsEdited() {
  // The triple 300001 2 8 makes the last row an edit of row 2, so the second record's MES becomes
  // -1 while the count stays 300000.
  return dataset::parsePacket(
      packet(kManyFields, manyRows(300000, "<ROW RowState=\"8\" MES=\"-1\"/>"),
             " CHANGE_LOG=\"300001 2 8\""),
      "muitas");
}

TEST(Packets, AFileOfManyMegabytesReadsAndFailsAsASmallOne) {
  auto ds = manyRowsEdited();
  ASSERT_EQ(ds.recordCount(), 300000);
  std::vector<std::string> mes = column(ds, "MES"), x = column(ds, "X");
  EXPECT_EQ(mes[0], "1");
  EXPECT_EQ(mes[1], "-1") << "the logged edit";
  EXPECT_EQ(mes[299999], "300000");
  // Rows 1000 (index 999) and 300000 are multiples of 1000 and carry X; row 1001 does not, so X
  // reads as null.
  EXPECT_EQ(x[999], "a/>b");
  EXPECT_EQ(x[299999], "a/>b");
  EXPECT_EQ(x[1000], "<null>");

  const std::string later = manyRows(300000, "");
  // Each fault follows 300000 good rows. The bad integer gives its row number and byte, the
  // repeated attribute its byte, and the mismatched and unclosed tags give only the general
  // message.
  std::vector<BadPacket> cases = {
      {"late-bad-integer", packet(kManyFields, later + "<ROW MES=\"3a\"/>"),
       "linha 300001, campo MES: valor \"3a\"", "MES=\"3a\""},
      {"late-repeated-attribute", packet(kManyFields, later + "<ROW MES=\"1\" MES=\"x\"/>"),
       "MES aparece duas vezes", "MES=\"x\""},
      {"late-mismatched-tag", packet(kManyFields, later + "<ROW MES=\"1\"></ROX>"),
       "não é um pacote de dados XML válido"},
      {"late-unclosed-row", packet(kManyFields, later + "<ROW MES=\"1\">"),
       "não é um pacote de dados XML válido"},
  };
  for (const BadPacket& c : cases) expectRefused(c);
}

// The bounds themselves are accepted, and what our writer escapes reads back.
TEST(Packets, ValuesAtTheirBoundsLoad) {
  // RowState 15 beside values at the edges of i1 and ui4, five é in UTF-8 for WIDTH=5, and the
  // references the writer produces (&#001;, &#092;) beside a hex one.
  auto ds = dataset::parsePacket(
      declaredUtf8(packet(fieldOf("i1") + "<FIELD attrname=\"U\" fieldtype=\"ui4\"/>" +
                              "<FIELD attrname=\"S\" fieldtype=\"string\" WIDTH=\"5\"/>",
                          "<ROW RowState=\"15\" X=\"-128\" U=\"4294967295\" S=\"ééééé\"/>"
                          "<ROW RowState=\"4\" X=\"127\" U=\"0\" S=\"&#001;&#x41;&#092;&lt;\"/>",
                          " CHANGE_LOG=\"2 0 4\"")),
      "bounds");
  EXPECT_EQ(column(ds, "X"), (std::vector<std::string>{"-128", "127"}));
  EXPECT_EQ(column(ds, "U"), (std::vector<std::string>{"4294967295", "0"}));
  EXPECT_EQ(column(ds, "S"), (std::vector<std::string>{"ééééé",
                                                       "\x01"
                                                       "A\\<"}));
}

// What the reader refuses is not written either.
TEST(Packets, TheWriterRefusesWhatTheReaderWould) {
  auto nul = makeDataset({field("T", FieldType::Memo)}, {{Value(std::string("a\0b", 3))}});
  auto wide = makeDataset({field("T", FieldType::String, 5)}, {{"ééééé"}, {"abcdef"}});
  for (auto encoding : {dataset::PacketEncoding::Windows1252, dataset::PacketEncoding::Utf8}) {
    // A NUL in a memo and a text longer than WIDTH are refused by the writer in both encodings,
    // just as the reader would refuse them.
    EXPECT_THROW(dataset::packetText(nul, encoding), dataset::PacketError);
    EXPECT_THROW(dataset::packetText(wide, encoding), dataset::PacketError);
  }
  // Once the long row is deleted and the log merged, it is no longer written, and the save
  // succeeds.
  wide.last();
  wide.remove();
  wide.mergeChangeLog();
  auto back = dataset::parsePacket(dataset::packetText(wide), "w");
  EXPECT_EQ(column(back, "T"), std::vector<std::string>{"ééééé"});
}

// A file is written a piece at a time: it holds the packet's text exactly, and a save that fails
// on the way leaves the file it was to replace as it was, with nothing beside it.
TEST(Packets, ASaveWritesTheTextOrLeavesTheFileAsItWas) {
  auto many = manyRowsEdited();
  fs::path file = scratchDir() / "muitas.xml";
  dataset::savePacket(many, file);
  auto bytes = [](const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string saved = bytes(file);
  EXPECT_EQ(saved, dataset::packetText(many));
  // 4u << 20 is 4,194,304 bytes, so the saved text spans megabytes.
  EXPECT_GT(saved.size(), 4u << 20);

  auto wide = makeDataset({field("T", FieldType::String, 5)}, {{"abc"}, {"abcdef"}});
  try {
    dataset::savePacket(wide, file);
    ADD_FAILURE() << "saved";
  } catch (const dataset::PacketError& e) {
    // The message gives the file path and then the field that could not be written.
    EXPECT_NE(std::string(e.what()).find("arquivo " + file.string() + ": campo T"),
              std::string::npos)
        << e.what();
  }
  EXPECT_EQ(bytes(file), saved);
  // After the failed save, no file whose name contains muitas.xml. may be left in the folder.
  for (const auto& entry : fs::directory_iterator(scratchDir()))
    EXPECT_EQ(entry.path().filename().string().find("muitas.xml."), std::string::npos)
        << entry.path();
}

// A path that is not a regular file is named with what it is; a file past the size a packet may
// have is refused before it is read.
TEST(Packets, AFolderADeviceOrAnOversizedFileIsRefusedByName) {
  fs::path big = scratchDir() / "grande.xml";
  std::ofstream(big).close();
  // One byte past kMaxPacketBytes is enough to be refused; resize_file sets the size without the
  // test writing any contents.
  fs::resize_file(big, dataset::kMaxPacketBytes + 1);
  for (auto [path, fault] : {std::pair<fs::path, const char*>{scratchDir(), "é uma pasta"},
                             {"/dev/zero", "é um dispositivo"},
                             {big, "tem 65 MB, mais que os 64 MB"},
                             {scratchDir() / "nao-existe.xml", "não existe"}}) {
    // Each path gets a fresh dataset, which must still hold KEEP = 1 after the refusal.
    auto ds = makeDataset({field("KEEP", FieldType::Integer)}, {{1}});
    try {
      dataset::loadFromFile(ds, path);
      ADD_FAILURE() << path << " loaded";
    } catch (const dataset::PacketError& e) {
      EXPECT_NE(std::string(e.what()).find(path.string() + ": " + fault), std::string::npos)
          << e.what() << " / " << fault;
    }
    EXPECT_EQ(ds.value("KEEP").asInt(), 1);
  }
  fs::remove(big);
}

}  // namespace
}  // namespace incorpora::testing
