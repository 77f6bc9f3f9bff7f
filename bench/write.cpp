// Writing the generated drawings: FileOut beside one plain write of the same
// number of bytes into a new file of the same folder. Both sides pay for
// creating the file, the bytes reaching the kernel, fsync and close; FileOut
// also serialises the drawing, hands it on in chunks, copies its carried
// photo from the image folder and renames its temporary file over the
// target. The serialisation alone (WriteToMemory) is shown beside them.
#include "BenchTargets.h"

#include "jww/JwwUnit.h"
#include "platform/Files.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zv;

const char* const kDrawings[] = {"plan-100k", "plan-1m"};

// A drawing read with its carried files in a folder of its own, and a
// folder beside the data for the files written.
struct Loaded {
  std::filesystem::path images, out;
  TJwwData doc;
  ~Loaded() {
    std::error_code ec;
    std::filesystem::remove_all(images, ec);
    std::filesystem::remove_all(out, ec);
  }
};

std::unique_ptr<Loaded> Load(const std::string& name) {
  const std::filesystem::path file = bench::DrawingFile(name);
  if (file.empty()) return nullptr;
  auto l = std::make_unique<Loaded>();
  l->images = bench::DataDir() / ("write-images-" + name);
  l->out = bench::DataDir() / ("write-out-" + name);
  std::filesystem::create_directories(l->images);
  std::filesystem::create_directories(l->out);
  l->doc.BindImageFolder = FromPath(l->images) + u"/";
  l->doc.BindImageExp = true;
  if (!l->doc.FileIn(FromPath(file))) return nullptr;
  return l;
}

// One write(2) of the whole buffer into a new file, fsync, close.
bool PlainWrite(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const bool ok = done == bytes.size() && ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

// FileOut and the plain write taken in turns, the fastest of each kept, so
// that both see the same moments of a shared machine.
void Paired(benchmark::State& state, std::string name) {
  using Clock = std::chrono::steady_clock;
  auto l = Load(name);
  if (!l) return state.SkipWithError("cannot load");
  std::vector<uint8_t> bytes;
  if (!l->doc.WriteToMemory(bytes, 700)) return state.SkipWithError("cannot write");
  const std::u16string target = FromPath(l->out / "drawing.jww");
  const std::filesystem::path plain = l->out / "plain.bin";
  double fileout = 1e300, write = 1e300, memory = 1e300;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    if (!PlainWrite(plain, bytes)) state.SkipWithError("plain write failed");
    const auto t1 = Clock::now();
    if (!l->doc.FileOut(target, 700)) state.SkipWithError("FileOut failed");
    const auto t2 = Clock::now();
    std::vector<uint8_t> again;
    l->doc.WriteToMemory(again, 700);
    benchmark::DoNotOptimize(again.data());
    const auto t3 = Clock::now();
    auto ms = [](auto d) { return std::chrono::duration<double, std::milli>(d).count(); };
    write = std::min(write, ms(t1 - t0));
    fileout = std::min(fileout, ms(t2 - t1));
    memory = std::min(memory, ms(t3 - t2));
  }
  state.counters["MiB"] = static_cast<double>(bytes.size()) / (1 << 20);
  state.counters["write_ms"] = write;
  state.counters["FileOut_ms"] = fileout;
  state.counters["memory_ms"] = memory;
  state.counters["ratio"] = fileout / write;
}

}  // namespace

int main(int argc, char** argv) {
  JWW_def_init();
  for (const char* name : kDrawings)
    if (!bench::DrawingFile(name).empty())
      benchmark::RegisterBenchmark((std::string("FileOut_vs_write/") + name).c_str(), Paired, name)
          ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
  bench::Collector c;
  bench::RunAll(argc, argv, c);
  if (const bench::Result* r = c.find("FileOut_vs_write/plan-1m"))
    bench::Target("write-1m", r->counters.at("ratio"), 3.0, "x");
  return 0;
}
