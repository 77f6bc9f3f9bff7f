#include "viewer/Places.h"

#include "platform/Files.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace zv {

namespace {

// A folder of the user's, byte for byte: the XDG variable when it holds an
// absolute path, else the folder under the home folder.
std::u16string AppSubfolder(const char* xdgVariable, const char* underHome) {
  const char* set = std::getenv(xdgVariable);
  const char* home = std::getenv("HOME");
  const std::string base = set && set[0] == '/' ? std::string(set)
                                                : std::string(home ? home : "") + underHome;
  return FromNativeName(base) + u"/zemlovar/";
}

}  // namespace

std::u16string ProgramFile() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::u16string() : FromPath(exe);
}

std::u16string UserConfigFolder() { return AppSubfolder("XDG_CONFIG_HOME", "/.config"); }

std::u16string UserCacheFolder() { return AppSubfolder("XDG_CACHE_HOME", "/.cache"); }

bool FolderWritable(const std::u16string& folder) {
  return DirectoryExists(folder) && ::access(ToPath(folder).c_str(), W_OK) == 0;
}

bool MakeFolder(const std::u16string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(ToPath(folder), ec);
  return DirectoryExists(folder);
}

void RemoveEmptyFolder(const std::u16string& folder) { ::rmdir(ToPath(folder).c_str()); }

bool ExactFromQt(std::u16string_view path) {
  return path.find(u'\uFFFD') == std::u16string_view::npos;
}

std::u16string FindFileAnyCase(std::u16string_view path) {
  if (FileExists(path)) return std::u16string(path);
  std::u16string found = ResolvePathCI(path);
  return FileExists(found) ? found : std::u16string();
}

}  // namespace zv
