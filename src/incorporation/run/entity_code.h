#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace incorpora::incorporation {

// The company an entity is booked into (CONFIG.EMPRESA, TABEMPRESA.EMPRESA), taken as a number
// once, where the run reads the entity's settings. Unknown until then: its text is empty and its
// number throws.
class EntityCode {
 public:
  EntityCode() = default;
  explicit EntityCode(std::int64_t number) : number_(number) {}

  bool known() const { return number_.has_value(); }
  std::int64_t number() const { return number_.value(); }
  // As the boxes and the form show it.
  std::string text() const { return known() ? std::to_string(*number_) : std::string(); }

 private:
  std::optional<std::int64_t> number_;
};

}  // namespace incorpora::incorporation
