#pragma once

#include <ostream>

#include "platform/ui/message.h"

namespace incorpora::ui {

// Readable failures: a box prints as its transcript line with its icon, buttons and owner.
inline void PrintTo(const Message& m, std::ostream* out) {
  *out << transcriptLine(m) << " {icon " << static_cast<int>(m.icon) << ", buttons "
       << static_cast<int>(m.buttons) << ", default " << static_cast<int>(m.defaultButton)
       << ", owner " << static_cast<int>(m.owner.kind) << " " << m.owner.form << "}";
}

}  // namespace incorpora::ui
