#include "platform/Files.h"
#include "platform/MemoryRoom.h"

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

// The memory a read needs is hold bytes for each byte of the file, and the
// libraries' reserve is left beside it; reads of up to 1 MiB are never
// refused for it.
TEST_F(TempDir, RefusesFilesWhoseReadersNeedMoreThanThereIs) {
  const double perMiB = static_cast<double>(AvailableMemory()) / (1 << 20);
  constexpr uint64_t kCap = kLibraryReserve + (uint64_t{5} << 20);
  struct Case {
    off_t size;
    double hold;
    bool read;
    uint64_t cap = UINT64_MAX;
  };
  const Case cases[] = {
      {off_t{2} << 20, 1.0, true},
      {off_t{2} << 20, perMiB, false},  // twice what there is
      {off_t{1} << 20, 1e12, true},
      {off_t{2} << 20, 2.0, true, kCap},
      {off_t{2} << 20, 3.0, false, kCap},  // 6 MiB would eat into the reserve
      {off_t{1} << 20, 1e12, true, kCap},
  };
  const struct Uncap {
    ~Uncap() { SetMemoryRoomCap(UINT64_MAX); }
  } uncap;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hold);
    SetMemoryRoomCap(c.cap);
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

TEST_F(TempDir, ResolvesWindowsPathsCaseInsensitively) {
  const std::u16string exact = Dir() + u"/Sub/Ref.TXT";
  EXPECT_EQ(ResolvePathCI(exact), exact);
  EXPECT_EQ(ResolvePathCI(Dir() + u"\\SUB\\REF.txt"), exact);
  EXPECT_EQ(ResolvePathCI(Dir() + u"/sub//ref.txt"), exact);
  EXPECT_EQ(ResolvePathCI(Dir() + u"\\nope\\ref.txt"), Dir() + u"/nope/ref.txt");
}

}  // namespace
}  // namespace zv
