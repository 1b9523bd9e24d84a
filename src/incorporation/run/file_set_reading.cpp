/*
 * Form handlers that read the chosen interchange folder. ComboBox1 holds the folder text, and
 * combomes lists the months up to the last one in the summary file. Choosing a file keeps its
 * folder and checks the version file against princAtual, clearing the folder when the person
 * declines to go on. FileSetPresent checks that the folder is ready, that four fixed files exist,
 * and that there is one journal file per month up to the chosen month. ChosenMonth turns the month
 * combo into a number, with 0 meaning none.
 */
#include <algorithm>
#include <exception>
#include <memory>

#include "app/application.h"
#include "app/tdm.h"
#include "common/month_names.h"
#include "common/text_helpers.h"
#include "incorporation/run/frm_incorpora.h"
#include "interchange/file_set.h"

namespace incorpora::incorporation {
namespace {

std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// The folder part of a chosen file, ending with its separator.
std::string folderOf(const std::string& file) {
  std::size_t cut = file.find_last_of("\\/");
  // A name with no separator gives "\\".
  if (cut == std::string::npos) return "\\";
  // Example: "C:\\dados\\Incorpa.xml" gives "C:\\dados\\", keeping the separator.
  return file.substr(0, cut + 1);
}

}  // namespace

interchange::FileSetFolder TFRMINCORPORA::Folder() const {
  return interchange::FileSetFolder(dm_.app(), ComboBox1);
}

void TFRMINCORPORA::ComboBox1ButtonClick() {
  auto chosen = ui_.chooseFile({"", interchange::kSummaryFile, "*.xml", ComboBox1});
  if (!chosen) return;
  ComboBox1 = folderOf(*chosen);
  CheckFileSetVersion();
}

void TFRMINCORPORA::CheckFileSetVersion() {
  interchange::FileSetFolder folder = Folder();
  dataset::Dataset version;
  // A missing version file leaves the dataset empty, which FileSetVersionAccepted treats as
  // version "0".
  if (folder.exists(interchange::kVersionFile)) folder.load(version, interchange::kVersionFile);
  if (!FileSetVersionAccepted(ui_, version, princAtual)) ComboBox1.clear();
}

void TFRMINCORPORA::combomesEnter() {
  interchange::FileSetFolder folder = Folder();
  if (!folder.exists(interchange::kSummaryFile)) return;
  dataset::Dataset summary;
  // Loaded sorted by MES, so the last row holds the highest month.
  folder.load(summary, interchange::kSummaryFile, {}, "MES");
  summary.last();
  SelectedMonth = summary.isEmpty() ? 0 : static_cast<int>(summary.value("MES").asInt());
  std::string picked = combomes.Text();
  // Example: a last month of 5 lists the first five names. Values outside 0 to 12 are clamped, so
  // 15 lists twelve names.
  combomes.Items.assign(MonthNames.begin(), MonthNames.begin() + std::clamp(SelectedMonth, 0, 12));
  // The person's month stays picked while the file set still has it.
  auto kept = std::find(combomes.Items.begin(), combomes.Items.end(), picked);
  combomes.ItemIndex =
      kept == combomes.Items.end() ? -1 : static_cast<int>(kept - combomes.Items.begin());
  combomes.Enabled = true;
}

// -1 means nothing is picked.
int TFRMINCORPORA::ChosenMonth() {
  if (combomes.ItemIndex < 0) return 0;
  // Example: ItemIndex 2 gives month 3.
  if (!combomes.Text().empty()) return combomes.ItemIndex + 1;
  // The empty item: the file's last month, the one month every step of the run then uses.
  dataset::Dataset summary;
  Folder().load(summary, interchange::kSummaryFile, {}, "MES", true);
  return summary.isEmpty() ? 0 : static_cast<int>(summary.value("MES").asInt());
}

bool TFRMINCORPORA::PEGADODISQUETE() {
  // The client dataset is opened only to read MEXER as the fiscal year, and is closed right after.
  FiscalYear = dm_.OpenCdscliente().value("MEXER").asText();
  dm_.cdscliente.close();
  // ChosenMonth sets how many monthly journal files must exist.
  return FileSetPresent(dm_, ui_, ComboBox1, ChosenMonth());
}

void TFRMINCORPORA::BitBtn1Click() {
  if (!PEGADODISQUETE()) return;
  int month = ChosenMonth();
  // 0 comes from no pick, or from a summary file that has no rows.
  if (month == 0) {
    ui_.showMessage(appBox("Informe o mês!", "Atenção", ui::Icon::Warning));
    return;
  }
  ShowVerificationScreen(ComboBox1, month, nullptr);
}

bool FileSetPresent(app::TDM& dm, ui::Port& ui, const std::string& folderText, int months) {
  interchange::FileSetFolder folder(dm.app(), folderText);
  auto shown = [&](const std::string& text) {
    ui.showMessage(formBox(text, "Atenção", ui::Icon::Error));
    return false;
  };
  if (!folder.ready()) {
    // Example: "D:\\dados" is reported as "D". Text shorter than 2 characters is shown whole.
    bool drive = folderText.size() >= 2 && folderText[1] == ':';
    return shown("Arquivo não foi encontrado no caminho \"" +
                 (drive ? folderText.substr(0, 1) : folderText) + "\"!");
  }
  // The first name is the file checked; the second is how it is shown after folderText in the
  // message.
  const std::pair<const char*, const char*> files[] = {{"Decreto.xml", "\\Decreto.XML"},
                                                       {"Incorpa.xml", "\\Incorpa.xml"},
                                                       {"Incorpad.xml", "\\Incorpad.xml"},
                                                       {"Incorpae.xml", "\\Incorpae.xml"}};
  auto absent = [&](const std::string& name) {
    return shown("Arquivo " + folderText + name + " não foi encontrado no caminho \"" + folderText +
                 "\"!");
  };
  for (const auto& [name, display] : files)
    if (!folder.exists(name)) return absent(display);
  // Example: months 3 needs Incorpa_diario_01 to _03. A value of 0 or less checks no journal file.
  for (int m = 1; m <= months; ++m) {
    std::string name = "Incorpa_diario_" + twoDigits(m) + ".xml";
    if (!folder.exists(name)) return absent("\\" + name);
  }
  return true;
}

bool FileSetVersionAccepted(ui::Port& ui, dataset::Dataset& version, const std::string& running) {
  std::string fileVersion = "0";
  if (!version.isEmpty() && version.locate("MODULO", {interchange::kModuleName})) {
    std::string text = version.value("VERSAO").asText();
    // Only the file's text is trimmed here; running is compared as given, and FormShow stores
    // princAtual already trimmed.
    if (Trim(text) == running) return true;
    fileVersion = text;
  }
  ui::Message question = formBox(
      "Conflito de versão entre o arquivo gerado para incorporação e a versão atual do "
      "sistema.\r\rO arquivo gerado para incorporação foi gerado através de uma versão mais "
      "antiga do VELU. Pois novas informações, necessárias para incorporação, podem não serem "
      "encontradas no arquivo.\r\rVersão na entidade: " +
          Trim(fileVersion) + "\rVersão atual: " + Trim(running) +
          "\r\rSOLUÇÃO: É necessário que o módulo principal seja atualizado na entidade antes de "
          "gerar o arquivo de incorporação!\r\rDeseja tentar prosseguir com a incorporação mesmo "
          "assim?",
      "Atenção", ui::Icon::Question, ui::Buttons::YesNo);
  // No is the default, so only an explicit Yes lets the person go on.
  question.defaultButton = ui::Answer::No;
  question.owner = ui::Owner::none();
  return ui.showMessage(question) == ui::Answer::Yes;
}

}  // namespace incorpora::incorporation
