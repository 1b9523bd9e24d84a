#include <iostream>
#include <memory>
#include <vector>

#include "cli/numeric_option.h"
#include "cli/options.h"
#include "cli/report_files.h"
#include "cli/run_progress.h"
#include "cli/session.h"
#include "incorporation/booked_stages.h"
#include "incorporation/frm_incorpora.h"
#include "platform/text/number_format.h"
#include "settings/frm_config.h"
#include "verification/books_checks.h"
#include "verification/comparison.h"
#include "verification/frm_chek_inc.h"

namespace incorpora::cli {
namespace {

struct IncorporarArgs {
  std::string folder;
  int month = 0;  // 0: the file's last month
  bool journalOnly = false;
  std::string reports;  // empty: the installation's folder
};

IncorporarArgs parse(const Args& args) {
  IncorporarArgs a;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--apenas-diario") {
      a.journalOnly = true;
      continue;
    }
    if (i + 1 >= args.size()) throw std::invalid_argument("falta o valor de " + args[i]);
    if (args[i] == "--pasta")
      a.folder = args[++i];
    else if (args[i] == "--mes")
      a.month = monthOption(args[++i]);
    else if (args[i] == "--relatorios")
      a.reports = args[++i];
    else
      throw std::invalid_argument("opção desconhecida: " + args[i]);
  }
  if (a.folder.empty()) throw std::invalid_argument("informe --pasta");
  return a;
}

// The settings screen is not driven here: it closes at once, pointing at "configurar".
void connectSettings(incorporation::TFRMINCORPORA& form, Session& session) {
  form.ShowSettingsScreen = [&form, &session](bool insertMode) {
    settings::TFRMCONFIG cfg(
        session.dm(), session.ui(),
        {[&form] { return form.ComboBox1; }, [&form] { return form.PEGADODISQUETE(); }},
        insertMode ? 1 : 0);
    session.ui().drive<settings::TFRMCONFIG>([](settings::TFRMCONFIG&) {
      std::cout << "Configure a unidade com: incorpora-cli configurar --pasta PASTA\n";
    });
    session.ui().showModal(cfg);
  };
}

// The verification screen at the end of a run prints its verdict and the rows that differ: the
// run's own judgement of the books it wrote. `differing` stays -1 when nothing was compared.
void connectVerification(incorporation::TFRMINCORPORA& form, Session& session,
                         verification::TFrmChekInc& check, int& differing) {
  form.ShowVerificationScreen = [&session, &check, &differing](const std::string& folder, int month,
                                                               auto files) {
    check.Prepare(folder, month, std::stoi(session.dm().ClientText("MEXER")), std::move(files));
    session.ui().drive<verification::TFrmChekInc>(
        [&session, &differing](verification::TFrmChekInc& shown) {
          if (shown.RightOpen()) {
            verification::Comparison comparison = verification::Compare(shown);
            verification::CompareBooks({session.dm().Conexao.db(), shown.Files(), shown.Month(),
                                        shown.Year(), *shown.Empresa()},
                                       comparison);
            for (const auto& row : comparison.rows)
              if (!row.byDesign && !row.agrees())
                std::cout << "  DIFERE | " << row.pair << " | " << row.key << " | " << row.measure
                          << " | arquivo " << text::formatFloat("#,0.00", row.file)
                          << " | prefeitura " << text::formatFloat("#,0.00", row.books) << "\n";
            differing = comparison.differing();
            std::cout << verification::VerdictText(comparison) << "\n";
          }
          shown.ModalResult = ui::Answer::Ok;
        });
    session.ui().showModal(check);
  };
}

// On a terminal, each row the form repaints shows its bars and status on the progress line.
void connectProgress(incorporation::TFRMINCORPORA& form, Session& session) {
  if (!session.progress().enabled()) return;
  form.OnRepaint = [&form, &session, run = std::make_shared<RunProgress>()] {
    std::vector<BarState> bars;
    const incorporation::ProgressBar* states[] = {&form.BAR3, &form.Bar1, &form.BAR2, &form.BAR4,
                                                  &form.BAR5};
    for (std::size_t i = 0; i < std::size(states); ++i)
      bars.push_back({form.BarLabels[i], states[i]->Position, states[i]->Max});
    session.progress().show(run->text(bars, form.Status.Caption));
  };
}

}  // namespace

// incorporar --pasta FOLDER [--mes M] [--apenas-diario] [--relatorios FOLDER]: the
// incorporation of an entity's file set at the city hall's installation, as the form's
// "&Incorporar" does it; without --mes the month is the file's last. Reports shown are written
// as PDF.
int runIncorporar(const GlobalOptions& options, const Args& args) {
  auto arguments =
      parseOrUsage([&] { return parse(args); },
                   "uso: incorpora-cli incorporar --pasta PASTA [--mes M] [--apenas-diario] "
                   "[--relatorios PASTA]\n");
  if (!arguments) return 2;
  IncorporarArgs& a = *arguments;
  Session session(options);
  int status = session.RunStarted([&] {
    incorporation::TFRMINCORPORA form(session.dm(), session.ui());
    verification::TFrmChekInc check(session.dm(), session.ui());
    form.Stages = std::make_shared<incorporation::BookedStages>(session.dm(), session.ui());
    connectSettings(form, session);
    int differing = -1;
    connectVerification(form, session, check, differing);
    connectProgress(form, session);
    form.FormShow();
    form.ComboBox1 = a.folder;
    form.CheckFileSetVersion();
    form.combomes.ItemIndex = 0;
    if (a.month > 0) {
      form.combomesEnter();
      bool listed = a.month <= static_cast<int>(form.combomes.Items.size()) &&
                    !form.combomes.Items[a.month - 1].empty();
      // Without a file set the run's own check tells what is missing.
      if (!listed && form.SelectedMonth > 0) {
        std::cerr << "erro: o arquivo da pasta não tem o mês " << a.month << "\n";
        return 2;
      }
      form.combomes.ItemIndex = listed ? a.month - 1 : 0;
    }
    if (a.journalOnly) {
      form.chdiario.Checked = true;
      form.chdiarioClick();
    }
    form.btngerarClick();
    // A run that finished over books that disagree with the files has not incorporated them.
    if (form.Incorporated && differing > 0)
      std::cout << "[Atenção] A incorporação terminou, mas " << differing
                << " grupos dos livros diferem dos arquivos.\n";
    return form.Incorporated && differing <= 0 ? 0 : 1;
  });
  writeReports(session.ui().reports(), reportsFolder(options, a.reports));
  return status;
}

}  // namespace incorpora::cli
