#pragma once

#include <string_view>

namespace incorpora::scenario {

// The scripts of schema/, compiled in.
std::string_view yearlyScript();          // a yearly accounting database
std::string_view module_objectsScript();  // what the incorporation module adds to it
std::string_view chartScript();           // the chart-of-accounts database

}  // namespace incorpora::scenario
