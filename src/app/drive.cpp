/*
 * Maps DOS-style drive letters to folders of this machine through VELU.INI's Unidade_ keys. The
 * letter is upper-cased, so "a:" and "A:" read the same key.
 */
#include "app/drive.h"

#include <cctype>

#include "app/application.h"
#include "app/velu_settings.h"
#include "platform/os/drive.h"
#include "platform/os/paths.h"

namespace incorpora {
namespace {

char upperLetter(char letter) {
  return letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
}

}  // namespace

std::string ResolveDrivePath(app::Application& app, const std::string& path) {
  // Only a letter, a colon and a separator count, so "A:" alone or "A:file" stays as given.
  // Example: "a:\x.txt" with Unidade_A=/mnt/f gives "/mnt/f/x.txt".
  bool drive = path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) &&
               path[1] == ':' && os::isSeparator(path[2]);
  if (!drive) return path;
  std::string folder =
      app::VeluSettings(app).ReadString(std::string("Unidade_") + upperLetter(path[0]), "");
  if (folder.empty()) return path;
  if (!os::endsWithSeparator(folder)) folder += '/';
  return folder + path.substr(3);
}

bool DriveReady(app::Application& app, char letter) {
  std::string folder =
      app::VeluSettings(app).ReadString(std::string("Unidade_") + upperLetter(letter), "");
  if (folder.empty() || !os::mediumReady(os::nativePath(folder))) {
    app.ui().beep();
    return false;
  }
  return true;
}

}  // namespace incorpora
