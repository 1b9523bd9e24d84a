#pragma once

#include <memory>

#include "platform/db/connection.h"

namespace incorpora::incorporation {

// Switches TU_VIEWLIQ from a second attachment, each switch committed at once (a trigger
// altered inside the main transaction would only change at its commit), and drops the main
// connection's prepared statements, which may keep the old trigger state.
class ViewliqTrigger {
 public:
  ViewliqTrigger(db::Connection& main, const std::string& libraryName,
                 const db::ConnectParams& params);
  bool active();
  void setActive(bool on);

 private:
  db::Connection& main_;
  db::Connection ddl_;
};

// Switches the trigger off for a scope and on again however the scope ends.
class TriggerOff {
 public:
  explicit TriggerOff(ViewliqTrigger& trigger) : trigger_(trigger) { trigger_.setActive(false); }
  ~TriggerOff();
  TriggerOff(const TriggerOff&) = delete;
  TriggerOff& operator=(const TriggerOff&) = delete;
  // Switches it on now, letting a failure out.
  void release();

 private:
  ViewliqTrigger& trigger_;
  bool released_ = false;
};

}  // namespace incorpora::incorporation
