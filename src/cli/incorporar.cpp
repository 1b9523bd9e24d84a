#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include "cli/numeric_option.h"
#include "cli/options.h"
#include "cli/report_files.h"
#include "cli/run_progress.h"
#include "cli/session.h"
#include "common/text_helpers.h"
#include "common/version.h"
#include "incorporation/run/booked_stages.h"
#include "incorporation/run/incorporation_run.h"
#include "interchange/file_set.h"
#include "interchange/file_set_folder.h"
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
void connectSettings(incorporation::IncorporationObserver& view, Session& session,
                     const std::string& folder, int month) {
  view.openSettings = [&session, folder, month](bool insertMode) {
    settings::TFRMCONFIG cfg(session.dm(), session.ui(),
                             {[folder] { return folder; },
                              [&session, folder, month] {
                                return incorporation::FileSetPresent(session.dm(), session.ui(),
                                                                     folder, month);
                              }},
                             insertMode ? 1 : 0);
    session.ui().drive<settings::TFRMCONFIG>([](settings::TFRMCONFIG&) {
      std::cout << "Configure a unidade com: incorpora-cli configurar --pasta PASTA\n";
    });
    session.ui().showModal(cfg);
  };
}

// The verification screen at the end of a run prints its verdict and the rows that differ: the
// run's own judgement of the books it wrote. `differing` stays -1 when nothing was compared.
void connectVerification(incorporation::IncorporationObserver& view, Session& session,
                         verification::TFrmChekInc& check, int& differing) {
  view.openVerification = [&session, &check, &differing](const std::string& folder, int month,
                                                         incorporation::FileSetPtr files) {
    check.Prepare(folder, month, std::stoi(session.dm().ClientText("MEXER")), std::move(files));
    session.ui().drive<verification::TFrmChekInc>([&differing](verification::TFrmChekInc& shown) {
      if (shown.RightOpen()) {
        const verification::Comparison& comparison = shown.Result;
        for (const auto& row : comparison.rows)
          if (!row.byDesign && !row.agrees()) std::cout << verification::RowText(row) << "\n";
        differing = comparison.differing();
        std::cout << verification::VerdictText(comparison) << "\n";
      }
      shown.ModalResult = ui::Answer::Ok;
    });
    session.ui().showModal(check);
  };
}

// The bars a run drives, as the window's are labelled.
struct Bars {
  incorporation::ProgressBar BAR3, Bar1, BAR2, BAR4, BAR5;
  std::string status;
};

// On a terminal, each row the run repaints shows its bars and status on the progress line.
void connectProgress(incorporation::IncorporationObserver& view, Session& session, Bars& bars) {
  view.status = [&bars](const std::string& text) { bars.status = text; };
  if (!session.progress().enabled()) return;
  view.repaint = [&session, &bars, run = std::make_shared<RunProgress>()] {
    const incorporation::ProgressBar* states[] = {&bars.BAR3, &bars.Bar1, &bars.BAR2, &bars.BAR4,
                                                  &bars.BAR5};
    std::vector<BarState> shown;
    for (std::size_t i = 0; i < std::size(states); ++i)
      shown.push_back({incorporation::kBarLabels[i], states[i]->Position, states[i]->Max});
    session.progress().show(run->text(shown, bars.status));
  };
}

// The month asked for must be in the file set; without one the run's own check tells what is
// missing. Nothing when it is not there.
std::optional<int> monthOfFileSet(const interchange::FileSet& files, int month) {
  int last = files.lastMonth();
  if (month == 0 || last == 0) return month;
  if (month > last) return std::nullopt;
  return month;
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
    auto files =
        interchange::FileSet::read(interchange::FileSetFolder(session.dm().app(), a.folder));
    incorporation::IncorporationRequest request{
        .folder = a.folder, .month = a.month, .journalOnly = a.journalOnly, .files = files};
    dataset::Dataset version;
    if (files->has(interchange::kVersionFile)) files->load(version, interchange::kVersionFile);
    // The window asks once a file INCORPA.XML is chosen; No empties its field, and there is
    // nothing left to run: the command says why and stops.
    if (files->present(interchange::kSummaryFile) &&
        !incorporation::FileSetVersionAccepted(session.ui(), version, Trim(ExeVersionText()))) {
      std::cout << "A pasta foi deixada de lado porque a versão dos arquivos não foi aceita: "
                   "nada será incorporado.\n";
      return 1;
    }
    auto month = monthOfFileSet(*files, a.month);
    if (!month) {
      std::cerr << "erro: o arquivo da pasta não tem o mês " << a.month << "\n";
      return 2;
    }
    if (a.journalOnly) incorporation::WarnJournalOnly(session.ui());

    incorporation::IncorporationRun run(session.dm(), session.ui());
    run.Stages = std::make_shared<incorporation::BookedStages>(session.dm(), session.ui());
    verification::TFrmChekInc check(session.dm(), session.ui());
    Bars bars;
    incorporation::IncorporationObserver view{
        .bars = {bars.BAR3, bars.Bar1, bars.BAR2, bars.BAR4, bars.BAR5}};
    int differing = -1;
    connectSettings(view, session, request.folder, a.month);
    connectVerification(view, session, check, differing);
    connectProgress(view, session, bars);
    incorporation::IncorporationOutcome outcome = run.run(request, view);
    // A run that finished over books that disagree with the files has not incorporated them.
    if (outcome.finished && differing > 0)
      std::cout << "[Atenção] A incorporação terminou, mas " << differing
                << " grupos dos livros diferem dos arquivos.\n";
    return outcome.finished && differing <= 0 ? 0 : 1;
  });
  writeReports(session.ui().reports(), reportsFolder(options, a.reports));
  return status;
}

}  // namespace incorpora::cli
