// Reading the generated drawings: FileIn beside the platform's whole-file
// read of the same file (the part of FileIn that no parser can avoid), and
// the peak memory of a fresh process that loads the drawing beside the file
// size and the peak of a process that loads nothing (the program's base),
// and from them the memory a read holds per byte of file, which
// TJwwData::kReadHold must cover. Peaks are the kernel's high-water mark of
// each child's resident memory.
#include "BenchTargets.h"

#include "jww/JwwUnit.h"
#include "platform/Files.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace zv;

const char* const kDrawings[] = {"plan-100k", "plan-1m", "plan-5m", "deep"};

void ReadBytes(benchmark::State& state, std::u16string path) {
  for (auto _ : state) {
    std::vector<uint8_t> data;
    if (!ReadFileBytes(path, data)) state.SkipWithError("cannot read");
    benchmark::DoNotOptimize(data.data());
  }
}

// The carried-file section is read too (not written), as far as FileIn goes.
void FileIn(benchmark::State& state, std::u16string path) {
  for (auto _ : state) {
    state.PauseTiming();
    auto d = std::make_unique<TJwwData>();
    d->BindImageExr = true;
    state.ResumeTiming();
    if (!d->FileIn(path)) state.SkipWithError("FileIn failed");
    state.PauseTiming();
    d.reset();
    state.ResumeTiming();
  }
}

// The whole-file read and FileIn taken in turns, the fastest of each kept,
// so that both see the same moments of a shared machine.
void Paired(benchmark::State& state, std::u16string path) {
  using Clock = std::chrono::steady_clock;
  double bytes = 1e300, filein = 1e300;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    {
      std::vector<uint8_t> data;
      ReadFileBytes(path, data);
      benchmark::DoNotOptimize(data.data());
    }
    const auto t1 = Clock::now();
    auto d = std::make_unique<TJwwData>();
    d->BindImageExr = true;
    const auto t2 = Clock::now();
    d->FileIn(path);
    const auto t3 = Clock::now();
    d.reset();
    bytes = std::min(bytes, std::chrono::duration<double, std::milli>(t1 - t0).count());
    filein = std::min(filein, std::chrono::duration<double, std::milli>(t3 - t2).count());
  }
  state.counters["bytes_ms"] = bytes;
  state.counters["FileIn_ms"] = filein;
  state.counters["ratio"] = filein / bytes;
}

// What the child does before it reports its peak: nothing (base), the
// whole-file read, or FileIn.
int PeakChild(std::string_view mode, const char* file) {
  const std::u16string path = FromUtf8(file);
  bool ok = true;
  if (mode == "bytes") {
    std::vector<uint8_t> data;
    ok = ReadFileBytes(path, data);
  } else if (mode == "filein") {
    TJwwData d;
    d.BindImageExr = true;
    ok = d.FileIn(path);
  }
  std::printf("%ld\n", bench::PeakKiB());
  return ok ? 0 : 1;
}

void PeakMemory(benchmark::State& state, std::string file) {
  const double size = static_cast<double>(std::filesystem::file_size(file));
  double base = 0, bytes = 0, filein = 0;
  for (auto _ : state) {
    base = bench::ChildPeak({"base", file});
    bytes = bench::ChildPeak({"bytes", file});
    filein = bench::ChildPeak({"filein", file});
  }
  if (base < 0 || bytes < 0 || filein < 0) return state.SkipWithError("child failed");
  constexpr double MiB = 1 << 20;
  state.counters["file_MiB"] = size / MiB;
  state.counters["base_MiB"] = base / MiB;
  state.counters["bytes_MiB"] = bytes / MiB;
  state.counters["FileIn_MiB"] = filein / MiB;
  state.counters["hold"] = (filein - base) / size;  // as kReadHold counts it
}

void Register() {
  for (const char* name : kDrawings) {
    const std::filesystem::path p = bench::DrawingFile(name);
    if (p.empty()) continue;
    const std::u16string path = FromPath(p);
    const std::string n = name;
    bench::Repeat(benchmark::RegisterBenchmark(("read_bytes/" + n).c_str(), ReadBytes, path))
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    bench::Repeat(benchmark::RegisterBenchmark(("FileIn/" + n).c_str(), FileIn, path))
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(("FileIn_vs_bytes/" + n).c_str(), Paired, path)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
    benchmark::RegisterBenchmark(("peak_memory/" + n).c_str(), PeakMemory, p.string())
        ->Unit(benchmark::kMillisecond)->Iterations(1);
  }
}

// The reading targets hold for the floor plans; the deep drawing is a tiny
// file whose cost is its block tree (shown in the table, not a target). The
// 100 k plan's whole read takes a few milliseconds, where the ratio measures
// first-touch page faults: its time is shown in the table only.
void Targets(const bench::Collector& c) {
  for (const char* name : {"plan-100k", "plan-1m", "plan-5m"}) {
    const std::string n = name;
    const bench::Result* paired = c.find("FileIn_vs_bytes/" + n);
    const bench::Result* peak = c.find("peak_memory/" + n);
    if (paired && n != "plan-100k")
      bench::Target("read-time-" + n, paired->counters.at("ratio"), 3.0, "x");
    if (peak) bench::Target("read-hold-" + n, peak->counters.at("hold"), TJwwData::kReadHold, "x");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string_view(argv[1]) == "--zv-peak") return PeakChild(argv[2], argv[3]);
  Register();
  bench::Collector c;
  bench::RunAll(argc, argv, c);
  Targets(c);
  return 0;
}
