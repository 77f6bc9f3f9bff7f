#include "platform/Files.h"

#include <gtest/gtest.h>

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
    dir_ = fs::temp_directory_path() /
           ("zv_files_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "Sub");
    std::ofstream(dir_ / "Sub" / "Ref.TXT") << "xyz";
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::u16string Dir() const { return FromPath(dir_); }
  fs::path dir_;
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

TEST_F(TempDir, ResolvesWindowsPathsCaseInsensitively) {
  const std::u16string exact = Dir() + u"/Sub/Ref.TXT";
  EXPECT_EQ(ResolvePathCI(exact), exact);
  EXPECT_EQ(ResolvePathCI(Dir() + u"\\SUB\\REF.txt"), exact);
  EXPECT_EQ(ResolvePathCI(Dir() + u"/sub//ref.txt"), exact);
  EXPECT_EQ(ResolvePathCI(Dir() + u"\\nope\\ref.txt"), Dir() + u"/nope/ref.txt");
}

}  // namespace
}  // namespace zv
