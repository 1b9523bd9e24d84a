#pragma once

#include <optional>
#include <string>

#include "platform/db/connection.h"
#include "platform/os/ini_file.h"

namespace incorpora::app {

class Application;

inline constexpr const char* kSettingsFileName = "VELU.INI";
inline constexpr const char* kSettingsSection = "VELU";
inline constexpr const char* kDatabaseUser = "KTOVELU8";
// The key of the database password; absent, the program's own default applies.
inline constexpr const char* kPasswordKey = "Senha_Base_Dados";

// The installation settings file VELU.INI and the database locations it gives. Nothing is
// cached: every call reads the file again.
class VeluSettings {
 public:
  explicit VeluSettings(Application& app) : app_(app) {}

  // The folder (with a trailing separator) whose fileName is to be read: the installation
  // folder, or the person's own copy when TERMINAL_SERVICES is "S".
  std::string LocateSettingsDir(const std::string& fileName) const;
  // VELU.INI as found by LocateSettingsDir.
  os::IniFile Settings() const;
  std::optional<std::string> Read(const std::string& key) const;
  std::string ReadString(const std::string& key, const std::string& defaultValue) const;

  // Folder prefix of a database kind: "B" the yearly database, "TB" the chart of accounts.
  std::string ResolveDatabasePath(const std::string& kind) const;
  // Whether a connection to fileName of kind ("D" or "TD") opens; when it does not, cause
  // (if given) receives Firebird's own text of why.
  bool DatabaseReachable(const std::string& fileName, const std::string& kind,
                         std::string* cause = nullptr) const;

  // User and password of every connection the program opens, to database.
  db::ConnectParams ConnectionParams(const std::string& database) const;

 private:
  std::string PerUserFolder() const;

  Application& app_;
};

// The folder up to and including the first "VELU_8" (any case) of a database folder, written
// in capitals; the whole value when it has none.
std::string InstallationRoot(const std::string& databaseFolder);

// The client library to load for the DLL setting: Windows names (and none) mean this
// platform's Firebird client.
std::string ClientLibraryName(const std::string& dllSetting);

// What to attach to: "host:path" stays as it is, a local path gets this platform's separators.
std::string ConnectionTarget(const std::string& database);

}  // namespace incorpora::app
