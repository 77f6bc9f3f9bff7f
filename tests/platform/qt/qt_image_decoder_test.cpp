#include "platform/Files.h"
#include "platform/Images.h"
#include "platform/MemoryRoom.h"
#include "platform/qt/QtImageDecoder.h"
#include "support/PngBytes.h"
#include "support/TempDir.h"
#include "support/TroubleNotes.h"

#include <QImage>
#include <QImageWriter>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>

namespace zv {
namespace {
namespace fs = std::filesystem;
using test::PngHeader;

constexpr uint64_t kMiB = uint64_t{1} << 20;

class ImageFiles : public ::testing::Test {
 protected:
  test::TempDir temp;
  const fs::path dir = temp.path();

  void TearDown() override { SetMemoryRoomCap(UINT64_MAX); }

  std::u16string Write(const std::string& name, int w = 3, int h = 2) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(0xFF00FF00);
    img.setPixel(0, 0, 0xFFFF0000);
    const fs::path p = dir / name;
    EXPECT_TRUE(img.save(QString::fromStdString(p.string())));
    return FromPath(p);
  }
  std::u16string WriteBytes(const std::string& name, const std::string& bytes) {
    const fs::path p = dir / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return FromPath(p);
  }
  std::u16string WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    return WriteBytes(name, std::string(bytes.begin(), bytes.end()));
  }
  // Decodes path with room for room bytes beside the library reserve
  // (UINT64_MAX: the system's alone); whether it ran out of room.
  static bool OutOfRoom(ImageDecoder& dec, std::u16string_view path, uint64_t room, Bitmap& bmp) {
    SetMemoryRoomCap(room == UINT64_MAX ? UINT64_MAX : kLibraryReserve + room);
    bool out = false;
    try {
      bmp = dec.Decode(path);
    } catch (const std::bad_alloc&) {
      out = true;
    }
    SetMemoryRoomCap(UINT64_MAX);
    return out;
  }
};

TEST_F(ImageFiles, EveryFileTypeDecodesWithItsSize) {
  QtImageDecoder dec;
  for (const char* name : {"a.png", "a.bmp", "a.tif", "a.jpg"}) {
    const std::u16string p = Write(name);
    const auto size = dec.ReadSize(p);
    ASSERT_TRUE(size) << name;
    EXPECT_EQ(size->width, 3);
    EXPECT_EQ(size->height, 2);
    const Bitmap bmp = dec.Decode(p);
    ASSERT_FALSE(bmp.Empty()) << name;
    EXPECT_EQ(bmp.pixels.size(), 6u);
    if (std::string(name) != "a.jpg") {
      EXPECT_EQ(bmp.pixels[0], 0xFFFF0000u) << name;
    }
  }
  // Qt cannot write GIF: two pixels, red and blue, written by hand.
  const std::string gif("GIF89a\x02\x00\x01\x00\x80\x00\x00\xFF\x00\x00\x00\x00\xFF"
                        "\x2C\x00\x00\x00\x00\x02\x00\x01\x00\x00\x02\x02\x44\x0A\x00\x3B", 35);
  const Bitmap g = dec.Decode(WriteBytes("b.gif", gif));
  ASSERT_EQ(g.width, 2);
  EXPECT_EQ(g.pixels[0], 0xFFFF0000u);
  EXPECT_EQ(g.pixels[1], 0xFF0000FFu);
}

TEST_F(ImageFiles, DamagedOrMissingFilesAreRejected) {
  QtImageDecoder dec;
  const std::u16string bad = WriteBytes("bad.png", "\x89PNG\r\n\x1a\n garbage");
  EXPECT_TRUE(dec.Decode(bad).Empty());
  EXPECT_TRUE(dec.Decode(FromPath(dir / "none.png")).Empty());
  EXPECT_FALSE(dec.ReadSize(FromPath(dir / "none.png")));
}

// A cut file whose header is read: room is asked for the decoded pixels at
// the depth of their format, and only when the reader does not refuse the
// image by its allocation limit (60000 x 60000: 13 GiB). The decoding that
// breaks off then rejects the image.
TEST_F(ImageFiles, CutImagesAskRoomOnlyForWhatTheReaderWouldAllocate) {
  QtImageDecoder dec;
  const struct Case {
    const char* what;
    PngHeader header;
    uint64_t room;
    bool outOfRoom;
  } cases[] = {
      {"60000 x 60000, beyond the reader's limit", {60000, 60000}, UINT64_MAX, false},
      {"60000 x 60000, with no room", {60000, 60000}, kMiB, false},
      {"4000 x 4000, with room", {4000, 4000}, UINT64_MAX, false},
      {"4000 x 4000 (61 MiB), room below its pixels", {4000, 4000}, 60 * kMiB, true},
      {"4000 x 4000 (61 MiB), 100 MiB of room", {4000, 4000}, 100 * kMiB, false},
      {"4000 x 4000 at 16 bits (122 MiB), 100 MiB of room", {4000, 4000, 16}, 100 * kMiB, true},
  };
  for (const Case& c : cases) {
    const std::u16string p = WriteBytes("cut.png", test::CutPngBytes(c.header));
    Bitmap bmp;
    EXPECT_EQ(OutOfRoom(dec, p, c.room, bmp), c.outOfRoom) << c.what;
    EXPECT_TRUE(bmp.Empty()) << c.what;
  }
}

// Whole files decode to premultiplied ARGB. Room is asked for the decoded
// pixels and for a converted copy where the format is of another depth;
// one of the same depth is converted in place.
TEST_F(ImageFiles, WholeImagesAskRoomForACopyOnlyWhereTheConversionMakesOne) {
  QtImageDecoder dec;
  const struct Case {
    const char* what;
    PngHeader header;
    std::vector<uint8_t> rows;
    std::vector<uint32_t> pixels;
  } small[] = {
      {"RGBA", {2, 1}, {0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0x80}, {0xFFFF0000, 0x80000080}},
      {"RGB at 16 bits", {2, 1, 16, 2}, {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF},
       {0xFFFF0000, 0xFF0000FF}},
      {"grey", {2, 1, 8, 0}, {0, 0xFF}, {0xFF000000, 0xFFFFFFFF}},
  };
  for (const Case& c : small) {
    const std::u16string p = WriteBytes("a.png", test::PngBytes(c.header, c.rows));
    Bitmap bmp;
    EXPECT_FALSE(OutOfRoom(dec, p, UINT64_MAX, bmp)) << c.what;
    EXPECT_EQ(std::vector(bmp.pixels.begin(), bmp.pixels.end()), c.pixels) << c.what;
  }
  const struct Big {
    const char* what;
    PngHeader header;
    uint64_t room;
    bool outOfRoom;
  } big[] = {
      {"grey 4000 x 4000: 15 MiB, its copy 61 MiB", {4000, 4000, 8, 0}, 70 * kMiB, true},
      {"grey 4000 x 4000, room for both", {4000, 4000, 8, 0}, 80 * kMiB, false},
      {"RGBA 2000 x 2000: 15 MiB, converted in place", {2000, 2000}, 20 * kMiB, false},
  };
  for (const Big& c : big) {
    const std::vector<uint8_t> rows(c.header.RowBytes() * c.header.height, 0xFF);
    const std::u16string p = WriteBytes("big.png", test::PngBytes(c.header, rows));
    Bitmap bmp;
    EXPECT_EQ(OutOfRoom(dec, p, c.room, bmp), c.outOfRoom) << c.what;
    EXPECT_EQ(bmp.Empty(), c.outOfRoom) << c.what;
    if (!bmp.Empty()) {
      EXPECT_EQ(bmp.pixels.back(), 0xFFFFFFFFu) << c.what;
    }
  }
}

// A file that cannot be opened is noted with the system's reason; a file
// that is no image, or one the reader refuses, is only rejected.
TEST_F(ImageFiles, AFileThatCannotBeOpenedIsNotedAsGone) {
  QtImageDecoder dec;
  test::TroubleNotes troubles;
  const std::u16string none = FromPath(dir / "none.png");
  EXPECT_TRUE(dec.Decode(none).Empty());
  EXPECT_FALSE(dec.ReadSize(none));
  const test::TroubleNotes::Note gone{ImageTrouble::Gone, none, std::strerror(ENOENT)};
  EXPECT_EQ(troubles.notes, (std::vector{gone, gone}));
  troubles.notes.clear();
  EXPECT_TRUE(dec.Decode(WriteBytes("bad.png", "\x89PNG\r\n\x1a\n garbage")).Empty());
  EXPECT_TRUE(dec.Decode(WriteBytes("huge.png", test::CutPngBytes({60000, 60000}))).Empty());
  EXPECT_TRUE(troubles.notes.empty());
}

// Counts the calls that reach it.
class CountingDecoder final : public ImageDecoder {
 public:
  int sizes = 0, decodes = 0;
  std::optional<BitmapSize> ReadSize(std::u16string_view p) override {
    ++sizes;
    return inner.ReadSize(p);
  }
  Bitmap Decode(std::u16string_view p) override {
    ++decodes;
    return inner.Decode(p);
  }
  QtImageDecoder inner;
};

TEST_F(ImageFiles, TheCacheDecodesOnceUntilTheFileChanges) {
  CountingDecoder counting;
  ImageCache cache(counting);
  const std::u16string p = Write("a.png");
  EXPECT_EQ(cache.ReadSize(p)->width, 3);
  EXPECT_EQ(cache.Decode(p).width, 3);
  EXPECT_EQ(cache.Decode(p).width, 3);
  EXPECT_EQ(cache.ReadSize(p)->width, 3);
  EXPECT_EQ(counting.sizes, 1);
  EXPECT_EQ(counting.decodes, 1);
  Write("a.png", 5, 4);  // another size on disk
  EXPECT_EQ(cache.Decode(p).width, 5);
  EXPECT_EQ(counting.decodes, 2);
  cache.SetEnabled(false);
  cache.Decode(p);
  EXPECT_EQ(counting.decodes, 3);
  EXPECT_EQ(cache.Bytes(), 0u);
}

// The image folders are reused on every load, and carried images get the
// time stored with them: a file replaced by another of the same size with
// the same modification time must not show the old picture.
TEST_F(ImageFiles, TheCacheTellsApartAFileReplacedWithTheSameSizeAndTime) {
  CountingDecoder counting;
  ImageCache cache(counting);
  const auto stamp = std::chrono::file_clock::from_sys(
      std::chrono::sys_seconds(std::chrono::seconds(1'600'000'000)));
  const std::u16string p = Write("a.bmp");
  fs::last_write_time(dir / "a.bmp", stamp);
  const auto size = fs::file_size(dir / "a.bmp");
  EXPECT_EQ(cache.Decode(p).pixels[0], 0xFFFF0000u);
  fs::remove(dir / "a.bmp");
  QImage other(3, 2, QImage::Format_RGB32);
  other.fill(0xFF0000FF);
  ASSERT_TRUE(other.save(QString::fromStdString((dir / "a.bmp").string())));
  fs::last_write_time(dir / "a.bmp", stamp);
  ASSERT_EQ(fs::file_size(dir / "a.bmp"), size);
  EXPECT_EQ(cache.Decode(p).pixels[0], 0xFF0000FFu);
  EXPECT_EQ(counting.decodes, 2);
}

TEST_F(ImageFiles, TheCacheDropsTheLeastRecentlyUsedOverItsCap) {
  CountingDecoder counting;
  ImageCache cache(counting, 100 * 4);  // room for 100 pixels
  const std::u16string a = Write("a.png", 8, 8), b = Write("b.png", 8, 8);
  cache.Decode(a);
  cache.Decode(b);  // 128 pixels: a goes
  EXPECT_EQ(cache.Bytes(), 64u * 4);
  cache.Decode(b);
  EXPECT_EQ(counting.decodes, 2);
  const Bitmap again = cache.Decode(a);
  EXPECT_EQ(counting.decodes, 3);
  EXPECT_EQ(again.pixels[0], 0xFFFF0000u);
}

}  // namespace
}  // namespace zv
