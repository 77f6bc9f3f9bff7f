// Checks for writers that fail: the file they were to replace stays byte for
// byte as it was, and nothing is left beside it.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zv::test {

// The names of the files in dir, sorted.
std::vector<std::string> Listing(const std::filesystem::path& dir);

// In a fresh folder, a file `name` holding "old"; write(path of that file)
// must answer false and leave the file as it was, alone in its folder.
void ExpectTargetKept(const std::string& name, const std::function<bool(const std::u16string&)>& write);

}  // namespace zv::test
