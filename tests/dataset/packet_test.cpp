#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "dataset_builder.h"
#include "platform/dataset/errors.h"
#include "platform/dataset/packet.h"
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
};

std::string packet(const std::string& fields, const std::string& rows,
                   const std::string& params = "") {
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
    EXPECT_EQ(dataset::packetText(back, encoding), saved) << "nothing pending is lost";
    back.cancelUpdates();
    EXPECT_EQ(column(back, "NOME"), (std::vector<std::string>{"    NYSE", "", "Muriaé"}));
  }
  auto wide = makeDataset({field("Ｎｏ", FieldType::Integer)}, {{1}});
  EXPECT_THROW(dataset::packetText(wide), dataset::PacketError)
      << "a field name that Windows-1252 cannot hold";
  auto utf8 = dataset::parsePacket(dataset::packetText(wide, dataset::PacketEncoding::Utf8), "u");
  EXPECT_EQ(utf8.value("Ｎｏ").asInt(), 1);
}

// Chains as other programs log them: an insert edited twice, an insert deleted, an insert edited
// and then deleted. Only the last image of each live record is current.
TEST(Packets, ChainsOfEditsAndDeletesGiveTheLastImages) {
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
  EXPECT_EQ(ds.changeCount(), 2);
  auto again = dataset::parsePacket(dataset::packetText(ds), "saved");
  EXPECT_EQ(dump(again), dump(ds));
}

TEST_F(RealPackets, EveryRealPacketLoadsAndSurvivesARoundTrip) {
  int files = 0;
  for (const auto& entry : fs::directory_iterator(realPacketFolder())) {
    if (entry.path().extension() != ".xml") continue;
    ++files;
    SCOPED_TRACE(entry.path().filename().string());
    auto first = dataset::loadPacket(entry.path());
    std::ifstream in(entry.path(), std::ios::binary);
    std::string head(60, '\0');
    in.read(head.data(), 60);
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
  EXPECT_TRUE(master.locate("PRICE_CHG", {-32}));
  EXPECT_TRUE(master.locate("EXCHANGE", {"    NYSE"}));
  auto vendors = sample("demo-vendors-boolean.xml");
  EXPECT_TRUE(vendors.locate("Preferred", {"FALSE"}));
  auto reservat = sample("demo-reservat-autoinc-money-date-memo.xml");
  EXPECT_TRUE(reservat.locate("Card_Exp", {Value(text::Date{1996, 11, 30})}));
  auto none = sample("empty-packet-no-rows.xml");
  EXPECT_TRUE(none.isEmpty());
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
  EXPECT_NE(bytes.find("T=\"\xE9 &quot;a&quot; &amp; &apos;b&apos; &lt;c&gt; &#092; "
                       "&#013;&#010;&#009;\x80 &#9731;\""),
            std::string::npos)
      << bytes;
  EXPECT_NE(bytes.find("V=\"-0.05\" D=\"20240229\" H=\"20240331\""), std::string::npos);
  auto back = dataset::parsePacket(bytes, "x");
  EXPECT_EQ(back.value("T"), ds.value("T"));
  EXPECT_EQ(back.value("H"), ds.value("H"));
}

const std::string kIntField = "<FIELD attrname=\"MES\" fieldtype=\"i4\"/>";

TEST(Packets, BadInputNamesTheFileAndTheFault) {
  std::string whole = dataset::packetText(everyType());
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
  for (const BadPacket& c : cases) {
    fs::path file = scratchDir() / (std::string(c.name) + ".xml");
    std::ofstream(file, std::ios::binary) << c.bytes;
    auto ds = makeDataset({field("KEEP", FieldType::Integer)}, {{1}});
    try {
      dataset::loadFromFile(ds, file);
      ADD_FAILURE() << c.name << " loaded";
    } catch (const dataset::PacketError& e) {
      std::string text = e.what();
      EXPECT_NE(text.find(file.string()), std::string::npos) << text;
      EXPECT_NE(text.find(c.fault), std::string::npos) << c.name << ": " << text;
    }
    EXPECT_EQ(ds.value("KEEP").asInt(), 1) << c.name << ": the dataset is left as it was";
  }
  EXPECT_THROW(dataset::loadPacket(scratchDir() / "nao-existe.xml"), dataset::PacketError);
}

}  // namespace
}  // namespace incorpora::testing
