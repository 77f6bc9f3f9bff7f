// zv-save IN OUT [--version V]: reads the drawing IN with the document class
// that its first bytes name and writes it to OUT through that document's
// writer, at version V or at the version IN was read from (JWC drawings and
// JWK symbols have no versions: V is refused for them). The files a
// drawing carries are unpacked into a temporary folder for the write and
// removed afterwards. Exit status 0 when OUT was written (what it lacks,
// the format or the writer leaving it out, is counted on stderr); 1 when
// the read was partial or OUT would lose a carried file (nothing is written
// then, also when one goes from the folder before the writer copies it) or
// the write failed; 2 for a usage error (named: a version the
// format does not have, say; --help prints the usage and exits 0) or an
// input that cannot be read (too big to hold in memory, say; a JWW
// drawing's or JWS part's header is checked before the rest is held). A
// failure prints one line on stderr with the reason. IN and OUT name files
// byte for byte; a write past the file-size limit fails like any other,
// leaving OUT as it was. Ended by a signal (platform/TempCleanup.h), it
// removes its temporary file and folder and ends by that signal; OUT is
// then as it was, or the complete new file when the signal came after it
// was in place. Without a temporary folder a drawing that carries files it
// must keep is not written (exit 1). The command line, low memory and
// failed output as every tool (common/ToolRun.h).
#include "common/ToolArgs.h"
#include "common/ToolFiles.h"
#include "common/ToolRun.h"
#include "formats/JwcUnit.h"
#include "formats/JwkUnit.h"
#include "formats/JwsUnit.h"
#include "jww/JwwUnit.h"
#include "platform/Files.h"
#include "platform/SafeFile.h"
#include "platform/TempCleanup.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

struct Outcome {
  int code = 0;
  std::string reason;
};

struct Job {
  std::vector<uint8_t> data;       // the whole input file
  std::string in, out;             // the names given
  std::optional<int32_t> version;  // the version asked for
  std::u16string folder;           // for carried files, ending in "/"; "" when none could be made
  std::string noFolder;            // why none could be made
};

// Why a write failed: the writer's message and the system's reason.
Outcome WriteFailed(const Job& job, const std::string& message) {
  const std::string why = zv::WriteFailure();
  return {1, "cannot write " + job.out + ": " + message + (why.empty() ? "" : " (" + why + ")")};
}

// An entry that holds file contents (the reader writes no file for one
// without a name or bytes).
bool HoldsFile(const zv::TBindImageType& e) { return !e.Fname.empty() && e.Fsize > 0; }

// Why the write at version 700 would not carry a file that the
// input carried and an image text names, for the first such file; "" when
// every one of them is in the folder as it was read.
std::string CarriedLoss(zv::TJwwData& d, const Job& job) {
  d.SelectBindImages();
  const auto& list = d.BindImage;
  const zv::TJwwLoadStatus& load = d.LastLoad;
  for (auto e = list.begin(); e != list.end(); ++e) {
    if (!e->exf || !HoldsFile(*e)) continue;
    const std::string name = "carried file " + zv::ToUtf8(e->Fname);
    if (!zv::IsSafeBindName(e->Fname)) return name + " left out: its name is no plain file name";
    if (d.BindImageFolder.empty())
      return name + " could not be extracted: no temporary folder could be made (" + job.noFolder +
             ")";
    const auto same = [&](const zv::TBindImageType& o) { return o.Fname == e->Fname && HoldsFile(o); };
    if (std::any_of(e + 1, list.end(), same))
      return name + " is stored twice: only the last copy could be written";
    std::error_code ec;
    const auto path = zv::ToPath(d.BindImageFolder + e->Fname);
    const bool file = std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec));
    if (file && std::filesystem::file_size(path, ec) == static_cast<uintmax_t>(e->Fsize)) continue;
    // The reader's reason where it failed on this file, else what is found.
    const std::string why = load.unwrittenFiles > 0 && load.firstUnwritten == e->Fname
                                ? load.unwrittenReason
                            : ec   ? ec.message()
                            : file ? "its size changed"
                                   : "it is no plain file";
    return name + " could not be extracted into the temporary folder (" + why + ")";
  }
  return {};
}

std::string Count(int32_t n, const std::string& what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// What a written file lacks, on one line of stderr (nothing when it lacks
// nothing): carried files the version has no place for, and what the writer
// leaves out because nothing uses it.
void NoteLeftOut(int32_t ver, int32_t belowVersion, int32_t unnamed, int32_t defs) {
  std::string note, unused;
  if (belowVersion > 0)
    note = Count(belowVersion, "carried file") + " (version " + std::to_string(ver) + " holds none)";
  if (unnamed > 0) unused = Count(unnamed, "carried file") + " no image text names";
  if (defs > 0)
    unused += (unused.empty() ? "" : ", ") + Count(defs, "block definition") + " no insertion reaches";
  if (!unused.empty())
    note += (note.empty() ? "" : ", ") + unused + " (the writer leaves out what nothing uses)";
  if (!note.empty()) std::fprintf(stderr, "zv-save: not written: %s\n", note.c_str());
}

// Whether the version asked for is one of the format's: 220 to 700 for a
// JWW drawing, 230 to 700 for a JWS part.
template <class Doc>
bool HasVersion(std::optional<int32_t> v) {
  return !v || (*v >= Doc::kMinVersion && *v <= Doc::kMaxVersion);
}

// Reads and writes one document class. Doc reads from memory (keeping
// what it read in LastLoad), checks its header alone with FileHeaderInSub,
// writes with FileOut (the reason of a failure in LastSave) and holds the
// version it was read from in Enthd.jwVer. A JWW drawing is written only
// when the output carries every carried file that the version can carry
// and an image text names.
template <class Doc>
Outcome Save(const Job& job) {
  if (!HasVersion<Doc>(job.version))
    return {2, "version " + std::to_string(*job.version) +
                   " is no version of this format (usage: zv-save IN OUT [--version V])"};
  Doc d;
  d.BindImageFolder = job.folder;
  d.BindImageExp = !job.folder.empty();
  d.BindImageExr = true;  // without a folder, what is carried is still listed
  if (!d.ReadFromMemory(job.data)) {
    if (zv::tools::RanOutOfMemory(d)) return {2, "out of memory while reading " + job.in};
    if (!zv::tools::HeaderReads<Doc>(job.data))
      return {2, "cannot read " + job.in + ": " + d.LastLoad.message};
    return {1, "the read was partial (" + d.LastLoad.message + "); nothing written"};
  }
  const int32_t ver = job.version.value_or(d.Enthd.jwVer);
  int32_t held = 0, unnamed = 0;  // carried files, and those no image text names (at 700)
  if constexpr (std::is_same_v<Doc, zv::TJwwData>) {
    if (ver == 700) {  // the one version that carries files
      if (std::string loss = CarriedLoss(d, job); !loss.empty())
        return {1, loss + "; nothing written"};
      // A chosen file the folder no longer holds fails the write.
      d.BindImageMustWrite = true;
    }
    for (const zv::TBindImageType& e : d.BindImage) {
      held += HoldsFile(e);
      unnamed += HoldsFile(e) && !e.exf;
    }
  }
  zv::tools::Doing("writing " + job.out, 1);
  if (!d.FileOut(zv::FromNativeName(job.out), ver)) return WriteFailed(job, d.LastSave.message);
  NoteLeftOut(ver, ver < 700 ? held : 0, ver < 700 ? 0 : unnamed, d.LastSave.unreachedDefs);
  return {};
}

// A JWC drawing or JWK symbol: Doc reads from memory and writes with
// FileOut, the reason of a failure in LastError.
template <class Doc>
Outcome SaveJwcFamily(const Job& job) {
  if (job.version) return {2, "JWC and JWK files have no version"};
  Doc d;
  if (!d.ReadFromMemory(job.data)) {
    if (zv::tools::RanOutOfMemory(d)) return {2, "out of memory while reading " + job.in};
    if (!zv::tools::HeaderReads<Doc>(job.data))
      return {2, "cannot read " + job.in + ": " + d.LastError};
    return {1, "the read was partial (" + d.LastError + "); nothing written"};
  }
  zv::tools::Doing("writing " + job.out, 1);
  if (!d.FileOut(zv::FromNativeName(job.out))) return WriteFailed(job, d.LastError);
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

constexpr const char* kUsage = "usage: zv-save IN OUT [--version V]";

int Fail(const Outcome& o) {
  std::fprintf(stderr, "zv-save: %s\n", o.reason.c_str());
  return o.code;
}

// The files and the version of the command line; what is wrong otherwise.
std::optional<std::string> ParseArgs(int argc, char** argv, zv::tools::TCommandLine& line,
                                     std::optional<int32_t>& version) {
  constexpr std::string_view kValued[] = {"--version"};
  if (auto wrong = zv::tools::ParseCommandLine(argc, argv, kValued, line)) return wrong;
  for (const auto& [name, value] : line.options) {
    int32_t v = 0;
    if (auto why = zv::tools::WholeNumber(value, v)) return "--version " + value + ": " + *why;
    version = v;
  }
  if (line.help) return std::nullopt;
  return zv::tools::OperandCount(line, 2, 2, "needs IN and OUT");
}

int Save(int argc, char** argv) {
  Job job;
  zv::tools::TCommandLine line;
  const auto wrong = ParseArgs(argc, argv, line, job.version);
  if (line.help) {
    std::printf("%s\nReads a JWW drawing, JWS part, JWC drawing or JWK symbol and writes it\n"
                "again, at version V (JWW 220 to 700, JWS 230 to 700) or at its own.\n"
                "Exit status: 0 written; 1 a partial read or a failed write (OUT as it\n"
                "was); 2 bad usage or an input that cannot be read.\n",
                kUsage);
    return 0;
  }
  if (wrong) return Fail({2, *wrong + " (" + kUsage + ")"});
  zv::JWC_def_init();  // the writer defaults, as the program sets them at start-up
  zv::JWW_def_init();
  job.in = line.operands[0];
  job.out = line.operands[1];
  // Open at once at most (measured): OUT's temporary file, a carried file
  // copied into it, the folder synced.
  if (!zv::tools::HasDescriptors(3)) return 2;
  zv::tools::Doing("reading " + job.in, 2);
  zv::tools::TInput input = zv::tools::ReadInput(zv::FromNativeName(job.in));
  if (!input.unread.empty()) return Fail({2, "cannot read " + job.in + ": " + input.unread});
  const auto save = SaverOf(input.format);
  if (!save) return Fail({2, job.in + " is " + zv::tools::kNoDrawing});
  // Without a folder a drawing that carries nothing is still saved.
  const zv::TempFolder folder("zv-save");
  job.data = std::move(input.bytes);
  job.folder = folder.folder();
  job.noFolder = folder.failure();
  const Outcome o = save(job);
  return o.code == 0 ? 0 : Fail(o);
}

}  // namespace

int main(int argc, char** argv) { return zv::tools::RunTool("zv-save", argc, argv, Save); }
