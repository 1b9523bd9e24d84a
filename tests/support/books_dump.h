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
// What a run for one company must leave as it was: the rows of every other company (the city
// hall's own among them) and the rows of no company (decrees, journal accounts, revenue codes,
// units), to which the run may add its own.
BooksDump dumpBooksExceptCompany(db::Connection& cityHall, std::int64_t company);
// The lines where two such dumps differ, rows added to the tables of no company left out: empty
// when the run left the others' books as they were.
std::string othersDifferences(const BooksDump& before, BooksDump after);

// The tables and lines where two dumps differ, for a failure message.
std::string dumpDifferences(const BooksDump& expected, const BooksDump& actual);

}  // namespace incorpora::testing
