// Shared by the benchmark programs: where ./bench.sh put the generated
// drawings, a console reporter that also keeps every result, and the closing
// lines "target NAME: measured X, limit Y, met|not met" that compare two
// results of one run (ours beside its baseline).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace zv::bench {

// The folder of the generated drawings (ZV_BENCH_DATA, else build/bench-data).
inline std::filesystem::path DataDir() {
  const char* dir = std::getenv("ZV_BENCH_DATA");
  return dir && *dir ? dir : "build/bench-data";
}

// The drawing NAME.jww in the data folder, empty when it is missing.
inline std::filesystem::path Drawing(const std::string& name) {
  const std::filesystem::path p = DataDir() / (name + ".jww");
  return std::filesystem::exists(p) ? p : std::filesystem::path{};
}

struct Result {
  double ms = 0;  // real time per iteration
  std::map<std::string, double> counters;
};

class Collector : public benchmark::ConsoleReporter {
 public:
  Collector() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
      Result& out = results_[r.benchmark_name()];
      out.ms = r.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
               benchmark::GetTimeUnitMultiplier(r.time_unit);
      for (const auto& [k, c] : r.counters) out.counters[k] = c.value;
    }
    ConsoleReporter::ReportRuns(runs);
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

// Runs the registered benchmarks with the collecting reporter.
inline void RunAll(int& argc, char** argv, Collector& c) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks(&c);
  std::fflush(stdout);
}

}  // namespace zv::bench
