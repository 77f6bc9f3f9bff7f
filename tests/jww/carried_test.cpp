// Files carried inside a drawing: reading them into the image folder,
// unpacking, packing, copying and deleting them, with safe names only.
#include "jww/JwwUnit.h"

#include "platform/Files.h"
#include "platform/SafeFile.h"
#include "support/JwwBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <optional>

#include <sys/resource.h>

namespace zv {
namespace {

namespace fs = std::filesystem;
using test::JwwBuilder;

// Adds i >> 8 so that the pattern does not repeat every 256 bytes, which means a shifted or
// truncated copy does not compare equal.
std::vector<uint8_t> Data(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
  return v;
}

// Reads through the library's own file reader, with the path passed as UTF-16 from FromUtf8.
std::vector<uint8_t> Load(const fs::path& p) {
  std::vector<uint8_t> v;
  ReadFileBytes(FromUtf8(p.string()), v);
  return v;
}

// Plants fixture files directly through std::ofstream, without the code under test.
void Save(const fs::path& p, const std::vector<uint8_t>& v) {
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(v.data()), static_cast<std::streamsize>(v.size()));
}

// Sorted, so the comparisons do not depend on the order in which the directory is listed.
std::vector<std::string> Listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Seven entries: two plain names, an empty name that declares 100 bytes, b.gz with 0 bytes, and
// three names the reader refuses (a parent step, an absolute path and a backslash path).
JwwBuilder CarriedDrawing() {
  JwwBuilder b(700);
  b.line({});
  b.carried(u"a.png", Data(5000, 1));
  b.carriedRaw("", 100, {});     // no name: no content bytes follow
  b.carriedRaw("b.gz", 0, {});
  b.carried(u"../x", Data(10, 2));
  b.carried(u"/abs", Data(3, 3));
  b.carried(u"sub\\c", Data(2, 4));
  b.carried(u"写真.png", Data(4, 5));
  return b;
}

// BindImageExp makes the reader write each safe entry into BindImageFolder.
TEST(JwwCarried, ReaderWritesOnlySafeNamesIntoTheFolder) {
  test::TempDir dir;
  fs::create_directory(dir.path() / "img");
  TJwwData d;
  d.BindImageFolder = FromUtf8((dir.path() / "img").string() + "/");
  d.BindImageExp = true;
  const auto file = CarriedDrawing().build();
  ASSERT_TRUE(d.ReadFromMemory(file)) << d.LastLoad.message;
  // The read consumes the whole file even though refused entries are skipped on disk.
  EXPECT_EQ(d.LastLoad.bytesRead, file.size());
  // All seven entries are recorded, including the refused ones, with their declared sizes.
  ASSERT_EQ(d.BindImageN, 7);
  EXPECT_EQ(d.BindImage[0], (TBindImageType{u"a.png", 5000, false}));
  EXPECT_EQ(d.BindImage[1], (TBindImageType{u"", 100, false}));
  EXPECT_EQ(d.BindImage[6].Fname, u"写真.png");
  EXPECT_EQ(d.LastLoad.unsafeNames, 3);
  EXPECT_EQ(Listing(dir.path() / "img"), (std::vector<std::string>{"a.png", "写真.png"}));
  // The parent folder holds only img, so ../x did not land beside it.
  EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"img"}));
  EXPECT_EQ(Load(dir.path() / "img" / "a.png"), Data(5000, 1));
  EXPECT_EQ(Load(dir.path() / "img" / "写真.png"), Data(4, 5));
  EXPECT_EQ(d.EntLineN, 1);
}

// A link placed in the folder under a carried file's name is replaced, never
// written through.
TEST(JwwCarried, ReaderReplacesLinksInsteadOfFollowingThem) {
  // A symlink named a.png points at a file in another folder; after the read, a.png is a regular
  // file with the carried bytes and the target is unchanged.
  test::TempDir dir, outside;
  const auto v = Data(3, 9);
  Save(outside.path() / "victim", v);
  fs::create_symlink(outside.path() / "victim", dir.path() / "a.png");
  TJwwData d;
  d.BindImageFolder = dir.folder();
  d.BindImageExp = true;
  ASSERT_TRUE(d.ReadFromMemory(CarriedDrawing().build()));
  EXPECT_FALSE(fs::is_symlink(dir.path() / "a.png"));
  EXPECT_EQ(Load(dir.path() / "a.png"), Data(5000, 1));
  EXPECT_EQ(Load(outside.path() / "victim"), v);
}

// With only BindImageExr set, the section is walked and its entries are listed, but nothing is
// written.
TEST(JwwCarried, SwitchesDecideWhetherTheSectionIsRead) {
  test::TempDir dir;
  const auto file = CarriedDrawing().build();
  TJwwData d;
  d.BindImageFolder = dir.folder();
  d.BindImageExr = true;
  ASSERT_TRUE(d.ReadFromMemory(file));
  EXPECT_EQ(d.BindImageN, 7);
  EXPECT_TRUE(Listing(dir.path()).empty());

  // With both switches off, the section is not read: no entries are recorded and reading stops
  // before the end of the file.
  d.BindImageExr = false;
  ASSERT_TRUE(d.ReadFromMemory(file));
  EXPECT_EQ(d.BindImageN, 0);
  EXPECT_LT(d.LastLoad.bytesRead, file.size());
}

// A section cut inside a file's contents fails the load and leaves no partial file.
TEST(JwwCarried, CutSectionFailsWithoutPartialFiles) {
  test::TempDir dir;
  JwwBuilder b(700);
  b.carried(u"a.png", Data(5000, 1));
  const auto file = b.build();
  TJwwData d;
  d.BindImageFolder = dir.folder();
  d.BindImageExp = true;
  // The cuts fall at the last byte, inside the content, and four bytes before the 5000 content
  // bytes begin. Each fails with "File I/O Error" and leaves the folder empty.
  for (const size_t cut : {file.size() - 1, file.size() - 4000, file.size() - 5004}) {
    EXPECT_FALSE(d.ReadFromMemory(std::span(file).first(cut)));
    EXPECT_EQ(d.LastLoad.message, "File I/O Error");
    EXPECT_TRUE(Listing(dir.path()).empty());
  }
}

// The drawing still loads. The two safe names count as unwritten, with the first one and
// strerror(ENOENT) recorded.
TEST(JwwCarried, UnwritableFolderStillReadsTheDrawing) {
  TJwwData d;
  d.BindImageFolder = u"/nonexistent-zv-folder/";
  d.BindImageExp = true;
  EXPECT_TRUE(d.ReadFromMemory(CarriedDrawing().build()));
  EXPECT_EQ(d.LastLoad.unwrittenFiles, 2);
  EXPECT_EQ(d.LastLoad.firstUnwritten, u"a.png");
  EXPECT_EQ(d.LastLoad.unwrittenReason, std::strerror(ENOENT));
  EXPECT_EQ(d.BindImageN, 7);
}

// A file that cannot be written whole, whether the reader writes it or
// unpacks it, is counted with the system's reason (here the file-size
// limit); its partial output is removed.
TEST(JwwCarried, FailedWritesKeepTheSystemsReason) {
  // Exceeding RLIMIT_FSIZE raises SIGXFSZ. Ignoring it makes the write fail with EFBIG instead of
  // ending the process.
  std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the test
  rlimit was{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &was), 0);
  // Only the soft limit is lowered to 4000 bytes and the hard limit is kept, so `was` can be
  // restored afterwards.
  const rlimit low{4000, was.rlim_max};
  struct Case {
    const char* what;
    std::u16string name;
    std::vector<uint8_t> content;
    bool limitedRead;  // the limit already holds while the reader writes the file
    std::vector<std::string> left;
  };
  // big.png (5000 bytes) already exceeds the limit while the reader writes it, so nothing is left
  // on disk and unpacking finds nothing to do. The gzip of 30000 bytes stays under the limit and
  // is written whole, but unpacking it does not fit, so only the .gz remains.
  const Case cases[] = {
      {"written by the reader", u"big.png", Data(5000, 2), true, {}},
      {"unpacked", u"small.bmp.gz", test::GzipBytes(Data(30000, 1)), false, {"small.bmp.gz"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    JwwBuilder b(700);
    b.carried(c.name, c.content);
    TJwwData d;
    d.BindImageFolder = dir.folder();
    d.BindImageExp = true;
    if (c.limitedRead) {
      ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
    }
    const bool read = d.ReadFromMemory(b.build());
    // The limit is set again before BindImageExplode, so both cases unpack under it.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
    const bool unpacked = d.BindImageExplode();
    ::setrlimit(RLIMIT_FSIZE, &was);
    EXPECT_TRUE(read) << d.LastLoad.message;
    EXPECT_EQ(unpacked, c.limitedRead);  // nothing to unpack after a failed write
    EXPECT_EQ(d.LastLoad.unwrittenFiles, 1);
    EXPECT_EQ(d.LastLoad.firstUnwritten, c.name);
    EXPECT_EQ(d.LastLoad.unwrittenReason, std::strerror(EFBIG));
    EXPECT_EQ(Listing(dir.path()), c.left);
  }
}

// Refused names are counted once per entry, with the first of them, whether
// the reader writes files or only walks the section; a reload starts afresh.
TEST(JwwCarried, RefusedNamesAreCountedTheSameInEveryMode) {
  // One TJwwData is reused across the modes, so equal counts each time show that a reload resets
  // them. The empty name is recorded but not counted among the five refused names.
  test::TempDir dir;
  JwwBuilder b(700);
  b.carried(u"ok.bmp", Data(6, 1));
  b.carriedRaw("", 0, {});
  b.carried(u"%temp%sub/img0.bmp", Data(7, 2));
  b.carried(u"../x.bmp", Data(3, 3));
  b.carried(u"a\\b.bmp", Data(2, 4));
  b.carried(u"..", Data(1, 5));
  b.carried(u"%temp%sub/img1.bmp", Data(9, 6));
  const auto file = b.build();
  struct Mode {
    const char* name;
    std::u16string folder;
    bool exp, exr;
    int32_t unwritten;
    std::vector<std::string> written;
  };
  const std::vector<std::string> ok{"ok.bmp"}, none;
  const Mode modes[] = {
      {"writing", dir.folder(), true, false, 0, ok},
      {"writing and reading", dir.folder(), true, true, 0, ok},
      {"reading only", dir.folder(), false, true, 0, none},
      {"no folder", u"/nonexistent-zv-folder/", true, true, 1, none},
  };
  TJwwData d;
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.name);
    d.BindImageFolder = m.folder;
    d.BindImageExp = m.exp;
    d.BindImageExr = m.exr;
    ASSERT_TRUE(d.ReadFromMemory(file)) << d.LastLoad.message;
    EXPECT_EQ(d.BindImageN, 7);
    EXPECT_EQ(d.LastLoad.unsafeNames, 5);
    EXPECT_EQ(d.LastLoad.firstUnsafeName, u"%temp%sub/img0.bmp");
    EXPECT_EQ(d.LastLoad.unwrittenFiles, m.unwritten);
    EXPECT_EQ(Listing(dir.path()), m.written);
    // ok.bmp is removed so that the next mode's listing shows only what that mode wrote.
    fs::remove(dir.path() / "ok.bmp");
  }
}

// Builds entries by hand with size 0, without the reader. A file is planted under the entry's name
// only when content is given.
class JwwCarriedFolder : public ::testing::Test {
 protected:
  void Add(const std::u16string& name, std::optional<std::vector<uint8_t>> content) {
    d.BindImage.push_back({name, 0, false});
    // BindImageN is kept equal to the vector's size by hand.
    d.BindImageN = static_cast<int32_t>(d.BindImage.size());
    if (content) Save(dir.path() / ToPath(name), *content);
  }
  test::TempDir dir;
  TJwwData d;
  void SetUp() override { d.BindImageFolder = dir.folder(); }
};

TEST_F(JwwCarriedFolder, UnpackAndRelease) {
  const auto photo = Data(3000, 9), plan = Data(10, 1), b = Data(20, 2), evil = Data(5, 3);
  const auto bad = Data(40, 4), clash = Data(6, 5);
  Add(u"bad.png.gz", bad);                                            // not gzip
  Add(u"Photo.JPG.GZ", test::GzipBytes(photo, "", 1600000000));
  Add(u"a.png.gz", test::GzipBytes(b, "sub/b.png"));
  Add(u"d.gz", test::GzipBytes(evil, "..\\..\\evil"));
  Add(u"c.png.gz", test::GzipBytes(clash, "plan.png"));      // would overwrite plan.png
  Add(u"plan.png", plan);
  Add(u"missing.gz", std::nullopt);
  EXPECT_FALSE(d.BindImageExplode());
  EXPECT_EQ(Load(dir.path() / "Photo.JPG"), photo);
  EXPECT_EQ(FileModTime(dir.folder() + u"Photo.JPG"), 1600000000);
  EXPECT_EQ(Load(dir.path() / "b.png"), b);
  EXPECT_EQ(Load(dir.path() / "evil"), evil);
  EXPECT_EQ(Load(dir.path() / "c.png"), clash);
  EXPECT_EQ(Load(dir.path() / "plan.png"), plan);
  EXPECT_FALSE(fs::exists(dir.path() / "bad.png"));  // partial output removed
  EXPECT_FALSE(fs::exists(dir.path() / "a.png"));

  // BindImageDeleteGzFile removes the .gz entries' files. BindImageDeleteNonGzFile then removes
  // plan.png and also the files unpacking produced, so the folder ends up empty.
  d.BindImageDeleteGzFile();
  EXPECT_EQ(Listing(dir.path()),
            (std::vector<std::string>{"Photo.JPG", "b.png", "c.png", "evil", "plan.png"}));
  d.BindImageDeleteNonGzFile();
  EXPECT_TRUE(Listing(dir.path()).empty());
}

TEST_F(JwwCarriedFolder, UnpackStopsAtTheOutputLimit) {
  // Ten MiB of zeros compress to a few KiB. With the output limit at 1 MiB, unpacking stops, no
  // output is kept, and the reason names the limit.
  const auto zeros = std::vector<uint8_t>(10 << 20, 0);
  Add(u"bomb.bmp.gz", test::GzipBytes(zeros));
  d.Limits.maxUnpackedBytes = 1 << 20;
  EXPECT_FALSE(d.BindImageExplode());
  EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"bomb.bmp.gz"}));
  EXPECT_EQ(d.LastLoad.unwrittenReason, "damaged, or larger than 1 MiB unpacked");
}

// Every operation is run against a name that leads out of the folder, "..", a bare ".gz" and a
// folder. The outside file stays unchanged, the folder stays, and Explode and Pack still report
// success.
TEST_F(JwwCarriedFolder, UnsafeNamesAreNeverTouched) {
  test::TempDir outside;
  const auto v = Data(3, 1);
  Save(outside.path() / "victim", v);
  const std::string rel = "../" + outside.path().filename().string() + "/victim";
  Add(FromUtf8(rel), std::nullopt);
  Add(u"..", std::nullopt);
  Add(u".gz", std::nullopt);
  fs::create_directory(dir.path() / "x");
  Add(u"x", std::nullopt);  // a folder is not a carried file
  d.BindImageDeleteGzFile();
  d.BindImageDeleteNonGzFile();
  d.BindImageDeleteFile();
  d.BindImageCopy(outside.folder());
  EXPECT_TRUE(d.BindImageExplode());
  EXPECT_TRUE(d.BindImagePack());
  EXPECT_EQ(Load(outside.path() / "victim"), v);
  EXPECT_TRUE(fs::is_directory(dir.path() / "x"));
}

// Packing renames the entry a.bmp to a.bmp.gz. It leaves b.gz, which already ends in .gz, and
// gone.png, which has no file, as they are, and still returns true.
TEST_F(JwwCarriedFolder, PackCopyAndDelete) {
  const auto bmp = Data(4000, 7), gz = Data(9, 1);
  Add(u"a.bmp", bmp);
  Add(u"b.gz", gz);
  Add(u"gone.png", std::nullopt);
  ASSERT_TRUE(d.BindImagePack());
  EXPECT_EQ(d.BindImage[0].Fname, u"a.bmp.gz");
  EXPECT_EQ(d.BindImage[1].Fname, u"b.gz");
  EXPECT_EQ(d.BindImage[2].Fname, u"gone.png");
  const auto packed = Load(dir.path() / "a.bmp.gz");
  const auto t = static_cast<uint32_t>(*FileModTime(dir.folder() + u"a.bmp"));
  ASSERT_GE(packed.size(), 10u);
  // The header holds the gzip magic, deflate (8), no flags (so no stored name), and the source
  // file's modification time, low byte first.
  EXPECT_EQ(std::vector<uint8_t>(packed.begin(), packed.begin() + 8),
            (std::vector<uint8_t>{0x1F, 0x8B, 8, 0, static_cast<uint8_t>(t), static_cast<uint8_t>(t >> 8),
                                  static_cast<uint8_t>(t >> 16), static_cast<uint8_t>(t >> 24)}));
  EXPECT_EQ(Load(dir.path() / "a.bmp"), bmp);  // kept

  test::TempDir dst;
  // The destination is taken without a trailing separator. Only a.bmp arrives: neither .gz file is
  // copied and gone.png has no file.
  d.BindImageCopy(FromUtf8(dst.path().string()));  // no trailing separator
  EXPECT_EQ(Listing(dst.path()), (std::vector<std::string>{"a.bmp"}));
  EXPECT_EQ(Load(dst.path() / "a.bmp"), bmp);

  // BindImageDeleteFile removes the files of the current entries (a.bmp.gz and b.gz). After
  // BindImageInit clears the entries, BindImageDeleteNonGzFile has nothing to match and a.bmp
  // stays.
  d.BindImageDeleteFile();
  EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"a.bmp"}));
  d.BindImageInit();
  d.BindImageDeleteNonGzFile();
  EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"a.bmp"}));
}

}  // namespace
}  // namespace zv
