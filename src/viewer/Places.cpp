#include "viewer/Places.h"

#include "platform/Files.h"

#include <algorithm>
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

namespace {

// A name as Qt shows it, each run of U+FFFD taken as one: Qt may show a
// run of bytes that are no UTF-8 with fewer replacement characters than
// there are bytes.
std::u16string Shown(std::u16string_view name) {
  std::u16string out;
  for (const char16_t c : name)
    if (c != u'\uFFFD' || out.empty() || out.back() != u'\uFFFD') out += c;
  return out;
}

// The one entry of folder that Qt would show as name; empty when there is
// none or more than one.
std::filesystem::path OnlyEntryShownAs(const std::filesystem::path& folder,
                                       std::u16string_view name) {
  const std::u16string wanted = Shown(name);
  std::filesystem::path found;
  for (const std::string& entry : FolderNames(folder)) {
    if (Shown(FromUtf8(entry)) != wanted) continue;
    if (!found.empty()) return {};
    found = folder / entry;
  }
  return found;
}

}  // namespace

std::u16string ExactNameFromQt(std::u16string_view path) {
  if (ExactFromQt(path)) return std::u16string(path);
  std::filesystem::path exact = path.starts_with(u'/') ? "/" : "";
  for (size_t at = 0; at <= path.size();) {
    const size_t end = std::min(path.find(u'/', at), path.size());
    const std::u16string_view part = path.substr(at, end - at);
    at = end + 1;
    if (part.empty()) continue;
    if (ExactFromQt(part)) {
      exact /= ToPath(part);
      continue;
    }
    exact = OnlyEntryShownAs(exact.empty() ? "." : exact, part);
    if (exact.empty()) return std::u16string(path);
  }
  return FromPath(exact);
}

std::u16string FindFileAnyCase(std::u16string_view path) {
  if (FileExists(path)) return std::u16string(path);
  std::u16string found = ResolvePathCI(path);
  return FileExists(found) ? found : std::u16string();
}

}  // namespace zv
