// zv-save IN OUT [--version V]: reads the drawing IN with the document class
// that its first bytes name and writes it to OUT through that document's
// writer, at version V or at the version IN was read from (JWC drawings and
// JWK symbols have no versions: V is refused for them). The files a
// drawing carries are unpacked into a temporary folder for the write and
// removed afterwards. Exit status 0 when OUT was written; 1 when the read
// was partial (nothing is written then) or the write failed; 2 for a usage
// error or an input that cannot be read. A failure prints one line on
// stderr with the reason. IN and OUT name files byte for byte; a write past
// the file-size limit fails like any other, leaving OUT as it was.
#include "common/ToolFiles.h"
#include "formats/JwcUnit.h"
#include "formats/JwkUnit.h"
#include "formats/JwsUnit.h"
#include "jww/JwwUnit.h"
#include "platform/Files.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

struct Outcome {
  int code = 0;
  std::string reason;
};

struct Job {
  std::vector<uint8_t> data;       // the whole input file
  std::u16string out;              // where to write
  std::optional<int32_t> version;  // the version asked for
  std::u16string folder;           // for carried files, ending in "/"
};

// Reads and writes one document class. Doc reads from memory (keeping
// what it read in LastLoad), checks its header alone with FileHeaderInSub,
// writes with FileOut (the reason of a failure in LastSave) and holds the
// version it was read from in Enthd.jwVer.
template <class Doc>
Outcome Save(const Job& job) {
  Doc d;
  d.BindImageFolder = job.folder;
  d.BindImageExp = true;
  if (!d.ReadFromMemory(job.data)) {
    Doc probe;
    zv::ByteCursor c(job.data);
    if (!probe.FileHeaderInSub(c)) return {2, "cannot read: " + d.LastLoad.message};
    return {1, "the read was partial (" + d.LastLoad.message + "); nothing written"};
  }
  if (!d.FileOut(job.out, job.version.value_or(d.Enthd.jwVer)))
    return {1, "the write failed: " + d.LastSave.message};
  return {};
}

// A JWC drawing or JWK symbol: Doc reads from memory and writes with
// FileOut, the reason of a failure in LastError.
template <class Doc>
Outcome SaveJwcFamily(const Job& job) {
  if (job.version) return {2, "JWC and JWK files have no version"};
  Doc d;
  if (!d.ReadFromMemory(job.data)) {
    Doc probe;
    zv::ByteCursor c(job.data);
    if (!probe.FileHeaderInSub(c)) return {2, "cannot read: " + d.LastError};
    return {1, "the read was partial (" + d.LastError + "); nothing written"};
  }
  if (!d.FileOut(job.out)) return {1, "the write failed: " + d.LastError};
  return {};
}

// The writer of each format, chosen by the first bytes of the file.
using zv::tools::FileFormat;
const std::pair<FileFormat, Outcome (*)(const Job&)> kFormats[] = {
    {FileFormat::Jww, Save<zv::TJwwData>},
    {FileFormat::Jws, Save<zv::TJwsData>},
    {FileFormat::Jwc, SaveJwcFamily<zv::TJwcData>},
    {FileFormat::Jwk, SaveJwcFamily<zv::TJwkData>},
};

Outcome (*SaverOf(FileFormat format))(const Job&) {
  for (const auto& [f, save] : kFormats)
    if (f == format) return save;
  return nullptr;
}

bool ParseVersion(std::string_view s, int32_t& v) {
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc{} && r.ptr == s.data() + s.size();
}

int Fail(const Outcome& o) {
  std::fprintf(stderr, "zv-save: %s\n", o.reason.c_str());
  return o.code;
}

}  // namespace

int main(int argc, char** argv) {
  zv::tools::FailWritesPastLimits();
  zv::JWC_def_init();  // the writer defaults, as the program sets them at start-up
  zv::JWW_def_init();
  Job job;
  const bool withVersion = argc == 5 && std::string_view(argv[3]) == "--version";
  int32_t v = 0;
  if ((argc != 3 && !withVersion) || (withVersion && !ParseVersion(argv[4], v)))
    return Fail({2, "usage: zv-save IN OUT [--version V]"});
  if (withVersion) job.version = v;
  if (!zv::ReadFileBytes(zv::FromNativeName(argv[1]), job.data))
    return Fail({2, std::string("cannot read ") + argv[1]});
  const auto save = SaverOf(zv::tools::FormatOf(job.data));
  if (!save) return Fail({2, std::string(argv[1]) + " is no drawing this program knows"});
  const zv::tools::TempFolder folder("zv-save");
  if (folder.folder().empty()) return Fail({1, "cannot make a folder for the carried files"});
  job.out = zv::FromNativeName(argv[2]);
  job.folder = folder.folder();
  const Outcome o = save(job);
  return o.code == 0 ? 0 : Fail(o);
}
