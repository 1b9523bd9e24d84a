/*
 * Tests settings::Configure, which takes a folder, an account and a supplier, imports the entity
 * from the folder's files and writes a CONFIG row. The fixture comes from SettingsTest. The helper
 * sets a standing Yes answer so every question Configure asks is accepted, which leaves each
 * outcome to the three inputs alone.
 */
#include "settings/configure.h"

#include <gtest/gtest.h>

#include "support/settings_fixture.h"

namespace incorpora::testing {
namespace {

using Lines = std::vector<std::string>;

class Configure : public SettingsTest {
 protected:
  bool configure(const std::string& folderText, const std::string& conta = "",
                 const std::string& fornecedor = "") {
    // A new ScriptedUi clears the lines of earlier calls, so ui.lines() holds only this call's
    // messages.
    ui = ui::ScriptedUi();
    ui.setStandingAnswer(ui::Answer::Yes);
    return settings::Configure(*dm_, ui, {folderText, conta, fornecedor});
  }
};

TEST_F(Configure, InsertsTheRowAndOnASecondRunEditsIt) {
  // An empty account is still saved as 5001-7, so when none is given the account comes from the
  // import.
  ASSERT_TRUE(configure(fileSetFolder, "", "1"));
  EXPECT_EQ(configRows(), Lines{"010100|CÂMARA MUNICIPAL|C|2|1|5001-7|1"});
  EXPECT_EQ(ui.lines(), (Lines{"[Deseja Continuar?] A entidade 010100 - CÂMARA MUNICIPAL foi "
                               "encontrada nos arquivos! Deseja Continuar?",
                               "[Atenção] Importação efetuada com sucesso!", "<FrmLocalizaLocal>",
                               "</FrmLocalizaLocal ok>"}));
  // The second run with supplier 2 edits the existing row instead of adding another: only the
  // CODIF value changes, from 1 to 2.
  ASSERT_TRUE(configure(fileSetFolder, "", "2"));
  EXPECT_EQ(configRows(), Lines{"010100|CÂMARA MUNICIPAL|C|2|2|5001-7|1"});
}

TEST_F(Configure, RefusesWhatDoesNotFitAndSavesNothing) {
  struct Case {
    std::string folder, conta, fornecedor;
    std::string lastLine;
  } cases[] = {
      {(folder / "nada").string() + "/", "", "",
       "[Atenção] Arquivo " + (folder / "nada").string() +
           "/\\Decreto.XML não foi encontrado "
           "no caminho \"" +
           (folder / "nada").string() + "/\"!"},
      {fileSetFolder, "1001-0", "",
       "[Incorpora] A conta 1001-0 não é uma conta corrente aberta da entidade 2!"},
      {fileSetFolder, "", "77", "[Incorpora] O fornecedor 77 não foi encontrado!"},
      {fileSetFolder, "", "x", "[Incorpora] \"x\" não é um valor válido para CODIF!"},
  };
  // Every case must return false, end on its own message and leave CONFIG empty, so a refusal by
  // the folder, account, supplier or number check writes nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lastLine);
    EXPECT_FALSE(configure(c.folder, c.conta, c.fornecedor));
    EXPECT_EQ(ui.lines().back(), c.lastLine);
    EXPECT_EQ(configRows(), Lines{});
  }
}

}  // namespace
}  // namespace incorpora::testing
