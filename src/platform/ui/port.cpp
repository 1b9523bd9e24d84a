/*
 * Builds inputBox on inputQuery: a cancelled query yields the default, so cancelling and accepting
 * it look alike.
 */
#include "platform/ui/port.h"

namespace incorpora::ui {

std::string Port::inputBox(const std::string& caption, const std::string& prompt,
                           const std::string& defaultValue) {
  return inputQuery(caption, prompt, defaultValue).value_or(defaultValue);
}

}  // namespace incorpora::ui
