/*
 * Runs the desincorporar command. The folder and month are parsed, and a Session is started on the
 * city hall's installation. A DeincorporationRequest is built for `incorporation::Desincorporar`.
 * A Done result gives exit status 0, any other result gives 1, and a parse failure gives 2.
 */
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "app/tdm.h"
#include "cli/month_folder_args.h"
#include "cli/options.h"
#include "cli/session.h"
#include "common/month_names.h"
#include "incorporation/revenue/credit_orders.h"
#include "incorporation/undo/deincorporation.h"
#include "interchange/file_set.h"
#include "interchange/file_set_folder.h"

namespace incorpora::cli {
namespace {

constexpr const char* kUsage =
    "uso: incorpora-cli --home PREFEITURA [--sim|--nao|--respostas ARQUIVO] desincorporar "
    "--pasta PASTA --mes M\n";

}  // namespace

// desincorporar --pasta FOLDER --mes M: undoes the month of the file set's entity at the city
// hall (--home); exit status 0 when every row was undone.
int runDesincorporar(const GlobalOptions& options, const Args& args) {
  auto arguments = parseOrUsage([&] { return parseMonthFolder(args); }, kUsage);
  if (!arguments) return 2;
  MonthFolder& parsed = *arguments;
  Session session(options);
  return session.RunStarted([&] {
    // The request keeps a pointer to this local value, which lives until the lambda returns, after
    // Desincorporar has finished.
    int cancelTag = 0;
    // The month indexes MonthNames from zero, so month 1 gives MonthNames[0]. The year is the
    // client's MEXER text, and `std::stoi` throws when that text is not numeric.
    incorporation::DeincorporationRequest request{
        .folder = parsed.folder,
        .month = parsed.month,
        .monthName = MonthNames[parsed.month - 1],
        .year = std::stoi(session.dm().ClientText("MEXER")),
        .present =
            [&] {
              // A fresh FileSetFolder is made on each call, so the summary file's presence is
              // checked again every time the request asks.
              return interchange::FileSetFolder(session.dm().app(), parsed.folder)
                  .exists(interchange::kSummaryFile);
            },
        .ORDENS_CREDITO = incorporation::CreditOrderReconciliation(session.dm(), session.ui()),
        .BtnCancelarTag = &cancelTag};
    auto result = incorporation::Desincorporar(session.dm(), session.ui(), request);
    return result == incorporation::DeincorporationResult::Done ? 0 : 1;
  });
}

}  // namespace incorpora::cli
