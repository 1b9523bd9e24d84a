/*
 * Checks the INI reader. IniFile::parse splits text into sections of name/value pairs. value gives
 * nullopt for a missing entry, readString substitutes its default only in that case, and load
 * reads a file.
 */
#include "platform/os/ini_file.h"

#include <gtest/gtest.h>

namespace incorpora::os {
namespace {

TEST(IniFile, NamesIgnoreCaseAndValuesAreTrimmed) {
  IniFile ini = IniFile::parse(
      "\xEF\xBB\xBF; comentario\r\n[velu]\r\n  Ano = 2018  \r\nDLL=\r\n"
      "Caminho=\"C:\\VELU_8\\ \"\r\nano=1999\r\n[Outra]\r\nano=2000\r\n");
  // Section and key names match regardless of case, and values are trimmed. The later "ano=1999"
  // in the same section does not replace the first value.
  EXPECT_EQ(ini.value("VELU", "ANO"), "2018");
  EXPECT_EQ(ini.value("Velu", "dll"), "");
  // The surrounding quotes are removed, and the space inside them is kept.
  EXPECT_EQ(ini.value("VELU", "caminho"), "C:\\VELU_8\\ ");
  EXPECT_EQ(ini.value("VELU", "Servidor"), std::nullopt);
  EXPECT_EQ(ini.readString("VELU", "Servidor", "padrao"), "padrao");
  // An entry that exists but is empty is not replaced by the default.
  EXPECT_EQ(ini.readString("VELU", "DLL", "padrao"), "");
  EXPECT_EQ(ini.value("OUTRA", "ano"), "2000");
}

TEST(IniFile, Windows1252TextComesOutAsUtf8) {
  IniFile ini = IniFile::parse("[VELU]\nCaminho=/dados/Jos\xE9/\n");
  EXPECT_EQ(ini.value("VELU", "Caminho"), "/dados/José/");
}

TEST(IniFile, AMissingFileReadsAsEmpty) {
  // A file that cannot be found gives an empty IniFile, not an error.
  IniFile ini = IniFile::load("/nao/existe/VELU.INI");
  EXPECT_EQ(ini.value("VELU", "ano"), std::nullopt);
}

}  // namespace
}  // namespace incorpora::os
