#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/db/connection.h"

namespace incorpora::testing {

// Every row of a city hall's books, table by table, as sorted text lines: two databases whose
// dumps are equal hold the same books. Keys the database generates (commitment, order,
// credit-order and decree numbers, entry sequences) differ between runs that book the same
// things, so a generated key is written as a description of the row it names, and a number
// nothing refers to is left out.
using BooksDump = std::map<std::string, std::vector<std::string>>;

BooksDump dumpBooks(db::Connection& cityHall);
// The rows of every company but one: what a run for that company must leave as it was.
BooksDump dumpBooksExceptCompany(db::Connection& cityHall, std::int64_t company);

// The tables and lines where two dumps differ, for a failure message.
std::string dumpDifferences(const BooksDump& expected, const BooksDump& actual);

}  // namespace incorpora::testing
