#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "support/test_database.h"

namespace incorpora::testing {
namespace {

namespace fs = std::filesystem;

struct CliRun {
  int status;
  std::string out;
  std::string err;
};

std::string slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

CliRun verPacote(const std::string& arguments) {
  fs::path out = scratchDir() / "out.txt", err = scratchDir() / "err.txt";
  std::string command = std::string(INCORPORA_CLI) + " ver-pacote " + arguments + " > \"" +
                        out.string() + "\" 2> \"" + err.string() + "\"";
  int status = std::system(command.c_str());
  return {status, slurp(out), slurp(err)};
}

const std::string kMixed = "\"" INCORPORA_DATAPACKETS "/changelog-mixed-delete-memo-win1252.xml\"";

TEST(VerPacote, PrintsTheCurrentRowsAsATable) {
  CliRun r = verPacote(kMixed);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "Id | Descricao | Programa");
  EXPECT_EQ(r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1), "4 registros\n");
}

TEST(VerPacote, AppliesFilterAndIndex) {
  CliRun r = verPacote(kMixed + " --filtro \"Id >= 7 AND Descricao <> 'x*'\" --indice Descricao");
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::string header, first, second, count;
  std::getline(lines, header);
  std::getline(lines, first);
  std::getline(lines, second);
  std::getline(lines, count);
  EXPECT_EQ(first.substr(0, 14), "7  | Ex Eva   ");
  EXPECT_EQ(second.substr(0, 14), "8  | prova    ");
  EXPECT_EQ(count, "2 registros");
}

TEST(VerPacote, BadFilterOrFileGivesItsMessageAndFails) {
  CliRun badFilter = verPacote(kMixed + " --filtro \"Id >=\"");
  EXPECT_NE(badFilter.status, 0);
  EXPECT_NE(badFilter.err.find("filtro inválido \"Id >=\""), std::string::npos) << badFilter.err;
  EXPECT_TRUE(badFilter.out.empty());

  fs::path notXml = scratchDir() / "INCORPA.XML";
  std::ofstream(notXml) << "MES;CODLO\n";
  CliRun badFile = verPacote("\"" + notXml.string() + "\"");
  EXPECT_NE(badFile.status, 0);
  EXPECT_NE(badFile.err.find(notXml.string()), std::string::npos) << badFile.err;

  EXPECT_NE(verPacote("").status, 0);
}

}  // namespace
}  // namespace incorpora::testing
