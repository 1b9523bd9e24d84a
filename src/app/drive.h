#pragma once

#include <string>

namespace incorpora::app {
class Application;
}

namespace incorpora {

// Whether the drive of that letter (any case) holds a medium that answers; beeps when not.
// A letter reaches a folder of this machine through the setting Unidade_{letter} of VELU.INI.
bool DriveReady(app::Application& app, char letter);

// A path that starts with a drive letter ("A:\...") with the letter's folder of this machine in
// its place, when Unidade_{letter} names one; any other path as it is. Separators stay as typed.
std::string ResolveDrivePath(app::Application& app, const std::string& path);

}  // namespace incorpora
