#include "platform/Files.h"
#include "platform/Images.h"
#include "platform/qt/QtImageDecoder.h"
#include "support/TempDir.h"

#include <QImage>
#include <QImageWriter>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace zv {
namespace {
namespace fs = std::filesystem;

class ImageFiles : public ::testing::Test {
 protected:
  test::TempDir temp;
  const fs::path dir = temp.path();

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
