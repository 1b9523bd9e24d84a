/*
 * Loads the verification form for one folder and month and prints its comparison, listing the
 * expected differences apart. It then warns when the month's last run did not finish. The exit
 * status is 1 for a real difference or an unfinished month, and 2 for bad arguments.
 */
#include <iostream>
#include <stdexcept>

#include "cli/month_folder_args.h"
#include "cli/options.h"
#include "cli/session.h"
#include "common/month_marks.h"
#include "common/month_names.h"
#include "platform/text/number_format.h"
#include "verification/books_checks.h"
#include "verification/comparison.h"
#include "verification/frm_chek_inc.h"

namespace incorpora::cli {
namespace {

constexpr const char* kUsage =
    "uso: incorpora-cli --home PREFEITURA verificar --pasta PASTA --mes M\n";

void PrintRow(const verification::ComparedRow& row) {
  std::cout << verification::RowText(row) << "\n";
}

int PrintComparison(const verification::Comparison& comparison) {
  std::cout << "Comparação do arquivo com a prefeitura\n";
  int expected = 0;
  for (const auto& row : comparison.rows) {
    // Rows marked byDesign are counted and held back for the second list; only the others print
    // here.
    if (row.byDesign)
      ++expected;
    else
      PrintRow(row);
  }
  std::cout << "Diferenças previstas (dotações que a incorporação não lança ou digitadas na "
               "prefeitura, contas 3237, códigos 1723; não contam):\n";
  for (const auto& row : comparison.rows)
    if (row.byDesign) PrintRow(row);
  int differing = comparison.differing();
  // The compared count leaves out the expected rows: 10 rows with 3 byDesign print "7 grupos
  // comparados" and "3 previstos".
  std::cout << comparison.rows.size() - expected << " grupos comparados, " << differing
            << " com diferença, " << expected << " previstos à parte\n"
            << verification::VerdictText(comparison) << "\n";
  // The status follows differing() alone.
  return differing == 0 ? 0 : 1;
}

}  // namespace

// verificar --pasta FOLDER --mes M: the verification screen's comparison, as a table; exit
// status 1 when a row that must agree differs.
int runVerificar(const GlobalOptions& options, const Args& args) {
  auto arguments = parseOrUsage([&] { return parseMonthFolder(args); }, kUsage);
  if (!arguments) return 2;
  MonthFolder& request = *arguments;
  Session session(options);
  return session.RunStarted([&] {
    verification::TFrmChekInc form(session.dm(), session.ui());
    // The third argument is the client's MEXER text read as a number. std::stoi throws on
    // non-numeric text, and Run turns that into exit 1.
    form.Prepare(request.folder, request.month, std::stoi(session.dm().ClientText("MEXER")));
    // A failed load ends with 1 before any comparison is printed.
    if (!form.Load()) return 1;
    int status = PrintComparison(form.Result);
    // A run of the month that changed the books and stopped: they are incomplete until one ends.
    auto marks = MonthMarks(session.dm().Conexao.db(), *form.Empresa());
    auto mark = marks.find(form.Month());
    // With no mark for the month, or any state other than Unfinished, the comparison's status
    // stands.
    if (mark == marks.end() || mark->second != MonthState::Unfinished) return status;
    // MonthNames is indexed from zero, so month 1 reads entry 0.
    std::cout << "[Atenção] A incorporação do mês de \"" << MonthNames[form.Month() - 1]
              << "\" não terminou: os livros da entidade estão incompletos até que o mês seja "
                 "incorporado novamente.\n";
    return 1;
  });
}

}  // namespace incorpora::cli
