#include "common/version.h"

namespace incorpora {

std::string ExeVersionText() { return INCORPORA_VERSION; }

}  // namespace incorpora
