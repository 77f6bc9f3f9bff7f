// Where the window's files live. The program folder holds the settings file
// and the image folders while it is writable; an installed program keeps them
// in the user's folders instead (~/.config/zemlovar/, ~/.cache/zemlovar/).
// These paths are built from the bytes the system gives (not through Qt,
// which would replace bytes that are no UTF-8). Paths named by Windows data
// are found in any letter case.
#pragma once

#include <string>
#include <string_view>

namespace zv {

// The running program's file; empty when the system does not tell.
std::u16string ProgramFile();
std::u16string UserConfigFolder();  // ending in "/"
std::u16string UserCacheFolder();   // ending in "/"
bool FolderWritable(const std::u16string& folder);
// Makes a folder and the folders above it; false when it does not exist after.
bool MakeFolder(const std::u16string& folder);
// Removes the folder when it is empty.
void RemoveEmptyFolder(const std::u16string& folder);
// False for a path Qt gave (the file dialog) with U+FFFD in it: Qt shows
// bytes that are no UTF-8 that way and cannot give the name back, so the
// path could name another file.
bool ExactFromQt(std::u16string_view path);
// The exact name of a path Qt gave: each part shown with U+FFFD is the one
// entry of its folder that Qt shows that way. The path as given (refused by
// ExactFromQt) when a part matches no entry or more than one.
std::u16string ExactNameFromQt(std::u16string_view path);
// The file as named, else the file matched in any letter case one folder at
// a time; empty when there is none.
std::u16string FindFileAnyCase(std::u16string_view path);

}  // namespace zv
