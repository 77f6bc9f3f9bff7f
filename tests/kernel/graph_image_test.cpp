// The image text, and the image calls on the trace canvas with a stand-in
// decoder (the pixels are tested with the Qt decoder in qt/).
#include "graph_trace.h"
#include "platform/Files.h"
#include "platform/Images.h"
#include "support/TempDir.h"
#include "support/TroubleNotes.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <numbers>

namespace zv::test {
namespace {
namespace fs = std::filesystem;

TEST(SepJwwImgMoji, SplitsPathAndNumbers) {
  struct Case {
    std::u16string_view text;
    bool shortForm;
    std::u16string path;
    double w, h, drx, dry, drr, dan;
  } cases[] = {
      {u"^@BMa.png,30", true, u"a.png", 30, 30, 0, 0, 1, 0},
      {u"^@BMa.png,30,20", true, u"a.png", 30, 20, 0, 0, 1, 0},
      {u"^@BMa.png,30,", true, u"a.png", 30, 0, 0, 0, 1, 0},
      {u"^@BMa.png,30,20,0.5", false, u"a.png", 30, 20, 0.5, 0, 1, 0},
      {u"^@BMa.png,30,20,0.5,0.1,0.25,45", false, u"a.png", 30, 20, 0.5, 0.1, 0.25, 45},
      {u"^@BMa.png,30,20,0.5,0.1,0.25,45,7", false, u"a.png", 30, 20, 0.5, 0.1, 0.25, 0},
      {u"^@BMa.png,x,20", true, u"a.png", 0, 20, 0, 0, 1, 0},
      {u"^@BMa.png", true, u"", 0, 0, 0, 0, 1, 0},
      {u"^@bma.png,30", true, u"", 0, 0, 0, 0, 1, 0},
      {u"", true, u"", 0, 0, 0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    std::u16string path = u"old";
    double w = 9, h = 9, drx = 9, dry = 9, drr = 9, dan = 9;
    EXPECT_EQ(SepJwwImgMoji(c.text, path, w, h, drx, dry, drr, dan), c.shortForm)
        << ToUtf8(c.text);
    EXPECT_EQ(path, c.path) << ToUtf8(c.text);
    EXPECT_EQ((std::array{w, h, drx, dry, drr, dan}),
              (std::array{c.w, c.h, c.drx, c.dry, c.drr, c.dan}))
        << ToUtf8(c.text);
  }
}

// Answers every existing file as a w × h bitmap, or runs out of memory
// for it; counts its calls.
class StandInDecoder final : public ImageDecoder {
 public:
  int32_t w = 200, h = 100;
  bool noRoom = false;
  int calls = 0;
  std::vector<uint32_t> px;
  std::optional<BitmapSize> ReadSize(std::u16string_view p) override {
    ++calls;
    if (noRoom) throw std::bad_alloc();
    if (!FileExists(p)) return std::nullopt;
    return BitmapSize{w, h};
  }
  Bitmap Decode(std::u16string_view p) override {
    ++calls;
    if (noRoom) throw std::bad_alloc();
    if (!FileExists(p)) return {};
    px.assign(size_t(w) * h, 0xFF102030);
    return Bitmap{w, h, px, nullptr};
  }
};

class GraphImage : public GraphTrace {
 protected:
  TempDir temp;
  const fs::path dir = temp.path();
  StandInDecoder decoder;
  void SetUp() override {
    GraphTrace::SetUp();
    fs::create_directories(dir / "sub");
    SetImageDecoder(&decoder);
  }
  void TearDown() override {
    SetImageDecoder(nullptr);
    CurFileName.clear();
    AppFolder.clear();
  }
  std::u16string Touch(const fs::path& rel) {
    std::ofstream(dir / rel) << "x";
    return FromPath(dir / rel);
  }
  std::vector<TraceCall> Bitmaps() const { return canvas.Calls(TraceOp::DrawBitmap); }
};

TEST_F(GraphImage, FilesAreFoundByExtensionNextToTheProgramOrTheDrawing) {
  const std::u16string png = Touch("a.png");
  EXPECT_EQ(g.GLImage(10, 10, 60, 60, 0, png), GLDrawn);
  EXPECT_EQ(g.GLImage(10, 10, 60, 60, 0, Touch("b.Jpeg")), GLDrawn);
  decoder.calls = 0;
  EXPECT_EQ(g.GLImage(10, 10, 60, 60, 0, Touch("c.webp")), GLNothing);
  EXPECT_EQ(g.GLImage(10, 10, 60, 60, 0, FromPath(dir / "none.png")), GLNothing);
  EXPECT_EQ(decoder.calls, 0);
  // Relative: next to the program first, then in the folder of the drawing
  // loaded last, matched case-insensitively with "\" as separator.
  Touch("sub/pic.png");
  CurFileName = FromPath(dir / "plan.jww");
  EXPECT_EQ(g.GLImage(10, 10, 60, 60, 0, u"SUB\\Pic.PNG"), GLDrawn);
  CurFileName = u"/nowhere/plan.jww";
  EXPECT_EQ(g.GLImage(10, 10, 60, 60, 0, u"SUB\\Pic.PNG"), GLNothing);
  AppFolder = FromPath(dir) + u"/";
  EXPECT_EQ(g.GLImage2(10, 10, 60, 60, 0, 0, 1, 0, u"sub/pic.png"), GLDrawn);
  EXPECT_EQ(Bitmaps().size(), 4u);
}

TEST_F(GraphImage, SizeAndViewTestsComeBeforeDecoding) {
  const std::u16string png = Touch("a.png");
  decoder.calls = 0;
  EXPECT_EQ(g.GLImage(10, 10, 11, 60, 0, png), GLDot);      // 1 px wide
  EXPECT_EQ(g.GLImage(10, 10, 2e6, 60, 0, png), GLDot);     // 2e6 px wide
  EXPECT_EQ(g.GLImage(-90, 10, -10, 60, 0, png), GLOutside);
  EXPECT_EQ(g.GLImage2(10, 10, 11, 60, 0, 0, 1, 0, png), GLDot);
  EXPECT_EQ(g.GLImage2(-90, 10, -10, 60, 0, 0, 1, 0, png), GLOutside);
  EXPECT_EQ(decoder.calls, 0);
  EXPECT_TRUE(Drawn().empty());
  // Turned by 180 degrees about its bottom-left corner the box comes into view.
  EXPECT_EQ(g.GLImage2(110, 10, 150, 60, 0, 0, 1, 180, png), GLDrawn);
}

TEST_F(GraphImage, FittedImagesAreCulledByTheBoxTheyAreDrawnIn) {
  const std::u16string png = Touch("a.png");  // 200 × 100
  // Mode 1 keeps the width: 50 wide, so 25 high above y1; the box given lies
  // below the view, the image reaches into it.
  decoder.h = 400;  // 50 wide, 100 high
  EXPECT_EQ(g.GLImage(0, -20, 50, -10, 1, png), GLDrawn);
  ASSERT_EQ(Bitmaps().size(), 1u);
  EXPECT_EQ(Bitmaps()[0].rect, (RectF{0, 20, 50, 120}));
  decoder.h = 100;
  // Pixel y = 40 - y.
  const std::pair<int32_t, RectF> modes[] = {
      {0, {0, 40, 100, 50}},   // the box as given
      {1, {0, 40, 100, 90}},   // width kept: y -50 to 0
      {2, {0, 40, 20, 50}},    // height kept, width 2 × 10
      {3, {40, 40, 60, 50}}};  // fitted inside, centred
  SetView(0, -60, 1.0, 100, 100);
  for (auto [fm, dst] : modes) {
    canvas.Reset();
    EXPECT_EQ(g.GLImage(0, 0, 100, -10, fm, png), GLDrawn) << fm;
    ASSERT_EQ(Bitmaps().size(), 1u) << fm;
    EXPECT_EQ(Bitmaps()[0].rect, dst) << fm;
    EXPECT_EQ(Bitmaps()[0].src, (RectF{0, 0, 200, 100}));
  }
}

TEST_F(GraphImage, CropsHaveTheBoxAspectFromTheBottom) {
  const std::u16string png = Touch("a.png");
  decoder.w = 400;
  decoder.h = 200;
  g.GLImage2(0, 0, 100, 25, 0.25, 0, 0.5, 0, png);
  ASSERT_EQ(Bitmaps().size(), 1u);
  EXPECT_EQ(Bitmaps()[0].src, (RectF{100, 150, 300, 200}));
  canvas.Reset();
  g.GLImage2(0, 0, 100, 25, -1, -1, 0, 0, png);  // out-of-range crop values: defaults
  EXPECT_EQ(Bitmaps()[0].src, (RectF{0, 100, 400, 200}));
}

TEST_F(GraphImage, TurnedImagesRestoreTheMatrix) {
  const std::u16string png = Touch("a.png");
  for (double dan : {0.0, 360.0, -360.0}) g.GLImage2(10, 10, 60, 60, 0, 0, 1, dan, png);
  EXPECT_EQ(canvas.Count(TraceOp::MultiplyMatrix), 0u);
  g.GLImage2(10, 10, 60, 60, 0, 0, 1, 90, png);
  const auto bmp = Bitmaps().back();
  const PointF corner = bmp.state.matrix.Map({10, 40});  // the box's top-left
  EXPECT_NEAR(corner.x, 10 - 50, 1e-3);                  // turned left of the corner
  EXPECT_NEAR(corner.y, 90, 1e-3);
  EXPECT_TRUE(canvas.GetMatrix().IsIdentity());
}

TEST_F(GraphImage, SmallImagesShowABluePlaceholderTurnedLikeTheImage) {
  const std::u16string png = Touch("a.png");
  EXPECT_EQ(g.GLImage(10, 10, 13, 60, 0, png), GLDrawn);
  auto rects = canvas.Calls(TraceOp::DrawRect);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].state.stroke.color, 0xFF0000FFu);
  EXPECT_EQ(rects[0].rect, (RectF{10, 90, 13, 40}));
  EXPECT_EQ(g.GLImage2(60, 10, 63, 60, 0, 0, 1, 90, png), GLDrawn);
  const auto chain = canvas.Calls(TraceOp::DrawPolyline);
  ASSERT_EQ(chain.size(), 1u);
  EXPECT_NEAR(chain[0].points[1].x, 60, 1e-3);  // (63, 10) turned up to (60, 13)
  EXPECT_NEAR(chain[0].points[1].y, 87, 1e-3);
  EXPECT_EQ(chain[0].state.stroke.color, 0xFF0000FFu);
  EXPECT_EQ(Bitmaps().size(), 0u);
}

// An image whose file is gone or whose pixels find no room is noted and
// left out; the drawing goes on.
TEST_F(GraphImage, ImagesThatCannotBeHadAreNotedAndTheDrawingGoesOn) {
  TroubleNotes troubles;
  const std::u16string png = Touch("a.png");
  decoder.noRoom = true;
  const std::pair<const char*, std::function<int32_t()>> draws[] = {
      {"whole", [&] { return g.GLImage(10, 10, 60, 60, 0, png); }},
      {"fitted (the size asked first)", [&] { return g.GLImage(10, 10, 60, 60, 1, png); }},
      {"cropped and turned", [&] { return g.GLImage2(10, 10, 60, 60, 0, 0, 1, 30, png); }},
  };
  for (const auto& [what, draw] : draws) {
    troubles.notes.clear();
    canvas.Reset();
    EXPECT_EQ(draw(), GLDrawn) << what;
    EXPECT_EQ(g.GLLine(0, 50, 100, 50), GLDrawn) << what;
    EXPECT_EQ(troubles.notes, (std::vector<TroubleNotes::Note>{
                                  {ImageTrouble::NoRoom, png, "too big to hold in memory"}}))
        << what;
    ASSERT_EQ(Drawn().size(), 1u) << what;
    EXPECT_EQ(Drawn()[0].op, TraceOp::DrawLine) << what;
    EXPECT_TRUE(canvas.GetMatrix().IsIdentity()) << what;
  }
  // Named as the drawing names it; a path that names no image file is no
  // trouble.
  troubles.notes.clear();
  CurFileName = FromPath(dir / "plan.jww");
  EXPECT_EQ(g.GLImage(10, 10, 60, 60, 0, u"sub\\gone.png"), GLNothing);
  EXPECT_EQ(g.GLImage2(10, 10, 60, 60, 0, 0, 1, 0, u"sub\\gone.png"), GLNothing);
  EXPECT_EQ(g.GLImage(10, 10, 60, 60, 0, Touch("c.webp")), GLNothing);
  const TroubleNotes::Note gone{ImageTrouble::Gone, u"sub\\gone.png", "no such file"};
  EXPECT_EQ(troubles.notes, (std::vector{gone, gone}));
}

// Running out of memory while the image is recorded on the canvas ends the
// drawing, as anywhere else in it.
TEST_F(GraphImage, RecordingAnImageWithoutRoomEndsTheDrawing) {
  class NoRoomForBitmaps final : public NullCanvas {
    void DrawBitmap(const Bitmap&, RectF, RectF, float, bool) override { throw std::bad_alloc(); }
  } full;
  TroubleNotes troubles;
  TGraph recording(&full);
  const std::u16string png = Touch("a.png");
  EXPECT_THROW(recording.GLImage(10, 10, 60, 60, 1, png), std::bad_alloc);
  EXPECT_THROW(recording.GLImage2(10, 10, 60, 60, 0, 0, 1, 30, png), std::bad_alloc);
  EXPECT_TRUE(full.GetMatrix().IsIdentity());
  EXPECT_TRUE(troubles.notes.empty());
}

TEST_F(GraphImage, WithoutADecoderNothingIsDrawn) {
  const std::u16string png = Touch("a.png");
  SetImageDecoder(nullptr);
  EXPECT_EQ(g.GLImage(10, 10, 60, 60, 0, png), GLDrawn);
  EXPECT_EQ(g.GLImage(10, 10, 60, 60, 1, png), GLDrawn);
  EXPECT_EQ(g.GLImage2(10, 10, 60, 60, 0, 0, 1, 30, png), GLDrawn);
  EXPECT_TRUE(Drawn().empty());
  EXPECT_TRUE(canvas.GetMatrix().IsIdentity());
}

}  // namespace
}  // namespace zv::test
