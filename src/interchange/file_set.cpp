/*
 * Formats a month's journal file name: month 3 gives INCORPA_DIARIO_03.XML.
 */
#include "interchange/file_set.h"

#include <cstdio>

namespace incorpora::interchange {

std::string journalFile(int month) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "INCORPA_DIARIO_%02d.XML", month);
  return buf;
}

}  // namespace incorpora::interchange
