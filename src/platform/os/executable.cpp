/*
 * Finds the running program's file: on Windows from the process's own module, elsewhere by reading
 * the /proc/self/exe link.
 */
#include "platform/os/executable.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace incorpora::os {

std::filesystem::path executablePath() {
#ifdef _WIN32
  wchar_t buffer[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  // n is the count of characters written, so the buffer is read only that far.
  return std::filesystem::path(std::wstring(buffer, n));
#else
  return std::filesystem::read_symlink("/proc/self/exe");
#endif
}

}  // namespace incorpora::os
