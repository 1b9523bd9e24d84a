#pragma once

#include <filesystem>

#include "platform/db/connection.h"
#include "platform/report/document.h"
#include "platform/text/date.h"

namespace incorpora::generator {

// The problems report: the entity's name and the whole problems file.
report::Document problemsReport(db::Connection& db, const std::filesystem::path& problemsFile);

// The delivery receipt that goes with the files of the reference month to the city hall.
report::Document deliveryReceipt(db::Connection& db, int month, const text::Date& today);

// "13 de dezembro de 2026"
std::string longDate(const text::Date& date);

}  // namespace incorpora::generator
