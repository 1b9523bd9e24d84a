#pragma once

#include <string>

namespace incorpora::app {
class TDM;
}

namespace incorpora::incorporation {

// Lifts the entity's lock date for the writes in its scope and puts it back on every way out:
// restore() at the end of the work (its failure is reported), the destructor otherwise.
class EntityLockGuard {
 public:
  EntityLockGuard(app::TDM& dm, std::string empresa);
  ~EntityLockGuard();
  EntityLockGuard(const EntityLockGuard&) = delete;
  EntityLockGuard& operator=(const EntityLockGuard&) = delete;

  void restore();

 private:
  app::TDM& dm_;
  std::string empresa_;
  std::string saved_;
  bool restored_ = false;
};

}  // namespace incorpora::incorporation
