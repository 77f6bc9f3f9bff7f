// A full draw of both layers as the window's dispDraw does it, through the
// viewer's widget-free layer drawing: two new antialiased layer images of
// the view's size, each drawing drawn into its own (in its pen colours),
// drawing 2 while the bands of drawing 1 are rasterised, both images
// complete, the stored snapshots taken, and the two blended over white at half
// opacity as the drawing area then shows them. Two revisions of a 100 k-object
// plan, one of a 1 M-object plan (with the other layer empty) and two of
// them, at the view fitted to the drawing loaded last; each in bands on the
// worker threads (the window's way) and in one pass on this thread (the
// serial switch), the two also taken in turns for their ratio. The peak
// memory of a fresh process that loads the 1 M plan and then draws it three
// times, either way, beside what it holds once loaded; and the resident
// memory of fresh processes that draw two 1 M plans 250 times, in bands
// beside one pass, and after the first 20 draws beside after the last.
#include "BenchDrawings.h"
#include "BenchTargets.h"

#include "viewer/LayerDraw.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace zv;

struct Case {
  const char* label;
  const char* d1;
  const char* d2;
};

const Case kCases[] = {{"two-100k", "plan-100k", "plan-100k-b"},
                       {"one-1m", "plan-1m", ""},
                       {"two-1m", "plan-1m", "plan-1m-b"}};

// The drawings of a case, made current at the fitted view; false when one
// is missing.
bool Prepare(const Case& c, bench::Drawing*& d1, bench::Drawing*& d2) {
  d1 = *c.d1 ? bench::Get(c.d1) : nullptr;
  d2 = *c.d2 ? bench::Get(c.d2) : nullptr;
  if ((*c.d1 && !d1) || (*c.d2 && !d2)) return false;
  bench::Prepare(*c.d2 ? c.d2 : c.d1, 1.0);
  return true;
}

// One full draw; pool null: in one pass on this thread.
QImage FullDraw(bench::Drawing* d1, bench::Drawing* d2, WorkerPool* pool) {
  TLayerImage im1(ViewW, ViewH, true, pool), im2(ViewW, ViewH, true, pool);
  DrawLayer(im1, d1 ? &d1->doc : nullptr, std::nullopt);
  DrawLayer(im2, d2 ? &d2->doc : nullptr, std::nullopt);
  im1.Finish();
  im2.Finish();
  const QImage rep1 = im1.Image(), rep2 = im2.Image();
  delete Graph;
  Graph = nullptr;
  return ComposeLayers(rep1, 0.5, rep2, 0.5);
}

void DispDraw(benchmark::State& state, Case c, bool parallel) {
  bench::Drawing *d1, *d2;
  if (!Prepare(c, d1, d2)) return state.SkipWithError("no drawing");
  for (auto _ : state) {
    const QImage shown = FullDraw(d1, d2, parallel ? &LayerPool() : nullptr);
    benchmark::DoNotOptimize(shown.constBits());
  }
}

// Both ways taken in turns, the fastest of each kept, so that both see the
// same moments of a shared machine.
void Paired(benchmark::State& state, Case c) {
  bench::Drawing *d1, *d2;
  if (!Prepare(c, d1, d2)) return state.SkipWithError("no drawing");
  using Clock = std::chrono::steady_clock;
  double parallel = 1e300, serial = 1e300;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    FullDraw(d1, d2, &LayerPool());
    const auto t1 = Clock::now();
    FullDraw(d1, d2, nullptr);
    const auto t2 = Clock::now();
    parallel = std::min(parallel, std::chrono::duration<double, std::milli>(t1 - t0).count());
    serial = std::min(serial, std::chrono::duration<double, std::milli>(t2 - t1).count());
  }
  state.counters["parallel_ms"] = parallel;
  state.counters["serial_ms"] = serial;
  state.counters["ratio"] = parallel / serial;
}

constexpr Case kPeakCase = {"one-1m", "plan-1m", ""};

// The child of PeakMemory: loads the 1 M plan, starts its peak anew from
// what the loaded drawing holds, draws it three times ("parallel",
// "serial") or not ("load"), and prints its peak.
int PeakChild(int argc, char** argv) {
  bench::AsTheWindow window(argc, argv);
  const std::string_view mode = argv[2];
  bench::Drawing *d1, *d2;
  if (!Prepare(kPeakCase, d1, d2)) return 1;
  bench::ResetPeak();
  for (int i = 0; i < 3 && mode != "load"; ++i)
    FullDraw(d1, d2, mode == "parallel" ? &LayerPool() : nullptr);
  std::printf("%ld\n", bench::PeakKiB());
  return 0;
}

void PeakMemory(benchmark::State& state) {
  double load = 0, serial = 0, parallel = 0;
  for (auto _ : state) {
    load = bench::ChildPeak({"load"});
    serial = bench::ChildPeak({"serial"});
    parallel = bench::ChildPeak({"parallel"});
  }
  if (load < 0 || serial < 0 || parallel < 0) return state.SkipWithError("child failed");
  constexpr double MiB = 1 << 20;
  state.counters["loaded_MiB"] = load / MiB;
  state.counters["serial_MiB"] = serial / MiB;
  state.counters["parallel_MiB"] = parallel / MiB;
  state.counters["serial_draw_MiB"] = (serial - load) / MiB;
  state.counters["parallel_draw_MiB"] = (parallel - load) / MiB;
}

constexpr Case kMemoryCase = {"two-1m", "plan-1m", "plan-1m-b"};
constexpr int kMemoryDraws = 250, kSettledDraws = 20;

// The child of Memory: loads both 1 M plans, draws them DRAWS times in bands
// ("parallel") or in one pass ("serial"), and prints its resident memory
// after kSettledDraws draws and after the last.
int MemoryChild(int argc, char** argv) {
  bench::AsTheWindow window(argc, argv);
  WorkerPool* pool = std::string_view(argv[2]) == "parallel" ? &LayerPool() : nullptr;
  const int draws = std::atoi(argv[3]);
  bench::Drawing *d1, *d2;
  if (!Prepare(kMemoryCase, d1, d2)) return 1;
  for (int i = 1; i <= draws; ++i) {
    FullDraw(d1, d2, pool);
    if (i == kSettledDraws || i == draws) std::printf("%ld\n", bench::ResidentKiB());
  }
  return 0;
}

// Resident memory after many full draws of two 1 M plans, in bands and in
// one pass, each in a fresh process: in bands it is to stay near the one
// pass, and not grow once the first draws have settled it.
void Memory(benchmark::State& state) {
  const std::string draws = std::to_string(kMemoryDraws);
  std::vector<double> serial, parallel;
  for (auto _ : state) {
    serial = bench::ChildKiB("--zv-memory", {"serial", draws}, 2);
    parallel = bench::ChildKiB("--zv-memory", {"parallel", draws}, 2);
  }
  if (serial.empty() || parallel.empty()) return state.SkipWithError("child failed");
  constexpr double MiB = 1 << 20;
  state.counters["serial_MiB"] = serial[1] / MiB;
  state.counters["parallel_settled_MiB"] = parallel[0] / MiB;
  state.counters["parallel_MiB"] = parallel[1] / MiB;
  state.counters["ratio"] = parallel[1] / serial[1];
  state.counters["growth"] = parallel[1] / parallel[0];
}

bool Available(const Case& c) {
  for (const char* n : {c.d1, c.d2})
    if (*n && bench::DrawingFile(n).empty()) return false;
  return true;
}

void Register() {
  for (const Case& c : kCases) {
    if (!Available(c)) continue;
    const std::string label = c.label;
    bench::Repeat(benchmark::RegisterBenchmark(("dispDraw/" + label).c_str(), DispDraw, c, true))
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    bench::Repeat(benchmark::RegisterBenchmark(("dispDraw_serial/" + label).c_str(), DispDraw, c, false))
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(("dispDraw_vs_serial/" + label).c_str(), Paired, c)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
  }
  if (Available(kPeakCase))
    benchmark::RegisterBenchmark("peak_memory/one-1m", PeakMemory)
        ->Unit(benchmark::kMillisecond)->Iterations(1);
  if (Available(kMemoryCase))
    benchmark::RegisterBenchmark("display_memory/two-1m", Memory)
        ->Unit(benchmark::kMillisecond)->Iterations(1);
}

void Targets(const bench::Collector& c) {
  if (const bench::Result* r = c.find("dispDraw/two-100k"))
    bench::Target("display-two-100k", r->ms, 50, " ms");
  if (const bench::Result* r = c.find("dispDraw/one-1m"))
    bench::Target("display-1m", r->ms, 200, " ms");
  if (const bench::Result* r = c.find("dispDraw_vs_serial/two-100k"))
    bench::Target("display-two-100k-vs-one-pass", r->counters.at("ratio"), 0.35, " x");
  if (const bench::Result* r = c.find("dispDraw_vs_serial/one-1m"))
    bench::Target("display-1m-vs-one-pass", r->counters.at("ratio"), 0.55, " x");
  if (const bench::Result* r = c.find("display_memory/two-1m")) {
    bench::Target("display-memory-250", r->counters.at("ratio"), 1.25, " x");
    bench::Target("display-memory-growth-20-250", r->counters.at("growth"), 1.05, " x");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--zv-peak") return PeakChild(argc, argv);
  if (argc == 4 && std::string_view(argv[1]) == "--zv-memory") return MemoryChild(argc, argv);
  return zv::bench::RunAsTheWindow(argc, argv, Register, Targets);
}
