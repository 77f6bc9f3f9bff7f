// Shared by the benchmark programs: where ./bench.sh put the generated
// drawings, a console reporter that also keeps every result, and the closing
// lines "target NAME: measured X, limit Y, met|not met" that compare two
// results of one run (ours beside its baseline).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace zv::bench {

// The folder of the generated drawings (ZV_BENCH_DATA, else build/bench-data).
inline std::filesystem::path DataDir() {
  const char* dir = std::getenv("ZV_BENCH_DATA");
  return dir && *dir ? dir : "build/bench-data";
}

// The drawing NAME.jww in the data folder, empty when it is missing.
inline std::filesystem::path DrawingFile(const std::string& name) {
  const std::filesystem::path p = DataDir() / (name + ".jww");
  return std::filesystem::exists(p) ? p : std::filesystem::path{};
}

struct Result {
  double ms = 0;  // real time per iteration (the fastest repetition)
  std::map<std::string, double> counters;
};

// Repetitions of a benchmark report only their "min": the machine is shared,
// and the fastest run is the one least disturbed by others.
inline benchmark::internal::Benchmark* Repeat(benchmark::internal::Benchmark* b, int n = 5) {
  return b->Repetitions(n)
      ->ComputeStatistics("min", [](const std::vector<double>& v) {
        return *std::min_element(v.begin(), v.end());
      })
      ->ReportAggregatesOnly(true)
      ->DisplayAggregatesOnly(true);
}

class Collector : public benchmark::ConsoleReporter {
 public:
  Collector() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> shown;
    for (const Run& r : runs) {
      const bool min = r.run_type == Run::RT_Aggregate && r.aggregate_name == "min";
      if (r.run_type != Run::RT_Iteration && !min) continue;
      shown.push_back(r);
      if (r.error_occurred) continue;
      Result& out = results_[r.run_name.str()];
      out.ms = r.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
               benchmark::GetTimeUnitMultiplier(r.time_unit);
      for (const auto& [k, c] : r.counters) out.counters[k] = c.value;
    }
    if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
  }
  // The result of the benchmark registered as name (its options follow
  // after a "/" in the reported name).
  const Result* find(const std::string& name) const {
    for (auto it = results_.lower_bound(name); it != results_.end(); ++it) {
      if (it->first.compare(0, name.size(), name) != 0) break;
      if (it->first.size() == name.size() || it->first[name.size()] == '/') return &it->second;
    }
    return nullptr;
  }

 private:
  std::map<std::string, Result> results_;
};

// One closing line; unit follows both numbers ("x", " ms").
inline void Target(const std::string& name, double measured, double limit, const char* unit) {
  std::printf("target %s: measured %.2f%s, limit %.2f%s, %s\n", name.c_str(), measured, unit, limit,
              unit, measured <= limit ? "met" : "not met");
}

// A figure in KiB of this process's /proc status ("VmHWM:", "VmRSS:").
inline long StatusKiB(const std::string& name) {
  std::ifstream status("/proc/self/status");
  std::string key;
  long kib = -1;
  while (status >> key)
    if (key == name && status >> kib) break;
  return kib;
}

// The high-water mark of this process's resident memory in KiB.
inline long PeakKiB() { return StatusKiB("VmHWM:"); }

// This process's resident memory in KiB.
inline long ResidentKiB() { return StatusKiB("VmRSS:"); }

// Starts the high-water mark anew from the memory resident now.
inline void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Memory figures in bytes of this program run in a fresh process as
// "FLAG ARGS...": the child prints n figures in KiB (PeakKiB, ResidentKiB)
// taken during its work, so nothing of this process is counted; empty when
// it fails.
inline std::vector<double> ChildKiB(const std::string& flag, const std::vector<std::string>& args,
                                    size_t n) {
  std::string cmd = "'" + std::filesystem::read_symlink("/proc/self/exe").string() + "' " + flag;
  for (const std::string& a : args) cmd += " '" + a + "'";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return {};
  std::vector<double> bytes;
  double kib = -1;
  while (bytes.size() < n && std::fscanf(p, "%lf", &kib) == 1 && kib > 0) bytes.push_back(kib * 1024);
  return pclose(p) == 0 && bytes.size() == n ? bytes : std::vector<double>{};
}

// Peak resident memory in bytes of this program run as "--zv-peak ARGS...",
// which prints its own high-water mark (PeakKiB) after its work; -1 when it
// fails.
inline double ChildPeak(const std::vector<std::string>& args) {
  const std::vector<double> peak = ChildKiB("--zv-peak", args, 1);
  return peak.empty() ? -1 : peak[0];
}

// Runs the registered benchmarks with the collecting reporter.
inline void RunAll(int& argc, char** argv, Collector& c) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks(&c);
  std::fflush(stdout);
}

}  // namespace zv::bench
