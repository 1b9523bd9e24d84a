#include "platform/db/error.h"

#include <algorithm>

namespace incorpora::db {

bool Error::hasCode(std::intptr_t code) const {
  return std::find(gdsCodes_.begin(), gdsCodes_.end(), code) != gdsCodes_.end();
}

}  // namespace incorpora::db
