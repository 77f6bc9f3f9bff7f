/*
 * These tests check that TSafeFileWriter and WriteFileBytesOrInPlace never leave a target half
 * written. Each test writes to a file in a private temporary folder and then checks the file's
 * bytes, its mode or inode, and how many entries the folder holds; that count shows whether a
 * temporary file was left beside the target. Failures are injected through the global FileFaults.
 * TearDown clears it, and the loops clear it after each case, so one fault never reaches a later
 * check or test.
 */
#include "platform/SafeFile.h"

#include "platform/Files.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

#include <sys/stat.h>

namespace zv {
namespace {
namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  // If the file can't be opened, the stream reads nothing and this returns an empty string.
  return {std::istreambuf_iterator<char>(in), {}};
}

void Spit(const fs::path& p, const std::string& s) {
  // The temporary stream is flushed and closed at the end of this statement, so the bytes are on
  // disk before the writer opens the file.
  std::ofstream(p, std::ios::binary) << s;
}

size_t EntryCount(const fs::path& dir) {
  // The count includes the target itself, so a result of 1 means nothing else is left in the
  // folder.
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
  // Size counts every byte the writer accepted: 2 + 3145728 = 3145730.
  EXPECT_EQ(w.Size(), big.size() + 2);
  ASSERT_TRUE(w.Commit());
  EXPECT_EQ(Slurp(target()), "ab" + big);
  // Only the target remains: the temporary file was renamed onto it.
  EXPECT_EQ(EntryCount(dir.path()), 1u);
}

TEST_F(SafeFile, EveryInjectedFaultLeavesTheTargetAsItWas) {
  struct Case {
    const char* name;
    TFileFaults faults;
  };
  // The first field marks where a write fails (for example (2 << 20) + 7 lands inside the second,
  // 3 MiB write); it is -1 where the flush, close or rename is made to fail instead.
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
      // The return values are ignored here: once any step fails, Commit and Ok must both report
      // it.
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
  // No target was ever created, so 0 shows the writer's destructor removed its temporary file.
  EXPECT_EQ(EntryCount(dir.path()), 0u);
}

TEST_F(SafeFile, AMissingFolderFailsWithoutCreatingAnything) {
  TSafeFileWriter w((dir.path() / "no" / "such.jww").u16string());
  EXPECT_FALSE(w.Ok());
  EXPECT_FALSE(w.Write({reinterpret_cast<const uint8_t*>("a"), 1}));
  EXPECT_FALSE(w.Commit());
  // A failed open must create neither the missing folder nor a temporary file.
  EXPECT_EQ(EntryCount(dir.path()), 0u);
}

// The umask of the process while it lives.
class UmaskScope {
 public:
  // umask returns the previous mask; the destructor restores it so later rows and tests run with
  // the original mask.
  explicit UmaskScope(mode_t mask) : before_(::umask(mask)) {}
  ~UmaskScope() { ::umask(before_); }

 private:
  mode_t before_;
};

// Nobody else may read the temporary file, and its name is short whatever
// the target's; the file written gets the target's mode, or for a new file
// the mode the umask gives.
TEST_F(SafeFile, TheTemporaryFileIsPrivateAndTheTargetGetsItsMode) {
  struct Row {
    const char* what;
    std::string name;
    std::optional<fs::perms> existing;
    mode_t umask;
    fs::perms written;
  };
  // A new file gets 0666 & ~027 = 0640. The third name is 251 + 4 = 255 bytes, so a temporary name
  // derived from it could not fit.
  const Row rows[] = {
      {"a new file: what the umask leaves", "plan.jww", std::nullopt, 027, fs::perms(0640)},
      {"a replaced file keeps its mode", "plan.jww", fs::perms(0604), 077, fs::perms(0604)},
      {"a name of 255 bytes", std::string(251, 'n') + ".jww", std::nullopt, 022, fs::perms(0644)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    test::TempDir d;
    const fs::path path = d.path() / r.name;
    if (r.existing) {
      Spit(path, "old");
      fs::permissions(path, *r.existing);
    }
    const UmaskScope mask(r.umask);
    TSafeFileWriter w(FromPath(path));
    ASSERT_TRUE(w.Write({reinterpret_cast<const uint8_t*>("new"), 3}));
    // The temporary file already exists before Commit; when there is an old target, it sits beside
    // it.
    ASSERT_EQ(EntryCount(d.path()), r.existing ? 2u : 1u);  // the temporary file beside it
    for (const auto& e : fs::directory_iterator(d.path())) {
      if (e.path() == path) continue;
      EXPECT_EQ(e.status().permissions(), fs::perms(0600));
      EXPECT_LE(e.path().filename().native().size(), 16u);
    }
    ASSERT_TRUE(w.Commit());
    EXPECT_EQ(fs::status(path).permissions(), r.written);
    EXPECT_EQ(Slurp(path), "new");
    EXPECT_EQ(EntryCount(d.path()), 1u);
  }
}

TEST_F(SafeFile, ATargetThatIsNoPlainFileIsRefusedAndStays) {
  struct Row {
    const char* what;
    std::function<void(const fs::path&)> make;
    fs::file_type type;
  };
  const Row rows[] = {
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, fs::file_type::directory},
      {"a FIFO", [](const fs::path& p) { ::mkfifo(p.c_str(), 0644); }, fs::file_type::fifo},
      {"a loop of links", [](const fs::path& p) { fs::create_symlink(p.filename(), p); },
       fs::file_type::symlink},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    test::TempDir d;
    const fs::path path = d.path() / "plan.jww";
    r.make(path);
    TSafeFileWriter w(FromPath(path));
    EXPECT_FALSE(w.Ok());
    EXPECT_FALSE(w.Commit());
    // symlink_status reads the entry itself without following the link, so this shows the entry
    // was not replaced.
    EXPECT_EQ(fs::symlink_status(path).type(), r.type);
    EXPECT_EQ(EntryCount(d.path()), 1u);
  }
}

// Where the rename is refused (here injected), a small file is written in
// place: the same file, its old bytes back after any failure.
TEST_F(SafeFile, InPlaceWritesKeepTheFileAndPutItsBytesBackOnAFailure) {
  struct Row {
    const char* what;
    TFileFaults faults;
    uint64_t maxOld;
    bool written;
  };
  // maxOld limits how large an old file may be to be rewritten in place; "old text" is 8 bytes, so
  // the limit of 3 refuses it.
  const Row rows[] = {
      {"rename refused", {-1, false, false, true}, 100, true},
      {"rename refused, a write fails half-way", {5, false, false, true}, 100, false},
      {"rename refused, the sync fails", {-1, true, false, true}, 100, false},
      {"rename refused, the old file is too big to hold", {-1, false, false, true}, 3, false},
      {"a write fails before the rename: no write in place", {5, false, false, false}, 100, false},
  };
  const std::string fresh = "[Form]\nF1_X=1\n";
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Spit(target(), "old text");
    ::chmod(target().c_str(), 0604);
    struct stat before {}, after {};
    ::stat(target().c_str(), &before);
    FileFaults = r.faults;
    const bool written = WriteFileBytesOrInPlace(
        target16(), {reinterpret_cast<const uint8_t*>(fresh.data()), fresh.size()}, r.maxOld);
    FileFaults = {};
    EXPECT_EQ(written, r.written);
    EXPECT_EQ(Slurp(target()), r.written ? fresh : "old text");
    ::stat(target().c_str(), &after);
    // The same inode shows the bytes went into the existing file rather than a renamed
    // replacement.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & 07777, 0604u);
    EXPECT_EQ(EntryCount(dir.path()), 1u);
  }
  // Nothing is made where there was no file.
  FileFaults.failRename = true;
  // With no existing file and the rename refused, nothing is written, even for empty data.
  EXPECT_FALSE(WriteFileBytesOrInPlace(FromPath(dir.path() / "new.ini"), {}, 100));
  EXPECT_EQ(EntryCount(dir.path()), 1u);
}

}  // namespace
}  // namespace zv
