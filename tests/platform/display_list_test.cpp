/*
 * Tests that a ListCanvas records drawing calls into DisplayLists whose Replay reproduces, on a
 * TraceCanvas, the same calls in the same state as drawing directly, whether taken whole or handed
 * to a callback in pieces. Band tests show that replaying one band of rows keeps only the calls
 * whose ink may reach it, with the state set before them. ImageBands is checked for full row
 * cover, and WorkerPool for per-group waiting and for exceptions rethrown by Wait.
 */
#include "platform/DisplayList.h"
#include "platform/TraceCanvas.h"
#include "platform/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace zv {
namespace {

// A non-finite coordinate, for a call whose reach in rows cannot be bounded.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Every kind of call and of state change, some outside a scene.
void Script(Canvas& c) {
  static const uint32_t pixels[] = {0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC};
  const Bitmap bmp{2, 2, pixels, nullptr};
  const PointF chain[] = {{1, 1}, {40, 5}, {20, 30}, {3, 50}};
  c.SetAntialiasing(false);
  c.Clear(0xFFFFFFFF);
  c.SetStroke({BrushKind::Solid, 0xFFFF0000, 2.0f, StrokeCap::Round, StrokeJoin::Miter, StrokeDash::Dash});
  c.BeginScene();
  c.DrawLine({1, 2}, {30, 40});
  c.DrawLine({5, 5}, {6, 5}, StrokeBrush{0xFF0000FF, 1.0f});
  c.SetFill({BrushKind::Solid, 0xFF00FF00});
  c.DrawRect({10, 30, 20, 10}, 2, 3);
  c.DrawEllipse({0, 0, 8, 4});
  c.DrawArc({50, 50}, {10, 5}, 30, -90);
  c.DrawPolyline(chain);
  c.FillPolygon(chain);
  c.SetFont({u"ＭＳ ゴシック", 12.5f, FontBold});
  // The text on the next line is drawn under this translated rotation; SetMatrix with a default
  // matrix then takes it off for the later calls, so replay must carry matrix changes both ways.
  c.MultiplyMatrix(Matrix::Translation(-5, -5) * Matrix::Rotation(0.5));
  c.FillText({10, 10, 30, 22}, u"文字");
  c.SetMatrix({});
  c.DrawBitmap(bmp, {0, 0, 2, 2}, {60, 60, 70, 64}, 0.5f, true);
  c.SetAntialiasing(true);
  c.SetStroke({});
  c.DrawLine({0, 90}, {90, 90});
  c.EndScene();
  c.Clear(0xFF000000);
}

// The calls that change the image, each with the state it was made in.
std::vector<TraceCall> Drawn(const TraceCanvas& t) {
  std::vector<TraceCall> out;
  // Relies on TraceOp listing every drawing operation from DrawLine onward, so calls that only set
  // state drop out and are compared through the state of the calls they affect.
  for (const TraceCall& c : t.Calls())
    if (c.op == TraceOp::Clear || c.op >= TraceOp::DrawLine) out.push_back(c);
  return out;
}

void ExpectSame(const std::vector<TraceCall>& want, const std::vector<TraceCall>& got) {
  // Sizes are asserted first so the loop below never indexes past the shorter list.
  ASSERT_EQ(want.size(), got.size());
  for (size_t i = 0; i < want.size(); ++i) {
    const TraceCall &a = want[i], &b = got[i];
    SCOPED_TRACE(std::string("call ") + std::to_string(i) + " " + TraceOpName(a.op));
    EXPECT_EQ(a.op, b.op);
    EXPECT_EQ(a.points, b.points);
    EXPECT_EQ(a.rect, b.rect);
    EXPECT_EQ(a.src, b.src);
    EXPECT_EQ(a.values, b.values);
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.brush, b.brush);
    if (a.op == TraceOp::Clear) continue;  // a clear takes no state
    EXPECT_EQ(a.state.stroke, b.state.stroke);
    EXPECT_EQ(a.state.fill, b.state.fill);
    EXPECT_EQ(a.state.font, b.state.font);
    EXPECT_EQ(a.state.matrix, b.state.matrix);
    EXPECT_EQ(a.state.antialiasing, b.state.antialiasing);
  }
}

TEST(DisplayList, ReplaysEveryCallWithItsStateWholeOrHandedOverInPieces) {
  TraceCanvas direct;
  Script(direct);
  // 0 stands for the default-built canvas, read through Take alone; 1 and 100 bytes build one that
  // passes lists to the callback, which collects them in the order handed over.
  for (size_t chunk : {size_t(0), size_t(1), size_t(100)}) {
    SCOPED_TRACE("lists of " + std::to_string(chunk) + " bytes");
    std::vector<DisplayList> lists;
    ListCanvas rec = chunk ? ListCanvas({BandRows{}}, chunk,
                                        [&](DisplayList l) { lists.push_back(std::move(l)); })
                           : ListCanvas();
    Script(rec);
    lists.push_back(rec.Take());
    EXPECT_EQ(rec.GetStroke(), direct.GetStroke());  // the canvas keeps its state
    TraceCanvas replayed;
    // One trace replayed from all pieces in turn must match the direct one, so each piece has to
    // bring back the state in force where it begins.
    for (const DisplayList& l : lists) l.Replay(replayed);
    ExpectSame(Drawn(direct), Drawn(replayed));
  }
  ListCanvas rec;  // as a draw device: drawing outside a scene is ignored
  rec.DrawLine({0, 0}, {9, 9});
  EXPECT_TRUE(rec.Take().Empty());
}

// Which calls a band of rows gets: those whose ink may reach its rows,
// through the matrix, with whatever state was set before them.
TEST(DisplayList, ABandGetsTheCallsThatMayInkItsRowsInTheirState) {
  struct Case {
    const char* what;
    void (*draw)(Canvas&);
    int top, bottom;
    bool replayed;
  };
  const Case cases[] = {
      {"line in the band", [](Canvas& c) { c.DrawLine({0, 50}, {99, 55}); }, 40, 60, true},
      {"line above it", [](Canvas& c) { c.DrawLine({0, 10}, {99, 12}); }, 40, 60, false},
      {"line across it", [](Canvas& c) { c.DrawLine({0, 0}, {9, 99}); }, 40, 60, true},
      {"thick line reaching into it",
       [](Canvas& c) {
         // Width 12 at row 35 reaches half the width, 6 rows, down to 41, inside the band that
         // starts at 40.
         c.SetStroke({BrushKind::Solid, 0xFF000000, 12.0f});
         c.DrawLine({0, 35}, {99, 35});
       },
       40, 60, true},
      {"polygon below it", [](Canvas& c) {
         const PointF pts[] = {{0, 70}, {9, 70}, {5, 80}};
         c.FillPolygon(pts);
       }, 40, 60, false},
      {"text turned into it",
       [](Canvas& c) {
         c.SetFont({u"x", 10.0f, 0});
         // The matrix carries the text, which rows 20 to 30 hold when upright, into rows 55 to 70.
         c.SetMatrix(Matrix::Translation(-20, -20) * Matrix::Rotation(1.5) *
                     Matrix::Translation(20, 20));
         c.FillText({20, 20, 30, 30}, u"ab");  // upright it stays above the band
       },
       55, 70, true},
      {"text above it",
       [](Canvas& c) {
         c.SetFont({u"x", 10.0f, 0});
         c.FillText({20, 20, 30, 30}, u"ab");
       },
       55, 70, false},
      {"not finite", [](Canvas& c) { c.DrawLine({0, kNaN}, {1, 1}); }, 40, 60, true},
      {"clear", [](Canvas& c) { c.Clear(0xFF000000); }, 40, 60, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Three bands: all rows above top, the band from top to bottom, all rows below; Replay with
    // index 1 plays the middle one only.
    ListCanvas rec({{INT_MIN, k.top}, {k.top, k.bottom}, {k.bottom, INT_MAX}}, 1 << 20, nullptr);
    rec.BeginScene();
    k.draw(rec);
    rec.EndScene();
    TraceCanvas band;
    rec.Take().Replay(band, 1);
    EXPECT_EQ(Drawn(band).size(), k.replayed ? 1u : 0u);
  }

  // Replaying band 1, rows 40 to 60: the first line is skipped, yet the stroke set before it must
  // still reach the second line, together with the fill set after it.
  ListCanvas rec({{0, 40}, {40, 60}}, 1 << 20, nullptr);
  rec.BeginScene();
  rec.SetStroke({BrushKind::Solid, 0xFFFF0000, 1.0f});
  rec.DrawLine({0, 10}, {9, 10});  // not in the band
  rec.SetFill({BrushKind::Solid, 0xFF0000FF});
  rec.DrawLine({0, 50}, {9, 50});
  TraceCanvas band;
  rec.Take().Replay(band, 1);
  ASSERT_EQ(Drawn(band).size(), 1u);
  EXPECT_EQ(Drawn(band)[0].state.stroke.color, 0xFFFF0000);
  EXPECT_EQ(Drawn(band)[0].state.fill.color, 0xFF0000FF);
}

TEST(DisplayList, ImageBandsCoverEveryRowOnce) {
  // Each height must give bands that start at row 0, end at its last row and join with no gap or
  // overlap.
  for (int h : {1, 63, 64, 1000, 5000}) {
    const std::vector<BandRows> bands = ImageBands(h);
    ASSERT_FALSE(bands.empty());
    EXPECT_EQ(bands.front().top, 0);
    EXPECT_EQ(bands.back().bottom, h);
    for (size_t i = 1; i < bands.size(); ++i) EXPECT_EQ(bands[i].top, bands[i - 1].bottom);
  }
}

TEST(WorkerPool, RunsEveryTaskOfAGroupBeforeItsWaitReturns) {
  for (unsigned threads : {0u, 1u, 4u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    // With 0 threads every task runs on the thread calling Wait, as the checks at the end show.
    WorkerPool pool(threads);
    std::mutex m;
    std::vector<int> ran[2];
    std::vector<std::thread::id> where;
    WorkerGroup groups[2];
    for (int i = 0; i < 300; i += 3) {
      std::vector<std::function<void()>> tasks;
      for (int j = i; j < i + 3; ++j)
        tasks.push_back([&, j] {
          std::lock_guard lock(m);
          // Index 1 collects each j divisible by 3, the tasks[0] posted to groups[1]; index 0 gets
          // the other two, posted to groups[0]: 100 and 200 tasks over the 100 rounds.
          ran[j % 3 == 0].push_back(j);
          where.push_back(std::this_thread::get_id());
        });
      pool.Post(groups[0], {tasks[1], tasks[2]});
      pool.Post(groups[1], {tasks[0]});
    }
    // Waiting on groups[1] alone must finish its 100 tasks whatever groups[0] still has queued;
    // the lock is taken because groups[0] tasks may still be running on workers.
    pool.Wait(groups[1]);
    {
      std::lock_guard lock(m);
      EXPECT_EQ(ran[1].size(), 100u);
    }
    pool.Wait(groups[0]);
    EXPECT_EQ(ran[0].size(), 200u);
    if (threads == 0) {  // in order, on the waiting thread
      // With no workers the tasks of groups[0] run only inside its own Wait, in posting order, so
      // the recorded j values rise.
      EXPECT_TRUE(std::is_sorted(ran[0].begin(), ran[0].end()));
      EXPECT_TRUE(std::all_of(where.begin(), where.end(),
                              [](auto id) { return id == std::this_thread::get_id(); }));
    }
  }
}

TEST(WorkerPool, ATasksExceptionComesOutOfWaitAfterTheGroupHasRun) {
  for (unsigned threads : {0u, 3u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    WorkerPool pool(threads);
    WorkerGroup group;
    std::atomic<int> ran = 0;
    std::vector<std::function<void()>> tasks;
    for (int i = 0; i < 20; ++i)
      tasks.push_back([&ran, i] {
        ++ran;
        // Tasks 4, 9, 14 and 19 throw: four exceptions, yet Wait throws once and only after all 20
        // tasks have run.
        if (i % 5 == 4) throw std::runtime_error("task");
      });
    pool.Post(group, std::move(tasks));
    EXPECT_THROW(pool.Wait(group), std::runtime_error);
    EXPECT_EQ(ran, 20);
    pool.Wait(group);  // the error is reported once
  }
}

}  // namespace
}  // namespace zv
