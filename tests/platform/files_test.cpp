#include "platform/Files.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace zv {
namespace {
namespace fs = std::filesystem;

TEST(Utf, RoundTripsBmpAndAstralCharacters) {
  const std::u16string s = u"a\u6F22\uFF71\U0001F600";
  EXPECT_EQ(FromUtf8(ToUtf8(s)), s);
  EXPECT_EQ(ToUtf8(u"\u6F22"), "\xE6\xBC\xA2");
}

TEST(Utf, BadSequencesBecomeReplacementCharacters) {
  EXPECT_EQ(FromUtf8("a\xC0\xAF" "b"), u"a\uFFFD\uFFFDb");  // overlong "/"
  EXPECT_EQ(FromUtf8("\xE6\xBC"), u"\uFFFD\uFFFD");        // cut short
  EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

// File names: bytes -> UTF-16 -> the same bytes, whatever the bytes.
TEST(NativeNames, EveryNameTurnsBackIntoItsBytes) {
  struct Row {
    const char* what;
    std::string bytes;
    std::u16string name;
  };
  const Row rows[] = {
      {"ASCII", "plan.jww", u"plan.jww"},
      {"valid UTF-8 kept", "\xE5\x9B\xB3\xE9\x9D\xA2.jww", u"\u56F3\u9762.jww"},
      {"four-byte UTF-8 kept", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"each Shift-JIS byte kept", "\x90}\x96\xca.jww", u"\xDC90}\xDC96\xDCCA.jww"},
      {"a sequence cut short", "\xE6\xBC.jww", u"\xDCE6\xDCBC.jww"},
      {"an overlong form", "\xC0\xAF", u"\xDCC0\xDCAF"},
      {"an encoded surrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
      {"U+FFFD itself", "\xEF\xBF\xBD" "e", u"\uFFFDe"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(FromNativeName(r.bytes), r.name);
    EXPECT_EQ(ToNativeName(r.name), r.bytes);
    EXPECT_EQ(FromPath(fs::path(r.bytes)), r.name);
    EXPECT_EQ(ToPath(r.name).native(), r.bytes);
  }
}

// No bytes give these names: they are refused, never written as another name.
TEST(NativeNames, NamesNoBytesGiveAreRefused) {
  struct Row {
    const char* what;
    std::u16string name;
  };
  const Row rows[] = {
      {"NUL", std::u16string(u"a\0b", 3)},
      {"a lone high surrogate", u"a\xD800"},
      {"a lone low surrogate that keeps no byte", u"\xDC41"},
      {"kept bytes that read back as a character", u"\xDCE6\xDCBC\xDCA2"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_FALSE(ToNativeName(r.name));
    EXPECT_TRUE(ToPath(r.name).empty());
  }
}

TEST(NativeNames, NamesDifferingOnlyInBytesThatAreNoUtf8StayTwoFiles) {
  test::TempDir dir;
  const std::u16string one = dir.folder() + FromNativeName("\x90}\x96\xca.jww");
  const std::u16string two = dir.folder() + FromNativeName("\x8c}\x96\xca.jww");
  std::ofstream(ToPath(one)) << "one";
  std::ofstream(ToPath(two)) << "two";
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadFileBytes(one, bytes));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{'o', 'n', 'e'}));
  ASSERT_TRUE(ReadFileBytes(two, bytes));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{'t', 'w', 'o'}));
  EXPECT_FALSE(FileExists(dir.folder() + u"\uFFFD}\uFFFD\uFFFD.jww"));
  EXPECT_TRUE(fs::exists(dir.path() / "\x90}\x96\xca.jww"));
  EXPECT_TRUE(fs::exists(dir.path() / "\x8c}\x96\xca.jww"));
}

TEST(PathParts, SplitLikeTheDelphiRuntime) {
  EXPECT_EQ(ExtractFilePath(u"/a/b/c.jww"), u"/a/b/");
  EXPECT_EQ(ExtractFilePath(u"c.jww"), u"");
  EXPECT_EQ(ExtractFileName(u"C:\\x\\plan.JWW"), u"plan.JWW");
  EXPECT_EQ(ExtractFileExt(u"/a.b/plan.JWW"), u".JWW");
  EXPECT_EQ(ExtractFileExt(u"/a.b/plan"), u"");
  EXPECT_EQ(ChangeFileExt(u"/opt/z/zemlovar", u".ini"), u"/opt/z/zemlovar.ini");
  EXPECT_EQ(ChangeFileExt(u"/a.b/x.exe", u".ini"), u"/a.b/x.ini");
}

class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "Sub");
    std::ofstream(dir_ / "Sub" / "Ref.TXT") << "xyz";
  }
  std::u16string Dir() const { return FromPath(dir_); }
  test::TempDir temp_;
  const fs::path dir_ = temp_.path();
};

TEST_F(TempDir, ReadsWholeFilesAndDates) {
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadFileBytes(Dir() + u"/Sub/Ref.TXT", bytes));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{'x', 'y', 'z'}));
  EXPECT_FALSE(ReadFileBytes(Dir() + u"/missing", bytes));
  EXPECT_TRUE(bytes.empty());
  EXPECT_TRUE(FileModTime(Dir() + u"/Sub/Ref.TXT").has_value());
  EXPECT_FALSE(FileModTime(Dir() + u"/missing").has_value());
}

// A file larger than allowed, or than memory could hold, is a failed read
// with a reason, never an abort; nothing is allocated for it.
TEST_F(TempDir, RefusesFilesTooBigAndSaysWhy) {
  const fs::path hole = dir_ / "hole.jww";
  std::ofstream(hole).close();
  ASSERT_EQ(::truncate(hole.c_str(), off_t{1} << 40), 0);  // 1 TiB, sparse
  std::vector<uint8_t> bytes{1};
  EXPECT_FALSE(ReadFileBytes(FromPath(hole), bytes));
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(ReadFailure(), "too big to hold in memory");
  EXPECT_TRUE(ReadFailedForMemory());
  EXPECT_FALSE(ReadFileBytes(Dir() + u"/Sub/Ref.TXT", bytes, 2));
  EXPECT_EQ(ReadFailure(), "larger than 2 bytes");
  EXPECT_FALSE(ReadFailedForMemory());
  EXPECT_TRUE(ReadFileBytes(Dir() + u"/Sub/Ref.TXT", bytes, 3));
  EXPECT_TRUE(ReadFileHead(FromPath(hole), 4, bytes));  // the head of it is fine
  EXPECT_EQ(bytes, std::vector<uint8_t>(4, 0));
  EXPECT_FALSE(ReadFileBytes(Dir() + u"/Sub", bytes));
  EXPECT_EQ(ReadFailure(), "not a plain file");
}

// With a head check the first bytes are read and checked first: a file
// whose head fails is read as the head alone, however large it is; one
// whose head passes is read whole, or refused when too big to hold.
TEST_F(TempDir, ReadsTheHeadFirst) {
  const THeadCheck startsAb{2, [](std::span<const uint8_t> h) {
                              return h.size() == 2 && h[0] == 'a' && h[1] == 'b';
                            }};
  struct Case {
    std::string head;
    off_t size;
    bool read;
    std::string bytes;  // what is held, or why nothing is
  };
  const Case cases[] = {
      {"xy", off_t{1} << 40, true, "xy"},
      {"ab", off_t{1} << 40, false, "too big to hold in memory"},
      {"abc", 3, true, "abc"},
      {"a", 1, true, "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    const fs::path p = dir_ / "f";
    std::ofstream(p, std::ios::trunc) << c.head;
    ASSERT_EQ(::truncate(p.c_str(), c.size), 0);
    std::vector<uint8_t> bytes;
    EXPECT_EQ(ReadFileBytes(FromPath(p), bytes, UINT64_MAX, startsAb), c.read);
    EXPECT_EQ(c.read ? std::string(bytes.begin(), bytes.end()) : ReadFailure(), c.bytes);
  }
}

// The memory a read needs is hold bytes for each byte of the file; reads
// of up to 1 MiB are never refused for it.
TEST_F(TempDir, RefusesFilesWhoseReadersNeedMoreThanThereIs) {
  const double perMiB = static_cast<double>(AvailableMemory()) / (1 << 20);
  struct Case {
    off_t size;
    double hold;
    bool read;
  };
  const Case cases[] = {
      {off_t{2} << 20, 1.0, true},
      {off_t{2} << 20, perMiB, false},  // twice what there is
      {off_t{1} << 20, 1e12, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hold);
    const fs::path p = dir_ / "f";
    std::ofstream(p, std::ios::trunc).close();
    ASSERT_EQ(::truncate(p.c_str(), c.size), 0);
    std::vector<uint8_t> bytes;
    EXPECT_EQ(ReadFileBytes(FromPath(p), bytes, UINT64_MAX, {}, c.hold), c.read);
    EXPECT_EQ(bytes.size(), c.read ? size_t(c.size) : 0);
    if (!c.read) {
      EXPECT_EQ(ReadFailure(), "too big to hold in memory");
    }
  }
}

// The control groups of the process are found through mountinfo below a
// root; each level from the process's own group up to the mount counts.
TEST_F(TempDir, MemoryRoomIsTheLeastAnyGroupLeaves) {
  constexpr uint64_t MB = 1'000'000;
  const auto put = [&](const std::string& file, const std::string& text) {
    fs::create_directories((dir_ / file).parent_path());
    std::ofstream(dir_ / file, std::ios::trunc) << text;
  };
  const std::string v1 = "sys/fs/cgroup/memory/", v2 = "sys/fs/cgroup/";
  // The file cache the kernel can reclaim counts as room, its active list
  // (read twice or more) as well as its inactive one.
  // v1: the top unlimited, a: 500 MB limit, 300 MB used of which 100 MB
  // file cache (the subtree's, 60 MB active); a/b: 350 MB limit, 100 MB
  // used; a/c no limit of its own; cache: 1000 MB limit, all used, 700 MB
  // of it active cache read twice (the non-hierarchical keys alone).
  put(v1 + "memory.limit_in_bytes", "9223372036854771712\n");
  put(v1 + "memory.usage_in_bytes", "900000000\n");
  put(v1 + "a/memory.limit_in_bytes", "500000000\n");
  put(v1 + "a/memory.usage_in_bytes", "300000000\n");
  put(v1 + "a/memory.stat",
      "cache 5\nactive_file 7\ninactive_file 1000000\ntotal_active_file 60000000\n"
      "total_inactive_file 40000000\n");
  put(v1 + "a/b/memory.limit_in_bytes", "350000000\n");
  put(v1 + "a/b/memory.usage_in_bytes", "100000000\n");
  put(v1 + "a/b/memory.stat", "inactive_file 0\n");
  put(v1 + "a/c/memory.limit_in_bytes", "9223372036854771712\n");
  put(v1 + "a/c/memory.usage_in_bytes", "5\n");
  put(v1 + "cache/memory.limit_in_bytes", "1000000000\n");
  put(v1 + "cache/memory.usage_in_bytes", "1000000000\n");
  put(v1 + "cache/memory.stat", "active_file 700000000\ninactive_file 0\n");
  put(v1 + "full/memory.limit_in_bytes", "100000000\n");
  put(v1 + "full/memory.usage_in_bytes", "120000000\n");
  // v2 mounted at the container's group pod (its root field): pod has
  // 256 MB, 56 MB used, 6 MB of it file cache (2 MB active); its child ctr
  // no limit.
  put(v2 + "memory.max", "268435456\n");
  put(v2 + "memory.current", "58720256\n");
  put(v2 + "memory.stat", "anon 1\ninactive_file 4194304\nactive_file 2097152\n");
  put(v2 + "ctr/memory.max", "max\n");
  put(v2 + "ctr/memory.current", "1000\n");
  put("etc/memory.max", "1000\n");  // outside every mount
  put("etc/memory.current", "0\n");
  put("my groups/memory.max", "1000000\n");
  put("my groups/memory.current", "0\n");
  put("v2cache/memory.max", "1000000000\n");  // 1000 MB, all used, 700 MB active cache
  put("v2cache/memory.current", "1000000000\n");
  put("v2cache/memory.stat", "anon 300000000\nactive_file 700000000\ninactive_file 0\n");

  const std::string v1Mount =
      "36 32 0:33 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n"
      "41 32 0:38 / /sys/fs/cgroup/systemd rw,relatime - cgroup cgroup rw,name=systemd\n";
  const std::string v2Mount =
      "30 25 0:26 /kube/pod /sys/fs/cgroup rw,nosuid shared:4 - cgroup2 cgroup2 rw\n";
  struct Case {
    const char* what;
    std::string cgroup, mountinfo;
    uint64_t room;
  };
  const Case cases[] = {
      {"v1: the parent's limit counts", "4:memory:/a/c\n1:name=systemd:/x\n", v1Mount, 300 * MB},
      {"v1: the own group's limit counts", "4:cpu,memory:/a/b\n", v1Mount, 250 * MB},
      {"v1: a group using more than its limit leaves nothing", "4:memory:/full\n", v1Mount, 0},
      {"v1: a group full of active file cache", "4:memory:/cache\n", v1Mount, 700 * MB},
      {"v2: the mount's root is the container's group", "0::/kube/pod/ctr\n", v2Mount,
       256 * (1 << 20) - 50 * (1 << 20)},
      {"v2: a group outside the mount is not seen", "0::/other\n", v2Mount, UINT64_MAX},
      {"v2: nor one that climbs out of it", "0::/kube/pod/ctr/../../../../etc\n", v2Mount,
       UINT64_MAX},
      {"v2: an escaped mount point", "0::/\n",
       "9 1 0:2 / /my\\040groups rw - cgroup2 none rw\n", 1 * MB},
      {"v2: a group full of active file cache", "0::/\n",
       "9 1 0:2 / /v2cache rw - cgroup2 none rw\n", 700 * MB},
      {"no memory hierarchy", "4:memory:/a/b\n", v2Mount, UINT64_MAX},
      {"only the top group", "4:memory:/\n0::/\n", v1Mount, UINT64_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(GroupMemoryRoom(c.cgroup, c.mountinfo, dir_), c.room);
  }
}

TEST_F(TempDir, ResolvesWindowsPathsCaseInsensitively) {
  const std::u16string exact = Dir() + u"/Sub/Ref.TXT";
  EXPECT_EQ(ResolvePathCI(exact), exact);
  EXPECT_EQ(ResolvePathCI(Dir() + u"\\SUB\\REF.txt"), exact);
  EXPECT_EQ(ResolvePathCI(Dir() + u"/sub//ref.txt"), exact);
  EXPECT_EQ(ResolvePathCI(Dir() + u"\\nope\\ref.txt"), Dir() + u"/nope/ref.txt");
}

}  // namespace
}  // namespace zv
