// Where the window's files live. The program folder holds the settings file
// and the image folders while it is writable; an installed program keeps them
// in the user's folders instead (~/.config/zemlovar/, ~/.cache/zemlovar/).
// Paths named by Windows data are found in any letter case.
#pragma once

#include <string>
#include <string_view>

namespace zv {

std::u16string UserConfigFolder();  // ending in "/"
std::u16string UserCacheFolder();   // ending in "/"
bool FolderWritable(const std::u16string& folder);
// Makes a folder and the folders above it; false when it does not exist after.
bool MakeFolder(const std::u16string& folder);
// The file as named, else the file matched in any letter case one folder at
// a time; empty when there is none.
std::u16string FindFileAnyCase(std::u16string_view path);

}  // namespace zv
