#include "platform/IniFile.h"

#include "platform/Files.h"
#include "platform/SafeFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace zv {
namespace {
namespace fs = std::filesystem;

TEST(MemIniFile, LoadDropsCommentsBlanksAndLinesBeforeTheFirstSection) {
  MemIniFile ini;
  ini.SetText(
      "\xEF\xBB\xBF"
      "orphan=1\r\n"
      "; a comment\r\n"
      "\r\n"
      "  [ Disp ]  \r\n"
      "  col1  =  7  \n"
      "\tno equals sign here\n"
      "Col1=8\n"
      "   ;indented comment\r"
      "[Form]\n"
      "F1_W= 400\n"
      "\n");
  EXPECT_EQ(ini.GetText(),
            "[Disp]\ncol1=7\nno equals sign here\nCol1=8\n\n"
            "[Form]\nF1_W=400\n\n");
}

TEST(MemIniFile, LooksUpIgnoringCaseFirstMatchWinsEmptyValueIsAValue) {
  MemIniFile ini;
  ini.SetText("[Disp]\ncol1=7\nCol1=8\nOpa1=\n[disp]\nCol2=3\n");
  EXPECT_EQ(ini.ReadString(u"DISP", u"COL1", u"x"), u"7");
  EXPECT_EQ(ini.ReadString(u"Disp", u"Opa1", u"x"), u"");      // present and empty
  EXPECT_EQ(ini.ReadString(u"Disp", u"Opa2", u"x"), u"x");     // missing
  EXPECT_EQ(ini.ReadString(u"Disp", u"Col2", u"x"), u"x");     // only in the second [disp]
  EXPECT_EQ(ini.ReadString(u"Nowhere", u"Col1", u"x"), u"x");
  EXPECT_FALSE(ini.Find(u"Disp", u"no equals").has_value());
}

TEST(MemIniFile, WriteReplacesInPlaceAppendsToSectionAndAddsSectionsAtTheEnd) {
  MemIniFile ini;
  ini.SetText("[Disp]\nFoo=1\ncol1=7\nBar=2\n[Form]\nF1_X=3\n");
  ini.WriteString(u"disp", u"Col1", u"9");    // replaced where it stood, spelling normalised
  ini.WriteInteger(u"Disp", u"Col2", -1);     // appended to its section
  ini.WriteString(u"File", u"ZFold", u"/opt/z/");
  ini.WriteString(u"Form", u"F1_Y", u"");
  EXPECT_EQ(ini.GetText(),
            "[Disp]\nFoo=1\nCol1=9\nBar=2\nCol2=-1\n\n"
            "[Form]\nF1_X=3\nF1_Y=\n\n"
            "[File]\nZFold=/opt/z/\n\n");
}

TEST(MemIniFile, IntegersFollowTheSettingsGrammar) {
  const struct {
    const char16_t* text;
    std::optional<int32_t> value;
  } cases[] = {
      {u"12", 12},          {u"-5", -5},           {u"+7", 7},
      {u"007", 7},          {u"$1A", 26},          {u"0x1A", 26},
      {u"0X1a", 26},        {u"-$10", -16},        {u"$FFFFFFFF", -1},
      {u"2147483647", 2147483647},                 {u"-2147483648", INT32_MIN},
      {u"2147483648", std::nullopt},               {u"$100000000", std::nullopt},
      {u"", std::nullopt},  {u"abc", std::nullopt}, {u"1.5", std::nullopt},
      {u"12 ", std::nullopt}, {u"0x", std::nullopt}, {u"$", std::nullopt},
      {u"--1", std::nullopt}, {u"\uFF11", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    EXPECT_EQ(ParseIniInteger(c.text), c.value);
  }
  MemIniFile ini;
  ini.SetText("[Form]\nF1_W=abc\nF1_H=300\n");
  EXPECT_EQ(ini.ReadInteger(u"Form", u"F1_W", 320), 320);
  EXPECT_EQ(ini.ReadInteger(u"Form", u"F1_H", 240), 300);
  EXPECT_EQ(ini.ReadInteger(u"Form", u"F1_X", 0), 0);
}

TEST(MemIniFile, NonAsciiTextSurvivesARoundTrip) {
  MemIniFile ini;
  ini.WriteString(u"File", u"ZFold", u"/home/\u8A2D\u8A08/");
  MemIniFile again;
  again.SetText(ini.GetText());
  EXPECT_EQ(again.ReadString(u"File", u"ZFold", u""), u"/home/\u8A2D\u8A08/");
}

TEST(TextLines, SplitAtCrLfAndCrLfAndTrimBlanksAndControls) {
  using V = std::vector<std::string_view>;
  EXPECT_EQ(SplitLines("a\nb\r\nc\rd"), (V{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitLines("a\r\r\n\nb\n"), (V{"a", "", "", "b"}));
  EXPECT_EQ(SplitLines(""), V{});
  EXPECT_EQ(TrimBlanks(u"\t \x01 a b\x1F \r"), u"a b");
  EXPECT_EQ(TrimBlanks(u"\u3000a\u3000"), u"\u3000a\u3000");  // only up to U+0020
}

class MemIniFileOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("zv_ini_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::u16string Path(const char* name) const { return FromPath(dir_ / name); }
  fs::path dir_;
};

TEST_F(MemIniFileOnDisk, MissingFileReadsEmptyAndIsWrittenAsAnEmptyFile) {
  const MemIniFile ini(Path("z.ini"));
  EXPECT_EQ(ini.ReadInteger(u"Form", u"F1_W", 320), 320);
  ASSERT_TRUE(ini.UpdateFile());
  EXPECT_TRUE(fs::exists(dir_ / "z.ini"));
  EXPECT_EQ(fs::file_size(dir_ / "z.ini"), 0u);
}

TEST_F(MemIniFileOnDisk, RewritesTheWholeFileAndReportsAFailedWrite) {
  std::ofstream(dir_ / "z.ini") << "; old\n[Form]\n F1_X = 5 \n";
  MemIniFile ini(Path("z.ini"));
  ini.WriteInteger(u"Form", u"F1_Y", 6);
  ASSERT_TRUE(ini.UpdateFile());
  std::ifstream in(dir_ / "z.ini", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "[Form]\nF1_X=5\nF1_Y=6\n\n");

  // A write that fails half-way leaves the previous file whole.
  ini.WriteString(u"Disp", u"Opa1", u"0.25");
  FileFaults.failWriteAtByte = 10;
  const bool written = ini.UpdateFile();
  FileFaults = {};
  EXPECT_FALSE(written);
  std::ifstream again(dir_ / "z.ini", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), text);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

  fs::create_directory(dir_ / "adir");
  EXPECT_FALSE(MemIniFile(Path("adir")).UpdateFile());
  EXPECT_FALSE(MemIniFile(Path("nofolder/z.ini")).UpdateFile());
}

}  // namespace
}  // namespace zv
