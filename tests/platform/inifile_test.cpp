/*
 * Tests MemIniFile, which parses settings text into sections of key=value lines, answers lookups
 * that ignore case, edits in place and writes back a normalised text, together with its integer
 * grammar and line helpers. Tests on disk check that a missing file reads empty, that UpdateFile
 * replaces the whole file yet leaves the previous one whole when a write fails, that a file which
 * exists but cannot be read is reported and never overwritten, and how the size limit applies.
 */
#include "platform/IniFile.h"

#include "platform/Files.h"
#include "platform/SafeFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <tuple>

#include <sys/stat.h>
#include <unistd.h>

namespace zv {
namespace {
namespace fs = std::filesystem;

TEST(MemIniFile, LoadDropsCommentsBlanksAndLinesBeforeTheFirstSection) {
  MemIniFile ini;
  // The byte-order mark, the orphan line before any section and every comment and blank line are
  // dropped; names and values lose the blanks around them, a line with no equals sign stays as a
  // bare line, and a lone carriage return also ends a line.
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
  // Section and key both match without regard to case, and of col1 and Col1 the earlier one wins.
  EXPECT_EQ(ini.ReadString(u"DISP", u"COL1", u"x"), u"7");
  EXPECT_EQ(ini.ReadString(u"Disp", u"Opa1", u"x"), u"");      // present and empty
  EXPECT_EQ(ini.ReadString(u"Disp", u"Opa2", u"x"), u"x");     // missing
  // Only the first section of a name is searched; a later one spelt with different case is not
  // merged into it.
  EXPECT_EQ(ini.ReadString(u"Disp", u"Col2", u"x"), u"x");     // only in the second [disp]
  EXPECT_EQ(ini.ReadString(u"Nowhere", u"Col1", u"x"), u"x");
  EXPECT_FALSE(ini.Find(u"Disp", u"no equals").has_value());
}

TEST(MemIniFile, WriteReplacesInPlaceAppendsToSectionAndAddsSectionsAtTheEnd) {
  MemIniFile ini;
  ini.SetText("[Disp]\nFoo=1\ncol1=7\nBar=2\n[Form]\nF1_X=3\n");
  ini.WriteString(u"disp", u"Col1", u"9");    // replaced where it stood, spelling normalised
  ini.WriteInteger(u"Disp", u"Col2", -1);     // appended to its section
  // A section not yet present is added after the last one, and an empty value still writes its key
  // with an equals sign.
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
  // A sign may lead, and $ or 0x in either case brings hexadecimal: -$10 is -16, and $FFFFFFFF
  // fills 32 bits and reads as -1, whereas 2147483648 and $100000000 overflow and give no value.
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    EXPECT_EQ(ParseIniInteger(c.text), c.value);
  }
  MemIniFile ini;
  ini.SetText("[Form]\nF1_W=abc\nF1_H=300\n");
  // A value that does not parse falls back to the default just as a missing key does.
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

TEST(MemIniFile, TextsKeepTheirBytesWhateverTheirEncoding) {
  MemIniFile ini;
  ini.SetText(  // Shift-JIS, Windows line ends
      "[File]\r\nZFold = /data/\x90\x7D\x96\xCA/ \r\n; \x83\x81\x83\x82\r\n"
      "[\x90\xDD\x92\xE8]\r\nk=\xE8\r\n");
  // What follows the [File] line after every write: the comment line is gone and the second
  // section keeps its bytes, with line feeds in place of the Windows line ends.
  const std::string rest = "\n[\x90\xDD\x92\xE8]\nk=\xE8\n\n";
  EXPECT_EQ(ini.GetText(), "[File]\nZFold=/data/\x90\x7D\x96\xCA/\n" + rest);
  const std::u16string folder = ini.ReadString(u"File", u"ZFold", u"");
  EXPECT_EQ(ToPath(folder).native(), "/data/\x90\x7D\x96\xCA/");

  // Written values: kept bytes as those bytes, characters as UTF-8, a lone
  // surrogate that is no kept byte as U+FFFD.
  const struct {
    std::u16string value;
    std::string line;
  } cases[] = {
      {FromNativeName("/\x8C\x9F/\xE8"), "ZFold=/\x8C\x9F/\xE8"},
      {u"/\u8A2D\U0001F600/", "ZFold=/\xE8\xA8\xAD\xF0\x9F\x98\x80/"},
      {u"a\xD800" u"b\xDC41", "ZFold=a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Each write replaces ZFold where it stands, so only that one line of the text changes.
    ini.WriteString(u"File", u"ZFold", c.value);
    EXPECT_EQ(ini.GetText(), "[File]\n" + c.line + "\n" + rest);
  }
}

TEST(TextLines, SplitAtCrLfAndCrLfAndTrimBlanksAndControls) {
  using V = std::vector<std::string_view>;
  EXPECT_EQ(SplitLines("a\nb\r\nc\rd"), (V{"a", "b", "c", "d"}));
  // The lone carriage return ends a, the pair ends an empty line, the line feed ends another, and
  // b is ended by the final line feed, which adds no empty line after it.
  EXPECT_EQ(SplitLines("a\r\r\n\nb\n"), (V{"a", "", "", "b"}));
  EXPECT_EQ(SplitLines(""), V{});
  // Tab, space, control characters and the carriage return go from both ends, while the blank
  // between a and b stays.
  EXPECT_EQ(TrimBlanks(u"\t \x01 a b\x1F \r"), u"a b");
  EXPECT_EQ(TrimBlanks(u"\u3000a\u3000"), u"\u3000a\u3000");  // only up to U+0020
}

class MemIniFileOnDisk : public ::testing::Test {
 protected:
  std::u16string Path(const char* name) const { return FromPath(dir_ / name); }
  test::TempDir temp_;
  const fs::path dir_ = temp_.path();
};

TEST_F(MemIniFileOnDisk, MissingFileReadsEmptyAndIsWrittenAsAnEmptyFile) {
  const MemIniFile ini(Path("z.ini"));
  EXPECT_EQ(ini.ReadInteger(u"Form", u"F1_W", 320), 320);
  // With no sections the text is empty, so the file written is zero bytes long.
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
  // The comment and the blanks around the key and value are not written back: the file holds the
  // normalised text alone.
  EXPECT_EQ(text, "[Form]\nF1_X=5\nF1_Y=6\n\n");

  // A write that fails half-way leaves the previous file whole.
  ini.WriteString(u"Disp", u"Opa1", u"0.25");
  // Makes the write fail at byte 10; the faults are reset right after so later writes go through
  // normally.
  FileFaults.failWriteAtByte = 10;
  const bool written = ini.UpdateFile();
  FileFaults = {};
  EXPECT_FALSE(written);
  std::ifstream again(dir_ / "z.ini", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), text);
  // One entry in the folder: nothing besides z.ini is left from the failed write.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

  fs::create_directory(dir_ / "adir");
  // A folder standing where the file goes and a path into a missing folder both make UpdateFile
  // fail.
  EXPECT_FALSE(MemIniFile(Path("adir")).UpdateFile());
  EXPECT_FALSE(MemIniFile(Path("nofolder/z.ini")).UpdateFile());
}

// What lstat tells of a path that matters here: a file written or replaced
// differs in one of them.
auto Stamp(const fs::path& p) {
  // lstat describes a link itself rather than its target.
  struct stat st {};
  ::lstat(p.c_str(), &st);
  return std::make_tuple(st.st_ino, st.st_mode, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

TEST_F(MemIniFileOnDisk, AFileThatExistsButCannotBeReadIsReportedAndNeverReplaced) {
  const std::string text = "[Form]\nF1_W=400\n";
  const struct {
    const char* name;
    void (*make)(const fs::path& p, const std::string& text);
    bool unreadable;
  } cases[] = {
      {"missing", [](const fs::path&, const std::string&) {}, false},
      {"dangling link", [](const fs::path& p, const std::string&) {
         fs::create_symlink(p.parent_path() / "gone", p);
       }, false},
      {"empty", [](const fs::path& p, const std::string&) { std::ofstream{p}; }, false},
      {"write only", [](const fs::path& p, const std::string& t) {
         std::ofstream{p} << t;
         fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write);
       }, true},
      {"fifo", [](const fs::path& p, const std::string&) { ::mkfifo(p.c_str(), 0644); }, true},
      {"above the limit", [](const fs::path& p, const std::string& t) {
         std::ofstream{p} << t;
         fs::resize_file(p, MemIniFile::kMaxFileSize + 1);  // sparse
       }, true},
      {"folder", [](const fs::path& p, const std::string&) { fs::create_directory(p); }, true},
  };
  for (const auto& c : cases) {
    if (c.name == std::string_view("write only") && ::geteuid() == 0) continue;  // root reads it
    SCOPED_TRACE(c.name);
    const fs::path p = dir_ / (std::string(c.name) + ".ini");
    c.make(p, text);
    const auto before = Stamp(p);
    const MemIniFile ini(FromPath(p));
    EXPECT_EQ(ini.ReadError().has_value(), c.unreadable);
    // With no error value_or answers x, so this fails only when a reason is present and empty.
    EXPECT_FALSE(ini.ReadError().value_or("x").empty());  // a reason when there is one
    EXPECT_EQ(ini.ReadInteger(u"Form", u"F1_W", 320), 320);
    // UpdateFile refuses exactly the unreadable files, whose lstat fields must then be unchanged;
    // the readable ones end as empty files.
    EXPECT_EQ(ini.UpdateFile(), !c.unreadable);
    if (c.unreadable)
      EXPECT_EQ(Stamp(p), before);
    else
      EXPECT_EQ(fs::file_size(p), 0u);
  }
}

// A file at the limit is written back larger (a blank line a section); the
// file written is taken again, and so is the one written from that. One
// above the limit that is not as this class writes it is refused.
TEST_F(MemIniFileOnDisk, AFileTakenAtTheLimitIsTakenAgainOnceWritten) {
  const std::string head = "[Form]\nF1_X=40\n[File]\nZFold=";
  // The run of a is sized so that head, run and final line feed together make exactly kMaxFileSize
  // bytes.
  std::string text = head + std::string(MemIniFile::kMaxFileSize - head.size() - 1, 'a') + "\n";
  ASSERT_EQ(text.size(), MemIniFile::kMaxFileSize);
  std::ofstream(dir_ / "z.ini", std::ios::binary) << text;
  // Pass 0 reads the file at the limit; writing adds F1_Y and a blank line after each section, so
  // the file grows past the limit, and pass 1 must still read it as text this class wrote.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    MemIniFile ini(Path("z.ini"));
    ASSERT_FALSE(ini.ReadError().has_value()) << *ini.ReadError();
    EXPECT_EQ(ini.ReadInteger(u"Form", u"F1_X", 0), 40);
    ini.WriteInteger(u"Form", u"F1_Y", 30);
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_GT(fs::file_size(dir_ / "z.ini"), MemIniFile::kMaxFileSize);
  }
  // The comment line makes the text differ from what this class writes and puts it above the
  // limit, so it is refused and reads give defaults.
  text.insert(0, "; a comment\n");  // no longer as written here
  std::ofstream(dir_ / "z.ini", std::ios::binary) << text;
  const MemIniFile refused(Path("z.ini"));
  EXPECT_EQ(refused.ReadError().value_or(""), "larger than 16777216 bytes");
  EXPECT_EQ(refused.ReadInteger(u"Form", u"F1_X", 0), 0);
}

}  // namespace
}  // namespace zv
