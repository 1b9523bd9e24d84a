/*
 * Reads VELU.INI and derives database locations and connection parameters from it. Every read goes
 * through Settings, which locates and loads the file again on each call, so a changed file is seen
 * on the next read. When the installation's copy has TERMINAL_SERVICES=S, each person gets a
 * personal copy under APPDATA or the XDG config folder; otherwise the installation's folder is
 * used. The database helpers turn the Caminho and Servidor keys into Firebird targets and probe
 * them with a throwaway attachment.
 */
#include "app/velu_settings.h"

#include <system_error>

#include "app/application.h"
#include "common/text_helpers.h"
#include "platform/os/environment.h"
#include "platform/os/paths.h"

namespace incorpora::app {

namespace {

namespace fs = std::filesystem;

const char* kDefaultPassword = "ktovelu8";

std::string withSeparator(const fs::path& folder) {
  std::string text = folder.string();
  // The platform's preferred separator is added only when the folder does not already end in one.
  if (!os::endsWithSeparator(text)) text += static_cast<char>(fs::path::preferred_separator);
  return text;
}

// The search ignores case, so "velu.ini" on disk matches "VELU.INI".
bool fileExists(const std::string& folder, const std::string& fileName) {
  return os::findIgnoringCase(os::nativePath(folder), fileName).has_value();
}

// Copies the installation's file into the person's folder, never over an existing copy.
bool makePersonalCopy(const fs::path& installationFolder, const std::string& personalFolder,
                      const std::string& fileName) {
  std::error_code ec;
  fs::path target = os::nativePath(personalFolder);
  fs::create_directories(target, ec);
  if (ec) return false;
  std::optional<fs::path> source = os::findIgnoringCase(installationFolder, fileName);
  if (!source) return false;
  // With skip_existing, an existing copy stays untouched and gives no error. A source missing from
  // the installation fails even after the folder was created.
  fs::copy_file(*source, target / fileName, fs::copy_options::skip_existing, ec);
  return !ec;
}

}  // namespace

std::string VeluSettings::PerUserFolder() const {
  std::string appdata = os::environmentVariable("APPDATA");
  // An APPDATA of only spaces counts as unset. The separator follows APPDATA's own style, so a
  // backslash path gets backslashes. With neither APPDATA nor HOME set, the result is empty.
  if (!Trim(appdata).empty()) {
    std::string sep = appdata.find('/') != std::string::npos ? "/" : "\\";
    return appdata + sep + "Torvella" + sep + "VELU_8" + sep;
  }
  std::string config = os::environmentVariable("XDG_CONFIG_HOME");
  if (config.empty()) {
    std::string home = os::environmentVariable("HOME");
    if (home.empty()) return {};
    config = home + "/.config";
  }
  return config + "/Torvella/VELU_8/";
}

std::string VeluSettings::LocateSettingsDir(const std::string& fileName) const {
  std::string exeName = Lower(Trim(app_.installation().executableName));
  // Locating the file also installs the exception handler, except when the executable's trimmed,
  // lower-cased name is sirio_servidor.
  if (exeName != "sirio_servidor") app_.InstallExceptionHandler();
  const fs::path& installationFolder = app_.installation().folder;
  std::string result = withSeparator(installationFolder);
  std::string personal = PerUserFolder();

  std::optional<fs::path> installed = os::findIgnoringCase(installationFolder, kSettingsFileName);
  os::IniFile installedSettings = installed ? os::IniFile::load(*installed) : os::IniFile{};
  // The switch is read only from the installation's file; a missing file or key reads as "N".
  if (installedSettings.readString(kSettingsSection, "TERMINAL_SERVICES", "N") != "S") {
    return result;
  }
  if (personal.empty()) return result;
  // When the personal copy can be neither found nor made, the installation's folder is used
  // instead.
  if (!fileExists(personal, fileName) &&
      !makePersonalCopy(installationFolder, personal, fileName)) {
    return result;
  }
  // Checked again after copying, since the copy may have been skipped or may not be found.
  return fileExists(personal, fileName) ? personal : result;
}

os::IniFile VeluSettings::Settings() const {
  std::string folder = os::nativePath(LocateSettingsDir(kSettingsFileName));
  std::optional<fs::path> file = os::findIgnoringCase(folder, kSettingsFileName);
  return file ? os::IniFile::load(*file) : os::IniFile{};
}

std::optional<std::string> VeluSettings::Read(const std::string& key) const {
  return Settings().value(kSettingsSection, key);
}

std::string VeluSettings::ReadString(const std::string& key,
                                     const std::string& defaultValue) const {
  return Read(key).value_or(defaultValue);
}

std::string VeluSettings::ResolveDatabasePath(const std::string& kind) const {
  os::IniFile ini = Settings();
  auto key = [&](const char* name, const std::string& defaultValue) {
    return ini.readString(kSettingsSection, name, defaultValue);
  };
  std::string ano = key("ano", "");
  std::string servidor = key("Servidor", "");
  std::string servidorTabdef = key("ServidorTABDEF", servidor);
  std::string soServidor = key("SO_Servidor", "WINDOWS");
  std::string caminho = key("Caminho_Base_Dados", "");
  std::string caminhoTabdef = key("Caminho_Base_Dados_TABDEF", InstallationRoot(caminho));
  std::string sep = !servidor.empty() && soServidor == "LINUX" ? "/" : "\\";
  auto withSep = [&](const std::string& folder) {
    return folder.ends_with(sep) ? folder : folder + sep;
  };

  if (kind == "B") {
    std::string folder = caminho + "ARQ" + ano + sep;
    return servidor.empty() ? folder : servidor + ":" + folder;
  }
  if (kind == "TB") {
    // Without a server, the TABDEF folder sits beside the installation root: Caminho
    // "C:\VELU_8\DADOS\" gives "C:\VELU_8\TABDEF\".
    if (servidor.empty()) return withSep(InstallationRoot(caminho)) + "TABDEF" + sep;
    return servidorTabdef + ":" + withSep(caminhoTabdef) + "TABDEF" + sep;
  }
  // Any kind other than "B" or "TB" gives an empty folder.
  return {};
}

bool VeluSettings::DatabaseReachable(const std::string& fileName, const std::string& kind,
                                     std::string* cause) const {
  std::string dll = ReadString("DLL", "fbclient.dll");
  std::string baseKind = kind;
  // Only the first D is replaced, so "D" becomes "B" and "TD" becomes "TB".
  if (std::size_t d = baseKind.find('D'); d != std::string::npos) baseKind[d] = 'B';
  std::string path = ResolveDatabasePath(baseKind) + fileName;
  try {
    // The attachment is opened and closed at once. Any failure's text goes to cause when one is
    // asked for.
    db::Connection probe(ClientLibraryName(dll), ConnectionParams(path));
    probe.close();
    return true;
  } catch (const std::exception& e) {
    if (cause) *cause = e.what();
    return false;
  } catch (...) {
    return false;
  }
}

db::ConnectParams VeluSettings::ConnectionParams(const std::string& database) const {
  db::ConnectParams params;
  params.database = ConnectionTarget(database);
  params.user = kDatabaseUser;
  // The password comes from the settings key, with the built-in default when the key is absent.
  params.password = ReadString(kPasswordKey, kDefaultPassword);
  params.charset = "WIN1252";
  return params;
}

std::string InstallationRoot(const std::string& databaseFolder) {
  std::string root;
  for (std::size_t i = 0; i < databaseFolder.size(); ++i) {
    // The input is cut after the first "VELU_8", matched in any case, and the name is written in
    // upper case. "D:\sis\velu_8\dados\" gives "D:\sis\VELU_8", and a path without it is returned
    // whole.
    if (Upper(databaseFolder.substr(i, 6)) == "VELU_8") return root + "VELU_8";
    root += databaseFolder[i];
  }
  return root;
}

std::string ClientLibraryName(const std::string& dllSetting) {
#ifdef _WIN32
  return dllSetting.empty() ? "fbclient.dll" : dllSetting;
#else
  // Off Windows, an empty setting or a Windows DLL name maps to the Linux client library. Any
  // other name is kept.
  if (dllSetting.empty() || Lower(dllSetting).ends_with(".dll")) return "libfbclient.so.2";
  return dllSetting;
#endif
}

std::string ConnectionTarget(const std::string& database) {
  std::size_t colon = database.find(':');
  std::string host = colon == std::string::npos ? "" : database.substr(0, colon);
  // A server may name its port: "host/3051:path".
  std::size_t slash = host.find('/');
  bool port = slash != std::string::npos && slash + 1 < host.size() &&
              host.find_first_not_of("0123456789", slash + 1) == std::string::npos;
  std::string name = port ? host.substr(0, slash) : host;
  // A host of one letter or none is taken as local and converted to a native path. "C:\x.fdb" has
  // host "C", so it stays local. "srv/3051:/d/x.fdb" has host "srv" with a port, so it is sent
  // unchanged.
  bool toServer = name.size() > 1 && name.find_first_of("\\/") == std::string::npos;
  return toServer ? database : os::nativePath(database);
}

}  // namespace incorpora::app
