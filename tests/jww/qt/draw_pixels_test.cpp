// Drawing documents onto a QImage (antialiasing off): which object wins a
// pixel, layer colours, the dash phase, block members in place, image texts,
// and the real drawing from the CAD program.
#include "../draw_fixture.h"

#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtImageDecoder.h"
#include "support/TempDir.h"

#include <QImage>

#include <filesystem>
#include <numbers>

namespace zv::test {
namespace {

namespace fs = std::filesystem;

constexpr Argb kWhite = 0xFFFFFFFF;
constexpr Argb kRed = 0xFFFF0000;

class DrawPixels : public ::testing::Test {
 protected:
  ScopedAtt scoped;
  TgraAttribute& att = scoped.att;
  QImage img;
  std::unique_ptr<QtCanvas> canvas;
  std::unique_ptr<TGraph> graph;
  TJwwData doc;
  TempDir dir;

  void SetUp() override {
    SetPens(att);
    InstallQtImageDecoder();
    doc.BindImageFolder = dir.folder();
  }
  void TearDown() override {
    graph.reset();
    Graph = nullptr;
  }
  void Load(const JwwBuilder& b) {
    ASSERT_TRUE(doc.ReadFromMemory(b.build()));
    doc.BindImageFolder = dir.folder();
  }
  // A fresh w × h layer image showing the view from (minX, minY), drawn.
  QImage Render(int w = 200, int h = 200, double minX = 0, double minY = 0, double scale = 1) {
    graph.reset();
    img = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    canvas = std::make_unique<QtCanvas>(img);
    canvas->SetAntialiasing(false);
    graph = std::make_unique<TGraph>(canvas.get());
    Graph = graph.get();
    SetView(minX, minY, scale, w, h);
    canvas->BeginScene();
    graph->GCls(att.GetBackColor());
    doc.GLDrawALL();
    canvas->EndScene();
    return img;
  }
  // The pixel at drawing point (x, y).
  Argb At(double x, double y) const {
    return img.pixel(static_cast<int>((x - ViewMinX) * ViewScale),
                     static_cast<int>(ViewH - (y - ViewMinY) * ViewScale));
  }
  void WriteRedPng(const std::string& name) {
    QImage red(4, 4, QImage::Format_ARGB32);
    red.fill(kRed);
    ASSERT_TRUE(red.save(QString::fromStdString((dir.path() / name).string())));
  }
};

TEST_F(DrawPixels, LaterKindsCoverEarlierOnes) {
  WriteRedPng("red.png");
  JwwBuilder b(600);
  // Listed first, but lines come after filled areas: the line wins.
  b.line(Line(10, 50, 190, 50, Att(3)));
  b.solid(Rect(40, 30, 80, 70, Att(10), 0x0000FF00));  // green, own colour
  // An image under a filled area: the area wins.
  b.text(Text(120, 120, u"^@BM%temp%red.png,40,40", 5, Att(1)));
  b.solid(Rect(130, 130, 150, 150, Att(2)));
  // A block member's filled area covers a top-level line and text.
  b.line(Line(10, 100, 190, 100, Att(4)));
  b.text(Text(20, 95, u"文字", 10, Att(5)));
  b.insert(Ins(1, 0, 0));
  b.beginDef(Def(1)).solid(Rect(15, 90, 40, 110, Att(6))).endDef();
  Load(b);
  Render();
  EXPECT_EQ(At(60, 50), PenColor(3));
  EXPECT_EQ(At(50, 40), 0xFF00FF00u);
  EXPECT_EQ(At(140, 140), PenColor(2));
  EXPECT_EQ(At(125, 125), kRed);
  EXPECT_EQ(At(30, 100), PenColor(6));
  EXPECT_EQ(At(60, 100), PenColor(4));
}

TEST_F(DrawPixels, LayerStatesColourOrHide) {
  JwwBuilder b(600);
  StoreLayerStates(b);
  for (uint16_t layer = 0; layer < 3; ++layer)
    b.line(Line(10, 50 + 20 * layer, 190, 50 + 20 * layer, Att(3, 1, layer)));
  Load(b);
  doc.SetGAttLayer();
  Render();
  EXPECT_EQ(At(100, 50), PenColor(3));
  EXPECT_EQ(At(100, 70), 0xFF808080u);
  EXPECT_EQ(At(100, 90), kWhite);
  att.SetAll1Color(true, kRed);
  Render();
  EXPECT_EQ(At(100, 50), kRed);
  EXPECT_EQ(At(100, 70), kRed);
  EXPECT_EQ(At(100, 90), kWhite);
}

TEST_F(DrawPixels, DashPatternRestartsOnTheSecondLine) {
  // Dash 0.36, gap 0.64 at scale 10: the second line (6, 5)-(7, 5) starts
  // with a dash over 60-63.6 px and is blank at 66 px.
  att.SetAttrTypseg(2, 2);
  att.SetAttrTyppat(2, std::vector<double>{0.36, -0.64});
  att.SetAttrTypPit(2);
  JwwBuilder b(600);
  b.line(Line(5, 5, 6, 5, Att(3, 2))).line(Line(6, 5, 7, 5, Att(3, 2)));
  Load(b);
  Render(100, 100, 0, 0, 10);
  EXPECT_EQ(img.pixel(61, 50), PenColor(3));
  EXPECT_EQ(img.pixel(66, 50), kWhite);
}

TEST_F(DrawPixels, BlockMemberLineInPlace) {
  JwwBuilder b(600);
  b.insert(Ins(1, 100, 50, 0, 2, 1));
  b.beginDef(Def(1)).line(Line(0, 0, 10, 0, Att(3))).endDef();
  Load(b);
  Render();
  EXPECT_EQ(img.pixel(101, 150), PenColor(3));
  EXPECT_EQ(img.pixel(119, 150), PenColor(3));
  EXPECT_EQ(img.pixel(125, 150), kWhite);
}

TEST_F(DrawPixels, ImageTextsFromTheImageFolder) {
  WriteRedPng("pic.png");
  for (const auto& [text, red] : {std::pair{u"^@BM%temp%pic.png,40,40", true},
                                  std::pair{u"^@BM%TEMP%pic.png,40,40", false}}) {
    JwwBuilder b(600);
    b.text(Text(50, 50, text, 5, Att(4)));
    Load(b);
    Render();
    EXPECT_EQ(At(70, 70) == kRed, red) << ToUtf8(text);
  }
}

#ifdef ZV_FIXTURES_DIR
const fs::path kSample = fs::path(ZV_FIXTURES_DIR) / "jww" / "sample.jww";

TEST_F(DrawPixels, RealDrawingIsDrawnWithTheSamePixelsWithOrWithoutSkipping) {
  if (!fs::exists(kSample)) GTEST_SKIP() << "no real drawing at " << kSample;
  ASSERT_TRUE(doc.FileIn(kSample.u16string()));
  doc.SetGAttLayer();
  ZahyoMinX = ZahyoMinY = -200;
  ZahyoMaxX = ZahyoMaxY = 200;
  doc.GetMinMaxZahyo();
  for (double v : {ZahyoMinX, ZahyoMinY, ZahyoMaxX, ZahyoMaxY}) ASSERT_TRUE(std::isfinite(v));
  ASSERT_LT(ZahyoMinX, ZahyoMaxX);
  ASSERT_LT(ZahyoMinY, ZahyoMaxY);

  // Fitted as the window fits: 90 % of the tighter direction.
  const int w = 400, h = 300;
  const double scale = std::min(w / (ZahyoMaxX - ZahyoMinX), h / (ZahyoMaxY - ZahyoMinY)) * 0.9;
  const double cx = (ZahyoMinX + ZahyoMaxX) / 2, cy = (ZahyoMinY + ZahyoMaxY) / 2;
  const QImage fit = Render(w, h, cx - w / 2 / scale, cy - h / 2 / scale, scale);
  int inked = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) inked += fit.pixel(x, y) != att.GetBackColor();
  EXPECT_GT(inked, w * h / 100);

  // Closer views, some cutting through the drawing.
  for (int k = 0; k < 8; ++k) {
    const double z = scale * (1 << (k % 4)) * 1.7;
    const double x0 = ZahyoMinX + (ZahyoMaxX - ZahyoMinX) * (k * 0.13);
    const double y0 = ZahyoMinY + (ZahyoMaxY - ZahyoMinY) * (k * 0.11);
    doc.CullOutside = true;
    const QImage on = Render(w, h, x0, y0, z).copy();
    doc.CullOutside = false;
    const QImage off = Render(w, h, x0, y0, z).copy();
    EXPECT_TRUE(on == off) << "view " << k;
  }
}
#endif

}  // namespace
}  // namespace zv::test
