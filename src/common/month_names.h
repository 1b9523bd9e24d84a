#pragma once

#include <array>
#include <string>

namespace incorpora {

// Index 0 is January.
inline const std::array<std::string, 12> MonthNames = {
    "Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
    "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};

}  // namespace incorpora
