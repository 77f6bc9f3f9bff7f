// A full draw of both layers as the window's dispDraw does it, through the
// viewer's widget-free layer drawing: two new antialiased layer images of
// the view's size, each drawing drawn into its own (in its pen colours),
// the stored copies taken, and the two blended over white at half opacity
// as the drawing area then shows them. Two revisions of a 100 k-object
// plan, one of a 1 M-object plan (with the other layer empty) and two of
// them, at the view fitted to the drawing loaded last.
#include "BenchDrawings.h"
#include "BenchTargets.h"

#include "viewer/LayerDraw.h"


namespace {

using namespace zv;

void DispDraw(benchmark::State& state, std::string name1, std::string name2) {
  bench::Drawing* d1 = name1.empty() ? nullptr : bench::Get(name1);
  bench::Drawing* d2 = name2.empty() ? nullptr : bench::Get(name2);
  if ((!name1.empty() && !d1) || (!name2.empty() && !d2)) return state.SkipWithError("no drawing");
  bench::Prepare(name2.empty() ? name1 : name2, 1.0);
  for (auto _ : state) {
    TLayerImage im1(ViewW, ViewH, true), im2(ViewW, ViewH, true);
    DrawLayer(im1, d1 ? &d1->doc : nullptr, std::nullopt);
    DrawLayer(im2, d2 ? &d2->doc : nullptr, std::nullopt);
    const QImage rep1 = im1.Image().copy(), rep2 = im2.Image().copy();
    const QImage shown = ComposeLayers(rep1, 0.5, rep2, 0.5);
    benchmark::DoNotOptimize(shown.constBits());
  }
  delete Graph;
  Graph = nullptr;
}

struct Case {
  const char* label;
  const char* d1;
  const char* d2;
};

const Case kCases[] = {{"two-100k", "plan-100k", "plan-100k-b"},
                       {"one-1m", "plan-1m", ""},
                       {"two-1m", "plan-1m", "plan-1m-b"}};

bool Available(const Case& c) {
  for (const char* n : {c.d1, c.d2})
    if (*n && bench::DrawingFile(n).empty()) return false;
  return true;
}

void Register() {
  for (const Case& c : kCases) {
    if (!Available(c)) continue;
    bench::Repeat(benchmark::RegisterBenchmark((std::string("dispDraw/") + c.label).c_str(), DispDraw,
                                               std::string(c.d1), std::string(c.d2)))
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
}

void Targets(const bench::Collector& c) {
  if (const bench::Result* r = c.find("dispDraw/two-100k"))
    bench::Target("display-two-100k", r->ms, 50, " ms");
  if (const bench::Result* r = c.find("dispDraw/one-1m"))
    bench::Target("display-1m", r->ms, 500, " ms");
}

}  // namespace

int main(int argc, char** argv) { return zv::bench::RunAsTheWindow(argc, argv, Register, Targets); }
