// Files carried inside a drawing: written by the reader into the document's
// image folder, unpacked (".gz"), packed, copied and deleted there. Only
// entries whose name is one plain file-name component touch the disk.
#include "jww/Gzip.h"
#include "jww/JwwUnit.h"

#include "kernel/Func_.h"
#include "platform/Files.h"
#include "platform/TextCase.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace zv {

namespace {

// A file created afresh (an existing file of that name is replaced, a
// symbolic link is never followed); removed again unless closed cleanly.
// The system's reason of its first failure is kept.
class NewFile {
 public:
  // Unlinking first clears any old file or link so that O_EXCL can create the file anew; should a
  // link appear in between, O_EXCL with O_NOFOLLOW makes open fail instead of writing through it.
  explicit NewFile(std::u16string_view path) : path_(ToPath(path)) {
    ::unlink(path_.c_str());
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // After a failed open, Write and Close return false and Failure reports this errno.
    if (fd_ < 0) err_ = errno;
  }
  ~NewFile() {
    // Still open means Close was not reached, so the partial file is removed.
    if (fd_ >= 0) {
      ::close(fd_);
      ::unlink(path_.c_str());
    }
  }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  bool Write(std::span<const uint8_t> b) {
    while (fd_ >= 0 && !b.empty()) {
      const ssize_t n = ::write(fd_, b.data(), b.size());
      if (n < 0 && errno == EINTR) continue;
      // A zero-byte write would loop forever, so it counts as EIO; a short write continues with
      // the rest.
      if (n <= 0) return Failed(n < 0 ? errno : EIO);
      b = b.subspan(static_cast<size_t>(n));
    }
    return fd_ >= 0;
  }
  bool Close() {
    if (fd_ < 0) return false;
    const int r = ::close(fd_);
    fd_ = -1;
    // A failed close may have lost data, so the file is removed as in the destructor.
    if (r != 0) {
      Failed(errno);
      ::unlink(path_.c_str());
    }
    return r == 0;
  }
  // The system's reason of the first failure; "" when there was none.
  std::string Failure() const { return err_ ? std::strerror(err_) : ""; }

 private:
  bool Failed(int err) {
    if (!err_) err_ = err;
    return false;
  }

  std::filesystem::path path_;
  int fd_ = -1;
  int err_ = 0;
};

// The system's reason when the file could not be written whole; "" when it was.
std::string WriteWholeFile(std::u16string_view path, std::span<const uint8_t> data) {
  NewFile f(path);
  // Close runs only after a whole write; on any failure the file has been removed by the time this
  // returns.
  return f.Write(data) && f.Close() ? std::string() : f.Failure();
}

bool IsCompressed(std::u16string_view name) {
  return SameTextAscii(ExtractFileExt(name), u".gz");
}

void SetModTime(std::u16string_view path, uint32_t mtime) {
  // UTIME_OMIT keeps the access time; a link at the path gets the time itself, not its target.
  const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(mtime), 0}};
  ::utimensat(AT_FDCWD, ToPath(path).c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// The last component of a name stored in a gzip header; Shift-JIS as the
// CAD program writes it, else Latin-1.
std::u16string HeaderFileName(const std::string& raw) {
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(raw.data()), raw.size());
  // If the Shift-JIS decoding holds a replacement character, each raw byte becomes one Latin-1
  // unit instead.
  std::u16string name = ByteStr(bytes);
  if (name.find(u'\uFFFD') != std::u16string::npos) name.assign(raw.begin(), raw.end());
  const size_t sep = name.find_last_of(u"/\\");
  return sep == std::u16string::npos ? name : name.substr(sep + 1);
}

void DeleteIfFile(std::u16string_view path) {
  if (FileExists(path)) DeleteFile(path);
}

}  // namespace

std::u16string PlainName(std::u16string_view name) {
  return IsCompressed(name) ? ChangeFileExt(name, u"") : std::u16string(name);
}

void TJwwObjectStore::ReadBindImages(ByteCursor& c) {
  const int32_t m = c.i32();
  if (m <= 0) return;
  // An entry takes at least 5 bytes, a length byte and the size, so a forged count reserves no
  // more than the data could hold; the loop still runs m times and fails at the end of the data.
  const size_t fit = c.FitCount(m, 5);
  LastLoad.countCapped = LastLoad.countCapped || fit < static_cast<size_t>(m);
  BindImage.reserve(fit);
  for (int32_t k = 0; k < m; ++k) {
    TBindImageType e;
    e.Fname = GetCStr(c);
    e.Fsize = c.i32();
    BindImage.push_back(e);
    BindImageN = static_cast<int32_t>(BindImage.size());
    if (e.Fname.empty() || e.Fsize <= 0) continue;
    // The content is consumed even when it is not written, so the cursor reaches the next entry.
    const auto content = c.bytes(static_cast<size_t>(e.Fsize));
    if (!IsSafeBindName(e.Fname)) {
      // All unsafe names are counted; only the first is kept for the report.
      if (LastLoad.unsafeNames++ == 0) LastLoad.firstUnsafeName = e.Fname;
      continue;
    }
    if (!BindImageExp) continue;
    if (std::string why = WriteWholeFile(BindImageFolder + e.Fname, content); !why.empty())
      NoteUnwritten(e.Fname, why);
  }
}

void TJwwObjectStore::NoteUnwritten(const std::u16string& name, const std::string& why) {
  if (LastLoad.unwrittenFiles++ > 0) return;
  LastLoad.firstUnwritten = name;
  LastLoad.unwrittenReason = why;
}

void TJwwObjectStore::BindImageInit() {
  BindImage.clear();
  BindImageN = 0;
  BindImageUnpacked.clear();
}

bool TJwwObjectStore::BindImageExplode() {
  bool ok = true;
  for (const auto& e : BindImage) {
    const std::u16string plain = PlainName(e.Fname);
    // Only safe .gz entries with a safe unpacked name are unpacked; a missing stored file is
    // skipped without counting as a failure.
    if (!IsSafeBindName(e.Fname) || !IsCompressed(e.Fname) || !IsSafeBindName(plain)) continue;
    const std::u16string stored = BindImageFolder + e.Fname;
    std::vector<uint8_t> packed;
    if (!ReadFileBytes(stored, packed)) continue;
    TGzipInfo info;
    NewFile out(BindImageFolder + plain);
    // A failed write stops inflation; whether Gunzip or Close fails, NewFile removes the partial
    // output.
    if (!Gunzip(packed, Limits.maxUnpackedBytes, info, [&](auto b) { return out.Write(b); }) ||
        !out.Close()) {
      ok = false;
      const std::string why = out.Failure();
      // With no system reason, the data was invalid or over the limit, shown in MiB: 268435456
      // bytes print as 256.
      NoteUnwritten(e.Fname, !why.empty() ? why
                                          : "damaged, or larger than " +
                                                std::to_string(Limits.maxUnpackedBytes >> 20) +
                                                " MiB unpacked");
      continue;
    }
    std::u16string final = BindImageFolder + plain;
    const std::u16string named = info.hasName ? HeaderFileName(info.name) : std::u16string();
    // The header's name is used only when no entry is called that, packed or unpacked, so the
    // rename cannot replace another carried file.
    const bool clash = std::any_of(BindImage.begin(), BindImage.end(), [&](const auto& o) {
      return o.Fname == named || PlainName(o.Fname) == named;
    });
    if (IsSafeBindName(named) && !clash &&
        std::rename(ToPath(final).c_str(), ToPath(BindImageFolder + named).c_str()) == 0) {
      final = BindImageFolder + named;
      // Recorded because BindImageDeleteNonGzFile cannot find a renamed file by its plain name.
      BindImageUnpacked.push_back(named);
    }
    // Applied to whichever name the file ended with; 0 means the header stored no time.
    if (info.mtime != 0) SetModTime(final, info.mtime);
  }
  return ok;
}

void TJwwObjectStore::BindImageDeleteGzFile() {
  for (const auto& e : BindImage)
    if (IsSafeBindName(e.Fname) && IsCompressed(e.Fname)) DeleteIfFile(BindImageFolder + e.Fname);
}

void TJwwObjectStore::BindImageDeleteNonGzFile() {
  for (const auto& e : BindImage) {
    const std::u16string plain = PlainName(e.Fname);
    if (IsSafeBindName(e.Fname) && IsSafeBindName(plain)) DeleteIfFile(BindImageFolder + plain);
  }
  for (const auto& name : BindImageUnpacked) DeleteIfFile(BindImageFolder + name);
  BindImageUnpacked.clear();
}

bool TJwwObjectStore::BindImagePack() {
  bool ok = true;
  for (auto& e : BindImage) {
    if (!IsSafeBindName(e.Fname) || IsCompressed(e.Fname)) continue;
    const std::u16string stored = BindImageFolder + e.Fname;
    std::vector<uint8_t> data, packed;
    if (!ReadFileBytes(stored, data)) continue;
    // A time that is missing, not positive or beyond 32 bits is stored as 0, which means none in
    // the header.
    const int64_t t = FileModTime(stored).value_or(0);
    const uint32_t mtime = t > 0 && t <= UINT32_MAX ? static_cast<uint32_t>(t) : 0;
    // On failure the entry keeps its name, so it still refers to the unpacked file.
    if (!Gzip(data, mtime, packed) || !WriteWholeFile(stored + u".gz", packed).empty()) {
      ok = false;
      continue;
    }
    // Only then does the entry take the packed name that later steps look for.
    if (FileExists(stored + u".gz")) e.Fname += u".gz";
  }
  return ok;
}

void TJwwObjectStore::BindImageCopy(std::u16string_view dst) {
  std::u16string folder(dst);
  if (folder.empty() || folder.back() != u'/') folder += u'/';
  for (const auto& e : BindImage) {
    const std::u16string plain = PlainName(e.Fname);
    if (!IsSafeBindName(e.Fname) || !IsSafeBindName(plain) || !FileExists(BindImageFolder + plain))
      continue;
    std::error_code ec;
    // Errors go into ec and do not stop the other copies.
    std::filesystem::copy_file(ToPath(BindImageFolder + plain), ToPath(folder + plain),
                               std::filesystem::copy_options::overwrite_existing, ec);
  }
}

void TJwwObjectStore::BindImageDeleteFile() {
  // Each safe entry is deleted under its stored name only, not the plain copy of a packed one.
  for (const auto& e : BindImage)
    if (IsSafeBindName(e.Fname)) DeleteIfFile(BindImageFolder + e.Fname);
}

}  // namespace zv
