#pragma once

#include <string>

#include "platform/db/connection.h"

namespace incorpora::incorporation {

// The link group and code new extra-budget rows and carried-over commitments get.
struct LinkGroup {
  std::string VINGRUPO, VINCODIGO;
};

// By the client's state EST: "110"/"000" in SP, the usual "000" or "100" groups in MS, PI and
// RR, "001"/"001" elsewhere, falling back to the first link in the register; empty when the
// register has none.
LinkGroup defaultLinkGroup(db::Connection& conn, const std::string& EST);

// Source group "01" when it exists, else the register's first; empty when there is none.
std::string defaultSourceGroup(db::Connection& conn);

}  // namespace incorpora::incorporation
