#pragma once

#include <string>

namespace incorpora::interchange {

// The files of one month's file set, named in capitals as the generator writes them.
inline constexpr const char* kDecreeFile = "DECRETO.XML";
inline constexpr const char* kAccountsFile = "PLANO.XML";
inline constexpr const char* kSummaryFile = "INCORPA.XML";
inline constexpr const char* kAmendmentsFile = "INCORPAD.XML";
inline constexpr const char* kCarriedOverFile = "INCORPAE.XML";
inline constexpr const char* kVersionFile = "INCORPVER.XML";
// Written beside the set by this module's generator; readers of the files above ignore it.
inline constexpr const char* kControlFile = "INCORPCONTROLE.TXT";

// "INCORPA_DIARIO_" + the two-digit month + ".XML"
std::string journalFile(int month);

inline constexpr const char* kModuleName = "VELU 8 - INCORPORACAO";

}  // namespace incorpora::interchange
