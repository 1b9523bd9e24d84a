/*
 * Reads the flag and value pairs of the month commands into a MonthFolder and rejects an odd
 * count, an unknown flag or a missing value. A repeated flag keeps its last value.
 */
#include "cli/month_folder_args.h"

#include <stdexcept>

#include "cli/numeric_option.h"
#include "platform/os/paths.h"

namespace incorpora::cli {

MonthFolder parseMonthFolder(const Args& args) {
  MonthFolder request;
  // An odd count means the last flag has no value. Checking this first keeps args[i + 1] in range
  // below.
  if (args.size() % 2 != 0) throw std::invalid_argument("falta o valor de " + args.back());
  for (std::size_t i = 0; i < args.size(); i += 2) {
    if (args[i] == "--pasta") {
      request.folder = args[i + 1];
    } else if (args[i] == "--mes") {
      request.month = monthOption(args[i + 1]);
    } else {
      throw std::invalid_argument("opção desconhecida: " + args[i]);
    }
  }
  if (request.folder.empty()) throw std::invalid_argument("informe --pasta");
  if (request.month == 0) throw std::invalid_argument("informe --mes");
  // A folder given as "dados" becomes "dados/".
  if (!os::endsWithSeparator(request.folder)) request.folder += '/';
  return request;
}

}  // namespace incorpora::cli
