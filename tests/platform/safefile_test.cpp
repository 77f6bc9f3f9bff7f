#include "platform/SafeFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace zv {
namespace {
namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void Spit(const fs::path& p, const std::string& s) {
  std::ofstream(p, std::ios::binary) << s;
}

size_t EntryCount(const fs::path& dir) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(dir), {}));
}

class SafeFile : public ::testing::Test {
 protected:
  void TearDown() override { FileFaults = {}; }
  test::TempDir dir;
  fs::path target() const { return dir.path() / "plan.jww"; }
  std::u16string target16() const { return target().u16string(); }
};

TEST_F(SafeFile, CommitReplacesTheTargetAndLeavesNoTemporaryFile) {
  Spit(target(), "old");
  TSafeFileWriter w(target16());
  const std::string big(3 << 20, 'x');  // passes the buffer
  ASSERT_TRUE(w.Write({reinterpret_cast<const uint8_t*>("ab"), 2}));
  ASSERT_TRUE(w.Write({reinterpret_cast<const uint8_t*>(big.data()), big.size()}));
  EXPECT_EQ(w.Size(), big.size() + 2);
  ASSERT_TRUE(w.Commit());
  EXPECT_EQ(Slurp(target()), "ab" + big);
  EXPECT_EQ(EntryCount(dir.path()), 1u);
}

TEST_F(SafeFile, EveryInjectedFaultLeavesTheTargetAsItWas) {
  struct Case {
    const char* name;
    TFileFaults faults;
  };
  const Case cases[] = {
      {"first byte", {0, false, false, false}},
      {"middle", {5, false, false, false}},
      {"past the buffer", {(2 << 20) + 7, false, false, false}},
      {"flush", {-1, true, false, false}},
      {"close", {-1, false, true, false}},
      {"rename", {-1, false, false, true}},
  };
  const std::string data(3 << 20, 'y');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Spit(target(), "old drawing");
    FileFaults = c.faults;
    {
      TSafeFileWriter w(target16());
      w.Write({reinterpret_cast<const uint8_t*>(data.data()), 10});
      w.Write({reinterpret_cast<const uint8_t*>(data.data()), data.size()});
      EXPECT_FALSE(w.Commit());
      EXPECT_FALSE(w.Ok());
    }
    FileFaults = {};
    EXPECT_EQ(Slurp(target()), "old drawing");
    EXPECT_EQ(EntryCount(dir.path()), 1u);
  }
}

TEST_F(SafeFile, AnUncommittedWriterRemovesItsTemporaryFile) {
  {
    TSafeFileWriter w(target16());
    w.Write({reinterpret_cast<const uint8_t*>("abc"), 3});
  }
  EXPECT_EQ(EntryCount(dir.path()), 0u);
}

TEST_F(SafeFile, AMissingFolderFailsWithoutCreatingAnything) {
  TSafeFileWriter w((dir.path() / "no" / "such.jww").u16string());
  EXPECT_FALSE(w.Ok());
  EXPECT_FALSE(w.Write({reinterpret_cast<const uint8_t*>("a"), 1}));
  EXPECT_FALSE(w.Commit());
  EXPECT_EQ(EntryCount(dir.path()), 0u);
}

}  // namespace
}  // namespace zv
