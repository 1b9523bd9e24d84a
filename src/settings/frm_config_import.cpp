/*
 * Fills a new or edited CONFIG row from a file set. btnimportaClick adds a trailing separator to
 * the folder, checks that the folder answers, that the set is present and that it passes the run's
 * checks. importUnit then reads the unit from INCORPA.XML and, once the person agrees, writes it.
 * fillFromCityHall then derives administration, company and account from the city hall's
 * allocations of that unit. Each refusal returns before any column is written.
 */
#include <cctype>
#include <filesystem>

#include "app/application.h"
#include "app/drive.h"
#include "app/tdm.h"
#include "common/text_helpers.h"
#include "interchange/file_set_checks.h"
#include "interchange/file_set_entity.h"
#include "interchange/file_set_reader.h"
#include "platform/os/paths.h"
#include "settings/file_set_unit.h"
#include "settings/frm_config.h"

namespace incorpora::settings {

// A drive-letter folder asks its drive; any other folder answers when it exists.
bool TFRMCONFIG::folderAnswers(const std::string& folder) {
  // e.g. "E:/incorp/" asks drive E, while "incorp/" is checked as a directory.
  bool drive =
      folder.size() >= 2 && std::isalpha(static_cast<unsigned char>(folder[0])) && folder[1] == ':';
  if (drive) return DriveReady(dm_.app(), folder[0]);
  std::error_code ec;
  return !folder.empty() && std::filesystem::is_directory(os::nativePath(folder), ec);
}

void TFRMCONFIG::btnimportaClick() {
  std::string folder = folder_.text();
  // A folder typed by hand may lack the separator the file's name goes after.
  if (!folder.empty() && !os::endsWithSeparator(folder)) folder += '/';
  // A folder that does not answer only warns; Yes goes on to the presence check, which shows its
  // own box.
  if (!folderAnswers(folder) &&
      ui_.showMessage(message("Informe na tela inicial a pasta contendo os arquivos de "
                              "incorporação gerados na entidade!",
                              "Continuar?", ui::Icon::None, ui::Buttons::YesNo)) == ui::Answer::No)
    return;
  if (!folder_.present()) return;
  if (!fileSetSound(folder)) return;
  // The drive letter is resolved before INCORPA.XML is appended to the folder.
  if (!importUnit(ResolveDrivePath(dm_.app(), folder) + "INCORPA.XML")) return;
  // An account made only of spaces counts as missing.
  if (!Trim(FieldText("CONTA")).empty()) {
    ui_.showMessage(message("Importação efetuada com sucesso!", "Atenção"));
    return;
  }
  ui_.showMessage(message(
      "Número da Conta Bancaria na Prefeitura para incorporação não foi preenchido!", "Atenção"));
  if (PAGINA == "CADASTRO") ActiveControl = "dbconta";
}

bool TFRMCONFIG::fileSetSound(const std::string& folder) {
  auto files = interchange::FileSet::read(interchange::FileSetFolder(dm_.app(), folder));
  // The expected fiscal year is the client's MEXER and the month is the set's last one, so the
  // checks run against the newest month the files hold.
  interchange::FileSetExpectation expected{.fiscalYear = std::stoi(dm_.ClientText("MEXER")),
                                           .month = files->lastMonth()};
  interchange::ExpectEntity(dm_.Conexao.db(), *files, expected);
  auto faults = interchange::CheckFileSet(*files, expected);
  if (faults.empty()) return true;
  ui_.showMessage(
      message(interchange::RefusalText(folder, faults), "Importação cancelada!", ui::Icon::Error));
  return false;
}

bool TFRMCONFIG::importUnit(const std::string& incorpa) {
  std::filesystem::path file = os::nativePath(incorpa);
  // The file name is matched ignoring case; the name as given is kept when nothing matches.
  if (auto found = os::findIgnoringCase(file.parent_path(), file.filename().string()))
    file = *found;
  std::optional<FileSetUnit> unit = ReadFileSetUnit(file);
  // A set with no unit code changes nothing and still counts as success.
  if (!unit) return true;
  bool inserting = QLocal.state() == dataset::DatasetState::Insert;
  // An edited row that already holds the file's unit needs no question.
  if (!inserting && unit->codlo == FieldText("CODLO")) return true;
  std::string text = inserting
                         ? "A entidade " + unit->codlo + " - " + unit->name +
                               " foi encontrada nos arquivos! Deseja Continuar?"
                         : "As configurações de incorporação da entidade " + FieldText("CODLO") +
                               "-" + FieldText("NOMECODLO") + " será substituida pela entidade " +
                               unit->codlo + " - " + unit->name + " encontrada nos arquivos!";
  if (ui_.showMessage(message(text, "Deseja Continuar?", ui::Icon::None, ui::Buttons::YesNo)) ==
      ui::Answer::No)
    return false;
  // Unit code and name come straight from the file; the remaining columns come from the city hall.
  setValue("CODLO", unit->codlo);
  setValue("NOMECODLO", unit->name);
  fillFromCityHall(unit->codlo);
  return true;
}

// The entity's company and current account as the city hall's allocations of the unit give
// them.
void TFRMCONFIG::fillFromCityHall(const std::string& codlo) {
  auto company = dm_.qrAtualiza.OpenOne(
      "select tabempresa.empresa,tabempresa.tipo from desdis inner join tabempresa on "
      "tabempresa.empresa=desdis.empresa where desdis.codlo=? order by desdis.ficha",
      {codlo});
  if (!company) return;
  // e.g. TIPO "2" gives ADM "C", and any other TIPO gives "E".
  setValue("ADM", (*company)["TIPO"].asText() == "2" ? "C" : "E");
  setValue("EMPRESA", (*company)["EMPRESA"]);
  // With no company, the account is left as it was.
  if ((*company)["EMPRESA"].isNull()) return;
  std::string before = FieldText("CONTA");
  auto account = dm_.qrAtualiza.OpenOne(
      "select CONTA,BALCO from descon where empresa=? order by conta", {(*company)["EMPRESA"]});
  // The company's lowest account number is taken; when there is none, CONTA is cleared.
  setValue("CONTA", account ? (*account)["CONTA"] : db::Value());
  // A detail code belongs to its account.
  if (FieldText("CONTA") != before) setValue("CONTAD", db::Value());
}

}  // namespace incorpora::settings
