/*
 * Reads and switches the TU_VIEWLIQ trigger through the second attachment. TriggerOff switches it
 * off for a scope, and its destructor switches it back on unless release already did.
 */
#include "incorporation/undo/viewliq_trigger.h"

namespace incorpora::incorporation {

ViewliqTrigger::ViewliqTrigger(db::Connection& main, const std::string& libraryName,
                               const db::ConnectParams& params)
    : main_(main), ddl_(libraryName, params) {}

bool ViewliqTrigger::active() {
  std::optional<db::Row> row = ddl_.queryOne(
      "SELECT RDB$TRIGGER_INACTIVE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME='TU_VIEWLIQ'");
  // A missing trigger row or a null flag counts as active; only a nonzero RDB$TRIGGER_INACTIVE
  // reads as inactive.
  return !row || (*row)[0].isNull() || (*row)[0].asInt() == 0;
}

void ViewliqTrigger::setActive(bool on) {
  ddl_.execute(on ? "ALTER TRIGGER TU_VIEWLIQ ACTIVE" : "ALTER TRIGGER TU_VIEWLIQ INACTIVE");
  main_.dropCachedStatements();
}

TriggerOff::~TriggerOff() {
  if (released_) return;
  try {
    trigger_.setActive(true);
  } catch (...) {
    // Already leaving on an error; the next undo finds the trigger inactive and switches it on.
  }
}

void TriggerOff::release() {
  // The flag is set before the switch, so the destructor never tries again, even when this switch
  // throws.
  released_ = true;
  trigger_.setActive(true);
}

}  // namespace incorpora::incorporation
