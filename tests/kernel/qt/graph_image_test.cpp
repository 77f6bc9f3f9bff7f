/*
 * Pixel checks of picture drawing with GLImage and GLImage2: files are written to a temporary
 * directory and read through the Qt image decoder. The pictures must keep their rows upright, turn
 * counter-clockwise about the bottom-left corner, crop to fractions of the file, show a
 * placeholder in narrow boxes and draw nothing for a damaged file. Quarters paints four coloured
 * quarters so that any flip or turn moves a known colour to a known pixel.
 */
#include "graph_pixels.h"
#include "platform/Files.h"
#include "platform/qt/QtImageDecoder.h"
#include "support/TempDir.h"

#include <QPainter>

#include <filesystem>

namespace zv::test {
namespace {
namespace fs = std::filesystem;

constexpr Argb kYellow = 0xFFFFFF00;

class GraphImagePixels : public GraphPixels {
 protected:
  TempDir temp;
  // dir is initialised from temp, so temp must stay declared first.
  const fs::path dir = temp.path();
  void SetUp() override {
    GraphPixels::SetUp();
    InstallQtImageDecoder().Clear();
  }
  // The decoder is unset after each test so it does not outlive the fixture.
  void TearDown() override { SetImageDecoder(nullptr); }
  // w × h, quarters red, green (top) and blue, yellow (bottom).
  std::u16string Quarters(const char* name, int w, int h) {
    QImage q(w, h, QImage::Format_RGB32);
    QPainter p(&q);
    p.fillRect(0, 0, w / 2, h / 2, QColor::fromRgba(kRed));
    // Using w − w / 2 for the right half covers odd sizes: for w = 201 the left half is 100 wide
    // and the right half 101.
    p.fillRect(w / 2, 0, w - w / 2, h / 2, QColor::fromRgba(kGreen));
    p.fillRect(0, h / 2, w / 2, h - h / 2, QColor::fromRgba(kBlue));
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, QColor::fromRgba(kYellow));
    p.end();
    return Save(q, name);
  }
  std::u16string Save(const QImage& q, const char* name) {
    const fs::path p = dir / name;
    // A failed save shows up here rather than as a wrong colour later.
    EXPECT_TRUE(q.save(QString::fromStdString(p.string())));
    return FromPath(p);
  }
};

TEST_F(GraphImagePixels, AFittedImageKeepsItsRowsTheRightWayUp) {
  MakeLayer(200, 200, -50, -100, 1);  // pixel = (x + 50, 100 - y)
  // Box (0, 0)-(100, -10), mode 1: the 200 × 100 image covers y -50 to 0.
  EXPECT_EQ(g->GLImage(0, 0, 100, -10, 1, Quarters("q.png", 200, 100)), GLDrawn);
  // Drawing x 0 to 100 are columns 50 to 150 and y −50 to 0 are rows 150 to 100, so (55, 105) is
  // in the picture's top-left quarter and must be red.
  EXPECT_EQ(Px(55, 105), kRed);
  EXPECT_EQ(Px(145, 105), kGreen);
  EXPECT_EQ(Px(55, 145), kBlue);
  EXPECT_EQ(Px(145, 145), kYellow);
  // Rows 95 and 155 lie just outside rows 100 to 150, which the picture covers.
  EXPECT_EQ(Px(100, 95), kWhite);
  EXPECT_EQ(Px(100, 155), kWhite);
}

TEST_F(GraphImagePixels, ATurnedImageTurnsCounterClockwiseAboutItsBottomLeft) {
  const std::u16string q = Quarters("q.bmp", 200, 100);
  MakeLayer(200, 200, -100, -50, 1);  // pixel = (x + 100, 150 - y)
  g->GLImage2(0, 0, 100, 50, 0, 0, 1, 90, q);
  // A quarter turn about (0, 0) sends the red quarter, at x 0 to 50 and y 25 to 50, to x −50 to
  // −25 and y 0 to 50; pixel (62, 125) is (−38, 25).
  EXPECT_EQ(Px(62, 125), kRed);     // left of and above the corner
  EXPECT_EQ(Px(62, 75), kGreen);
  EXPECT_EQ(Px(87, 125), kBlue);
  EXPECT_EQ(Px(87, 75), kYellow);
  EXPECT_EQ(Px(125, 140), kWhite);  // where the unturned image would be
  MakeLayer(200, 200, -100, -50, 1);
  g->GLImage2(0, 0, 100, 50, 0, 0, 1, 0, q);
  const QImage straight = Snapshot();
  EXPECT_EQ(Px(125, 140), kBlue);
  // A full turn either way must give exactly the unturned pixels.
  for (double dan : {360.0, -360.0}) {
    MakeLayer(200, 200, -100, -50, 1);
    g->GLImage2(0, 0, 100, 50, 0, 0, 1, dan, q);
    EXPECT_EQ(Snapshot(), straight) << dan;
  }
}

TEST_F(GraphImagePixels, ACropShowsTheMiddleColumnsOfTheBottomRows) {
  QImage cols(400, 200, QImage::Format_RGB32);
  cols.fill(QColor::fromRgba(kBlack));
  const Argb c[] = {kRed, kGreen, kBlue, kYellow};
  for (int i = 0; i < 4; ++i)
    for (int y = 100; y < 200; ++y)
      for (int x = 0; x < 100; ++x) cols.setPixel(i * 100 + x, y, c[i]);
  // Origin fractions (0.25, 0) and width fraction 0.5 take columns 100 to 299, green then blue,
  // from the coloured bottom rows; the black top half must not show.
  g->GLImage2(0, 0, 100, 25, 0.25, 0, 0.5, 0, Save(cols, "cols.tif"));
  EXPECT_EQ(Px(25, 88), kGreen);
  EXPECT_EQ(Px(75, 88), kBlue);
  // Rows 75 to 99 are drawing y 0 to 25, so all 2500 pixels of the box are green or blue.
  EXPECT_EQ(Count(QRect(0, 75, 100, 25), kGreen) + Count(QRect(0, 75, 100, 25), kBlue), 2500);
}

TEST_F(GraphImagePixels, ANarrowBoxShowsTheBluePlaceholder) {
  const std::u16string q = Quarters("q.jpg", 20, 20);
  EXPECT_EQ(g->GLImage(10, 10, 13, 60, 0, q), GLDrawn);
  // The placeholder is an outline: the edge columns 10 and 13 are blue and column 11 stays white.
  EXPECT_EQ(Px(10, 60), kBlue);
  EXPECT_EQ(Px(13, 60), kBlue);
  EXPECT_EQ(Px(11, 60), kWhite);
  const QImage shown = Snapshot();
  // A box one pixel wide returns GLDot and leaves every pixel unchanged.
  EXPECT_EQ(g->GLImage(20, 10, 21, 60, 0, q), GLDot);
  EXPECT_EQ(Snapshot(), shown);
}

TEST_F(GraphImagePixels, ADamagedFileDrawsNothing) {
  // The file starts like a PNG but holds no decodable picture; both fit modes still return GLDrawn
  // and paint nothing.
  const fs::path p = dir / "bad.png";
  FILE* f = std::fopen(p.c_str(), "wb");
  std::fputs("\x89PNG\r\n\x1a\n broken", f);
  std::fclose(f);
  for (int fm : {0, 1}) EXPECT_EQ(g->GLImage(10, 10, 60, 60, fm, FromPath(p)), GLDrawn);
  EXPECT_EQ(Count(QRect(0, 0, 100, 100), kWhite), 10000);
}

}  // namespace
}  // namespace zv::test
