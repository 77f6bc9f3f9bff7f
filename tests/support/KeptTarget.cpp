/*
 * Runs the failing-writer check: a fresh folder gets a three-byte file "old", the writer must
 * answer false, and afterwards the file's bytes and the folder's sorted listing must show it
 * untouched and alone.
 */
#include "KeptTarget.h"

#include "TempDir.h"

#include "platform/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace zv::test {

std::vector<std::string> Listing(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void ExpectTargetKept(const std::string& name, const std::function<bool(const std::u16string&)>& write) {
  TempDir dir;
  const auto target = dir.path() / name;
  std::ofstream(target, std::ios::binary).write("old", 3);
  // The writer gets the target's path converted to the UTF-16 form the platform file functions
  // take.
  EXPECT_FALSE(write(FromPath(target)));
  std::vector<uint8_t> now;
  ASSERT_TRUE(ReadFileBytes(FromPath(target), now));
  EXPECT_EQ(now, (std::vector<uint8_t>{'o', 'l', 'd'}));
  // Comparing the whole listing against the single name catches any extra file the writer left
  // beside the target.
  EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{name});
}

}  // namespace zv::test
