#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "incorporation/run/entity_code.h"
#include "interchange/file_set_reader.h"

namespace incorpora::incorporation {

// A progress bar of the incorporation form.
struct ProgressBar {
  int Max = 100;
  int Position = 0;
};

// The entity's CONFIG row as the run reads it; TIPO, BALCO and ADM are read and not used.
struct SettingsRow {
  std::int64_t EMPRESA = 0;
  std::string CONTA{};
  std::optional<std::int64_t> CONTAD{};
  std::string CODIF{};
  std::string NOMECODLO{};
  std::string TIPO{};
  std::string BALCO{};
  std::string ADM{};
};

// Ends the run at once: the person answered Yes to "Cancelar incorporação?".
struct RunCancelled {};
// Ends the run as failed: a stage undid its work and already told the person why.
struct RunFailed {};

// The run's state, handed to every stage.
struct RunContext {
  std::string folder;  // the file set's folder, taken once when the run starts
  // Every file of the set, read once before the run's checks; nothing reads the folder after.
  std::shared_ptr<const interchange::FileSet> files;
  int month = 0;  // SelectedMonth
  std::string FiscalYear;
  std::string MonthEndText;  // "DD/MM/YYYY", the date of every record the run creates
  EntityCode entity;
  std::string codlo;           // the file's first unit
  std::string ExecutionLevel;  // "M" or "E"
  SettingsRow settings;
  std::string runLabel;  // "INCORPORAÇÃO/" + the entity's name
  bool journalOnly = false;
  // Called at the top of every row of a loop: lets the window run and, when Cancel was pressed,
  // asks; Yes throws RunCancelled.
  std::function<void()> checkCancel = [] {};
  // The window repaints its bars, without the cancel question (rows that must not stop alone).
  std::function<void()> repaint = [] {};
  // The form's status label.
  std::function<void(const std::string&)> status = [](const std::string&) {};
};

}  // namespace incorpora::incorporation
