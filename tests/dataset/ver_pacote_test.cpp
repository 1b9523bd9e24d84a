/*
 * Runs the ver-pacote command of the command-line program as a child process through the shell,
 * with stdout and stderr sent to scratch files that are read back. ownPacket saves a packet with
 * pending deletes and an edit through the dataset writer. The tests check the printed table, the
 * filter and index options, failures on a bad filter or file, and the message when memory runs
 * out. The RealPackets fixture skips its test when the sample folder is absent.
 */
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "dataset_builder.h"
#include "platform/dataset/packet.h"
#include "real_packets.h"
#include "support/test_database.h"

namespace incorpora::testing {
namespace {

namespace fs = std::filesystem;

// status is the raw std::system result, so the tests compare it only with zero.
struct CliRun {
  int status;
  std::string out;
  std::string err;
};

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// `shell` runs before the program, in the same shell (a ulimit).
CliRun verPacote(const std::string& arguments, const std::string& shell = "") {
  fs::path out = scratchDir() / "out.txt", err = scratchDir() / "err.txt";
  // Paths are quoted so scratch folders with spaces survive the shell. Each run overwrites out.txt
  // and err.txt.
  std::string command = shell + std::string(INCORPORA_CLI) + " ver-pacote " + arguments + " > \"" +
                        out.string() + "\" 2> \"" + err.string() + "\"";
  int status = std::system(command.c_str());
  return {status, slurp(out), slurp(err)};
}

std::string quoted(const fs::path& file) { return "\"" + file.string() + "\""; }

// A packet as our writer saves it, with deletes and an edit pending: records 5 to 8 are current.
std::string ownPacket() {
  using dataset::FieldType;
  std::vector<std::vector<db::Value>> rows;
  for (const char* d : {"a", "b", "c", "d", "soma", "media", "Ex Eva", "prova"})
    rows.push_back({static_cast<int>(rows.size()) + 1, d, "int main() {\r\n}"});
  auto ds = makeDataset({field("Id", FieldType::Integer), field("Descricao", FieldType::String, 30),
                         field("Programa", FieldType::Memo)},
                        rows);
  // Each pass deletes the first current row, removing Ids 1 to 4 and leaving the cursor on Id 5,
  // "soma".
  for (int i = 0; i < 4; ++i) {
    ds.first();
    ds.remove();
  }
  ds.edit();
  ds.setValue("Descricao", "Soma");
  ds.post();
  fs::path file = scratchDir() / "dados.xml";
  dataset::savePacket(ds, file);
  return quoted(file);
}

TEST(VerPacote, PrintsTheCurrentRowsAsATable) {
  CliRun r = verPacote(ownPacket());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "Id | Descricao | Programa");
  // Searching back from size() - 2 skips the final newline and lands on the start of the last
  // line.
  EXPECT_EQ(r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1), "4 registros\n");
  EXPECT_NE(r.out.find("5  | Soma "), std::string::npos) << r.out;
}

TEST_F(RealPackets, VerPacotePrintsARealPacketWithItsChangeLog) {
  CliRun r = verPacote(quoted(realPacket("changelog-mixed-delete-memo-win1252.xml")));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "Id | Descricao | Programa");
  EXPECT_EQ(r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1), "4 registros\n");
}

TEST(VerPacote, AppliesFilterAndIndex) {
  CliRun r =
      verPacote(ownPacket() + " --filtro \"Id >= 7 AND Descricao <> 'x*'\" --indice Descricao");
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::string header, first, second, count;
  std::getline(lines, header);
  std::getline(lines, first);
  std::getline(lines, second);
  std::getline(lines, count);
  // The filter leaves Ids 7 and 8, and the index on Descricao puts "Ex Eva" before "prova".
  // Columns are padded, so 14 characters take in the padded Descricao.
  EXPECT_EQ(first.substr(0, 14), "7  | Ex Eva   ");
  EXPECT_EQ(second.substr(0, 14), "8  | prova    ");
  EXPECT_EQ(count, "2 registros");
}

TEST(VerPacote, BadFilterOrFileGivesItsMessageAndFails) {
  CliRun badFilter = verPacote(ownPacket() + " --filtro \"Id >=\"");
  EXPECT_NE(badFilter.status, 0);
  EXPECT_NE(badFilter.err.find("filtro inválido \"Id >=\""), std::string::npos) << badFilter.err;
  EXPECT_TRUE(badFilter.out.empty());

  fs::path notXml = scratchDir() / "INCORPA.XML";
  // Semicolon-separated text, not XML, under an .XML name.
  std::ofstream(notXml) << "MES;CODLO\n";
  CliRun badFile = verPacote("\"" + notXml.string() + "\"");
  EXPECT_NE(badFile.status, 0);
  EXPECT_NE(badFile.err.find(notXml.string()), std::string::npos) << badFile.err;

  EXPECT_NE(verPacote("").status, 0);
}

// A packet that needs more memory than the process may have is refused as such, not as a broken
// file and not with the allocator's own words.
TEST(VerPacote, RunningOutOfMemorySaysSo) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the address sanitizer's shadow memory does not fit in the address-space limit";
#endif
  fs::path file = scratchDir() / "grande.xml";
  {
    std::ofstream out(file, std::ios::binary);
    out << "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA>"
           "<FIELDS><FIELD attrname=\"MES\" fieldtype=\"i4\"/><FIELD attrname=\"CODLO\" "
           "fieldtype=\"string\" WIDTH=\"6\"/></FIELDS><PARAMS/></METADATA><ROWDATA>";
    // 700000 rows make a packet that does not fit under the address-space limit below.
    for (int i = 0; i < 700000; ++i) out << "<ROW MES=\"3\" CODLO=\"020100\"/>";
    out << "</ROWDATA></DATAPACKET>";
  }
  // ulimit -v counts kilobytes and limits only the shell that runs the program.
  CliRun r = verPacote(quoted(file), "ulimit -v 200000; ");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find(file.string() + ": memória insuficiente para ler o pacote"),
            std::string::npos)
      << r.err;
  fs::remove(file);
}

}  // namespace
}  // namespace incorpora::testing
