// Writing a whole JWW file: header, object stream and, from version 700 on,
// the files the drawing carries, copied from its image folder. The file is
// replaced only by a complete one (TSafeFileWriter), and only a file that
// reads back is reported as written.
#include "jww/JwwDrawParts.h"
#include "jww/JwwUnit.h"
#include "jww/JwwWrite.h"

#include "kernel/Func_.h"
#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <utility>

namespace zv {

namespace {

using jwwdraw::Counted;
using jwwwrite::PutText;
using jwwwrite::TWriteError;

constexpr int32_t kMinVersion = 220;
constexpr int32_t kMaxVersion = 700;

// A carried file opened for copying, with the size taken when it was opened.
class CarriedFile {
 public:
  explicit CarriedFile(std::u16string_view path) {
    fd_ = ::open(ToPath(path).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= INT32_MAX)
      size_ = static_cast<int32_t>(st.st_size);
  }
  ~CarriedFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  CarriedFile(CarriedFile&& o) noexcept : fd_(std::exchange(o.fd_, -1)), size_(o.size_) {}
  CarriedFile(const CarriedFile&) = delete;
  CarriedFile& operator=(const CarriedFile&) = delete;
  CarriedFile& operator=(CarriedFile&&) = delete;

  // Opened as a regular file whose size a counted entry can state.
  bool Usable() const { return size_ >= 0; }
  int32_t Size() const { return size_; }

  // Copies Size() bytes in blocks through one buffer; throws when the file
  // delivers fewer.
  void CopyTo(TJwwOutput& out) const {
    std::array<uint8_t, 2048> block;
    int64_t left = size_;
    while (left > 0) {
      const size_t want = static_cast<size_t>(std::min<int64_t>(left, block.size()));
      const ssize_t n = ::read(fd_, block.data(), want);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) throw TWriteError("Carried file shorter than its size");
      out.raw({block.data(), static_cast<size_t>(n)});
      left -= n;
      if (!out.Spill()) throw TWriteError(kFileIOError);
    }
  }

 private:
  int fd_ = -1;
  int32_t size_ = -1;
};

// The upper-cased file names that image texts "^@BM%temp%NAME,..." name.
void CollectImageNames(std::span<const TEntJwwMoji> texts, std::vector<std::u16string>& names) {
  constexpr std::u16string_view kTemp = u"^@BM%temp%";
  for (const TEntJwwMoji& t : texts) {
    const std::u16string& s = t.str;
    if (s.size() < 11 || !s.starts_with(kTemp)) continue;
    const size_t comma = s.find(u',');
    if (comma == std::u16string::npos || comma == kTemp.size()) continue;
    names.push_back(StrUpper(std::u16string_view(s).substr(kTemp.size(), comma - kTemp.size())));
  }
}

}  // namespace

bool TJwwData::FileOut(std::u16string_view FName, int32_t Ver) {
  LastSave = TJwwSaveStatus{};
  if (Ver < kMinVersion || Ver > kMaxVersion) {
    LastSave.message = "JWW-Version Error";
    return false;
  }
  TSafeFileWriter file(FName);
  if (!file.Ok()) {
    LastSave.message = "Cannot create file";
    return false;
  }
  TJwwOutput out(&file);
  if (!WriteFile(out, Ver)) return false;  // the writer removes its file
  if (!out.Finish() || !file.Commit()) {
    LastSave.message = kFileIOError;
    return false;
  }
  return true;
}

bool TJwwData::WriteToMemory(std::vector<uint8_t>& data, int32_t Ver) {
  LastSave = TJwwSaveStatus{};
  data.clear();
  if (Ver < kMinVersion || Ver > kMaxVersion) {
    LastSave.message = "JWW-Version Error";
    return false;
  }
  TJwwOutput out;
  if (!WriteFile(out, Ver)) return false;
  data = out.TakeBytes();
  return true;
}

bool TJwwData::WriteFile(TJwwOutput& out, int32_t Ver) {
  return jwwwrite::Guarded(LastSave, [&] {
    Enthd.jwID = u"JwwData.";
    WriteHeader(out, Ver);
    if (!WriteObjectStream(out, Ver, Enthd.jwVer, TJwwTextPolicy::Jww, FileOutOpt))
      throw TWriteError(LastSave.message);
    if (Ver >= 700) WriteBindImages(out);
  });
}

// The carried files that image texts of the drawing or of any definition
// name (the first entry whose name begins with the text's name, letter case
// aside), as far as they can be opened from the image folder: each is
// opened and its size taken before the count is written, so that the count
// and the entries always agree. The exf flags show what was written.
void TJwwData::WriteBindImages(TJwwOutput& out) {
  const auto entries = std::span(BindImage).first(
      std::min(BindImage.size(), static_cast<size_t>(std::max(BindImageN, 0))));
  for (TBindImageType& b : BindImage) b.exf = false;
  std::vector<std::u16string> names;
  if (BindImageExp || BindImageExr) {
    CollectImageNames(Counted(EntMoji, EntMojiN), names);
    for (const TEntJwwBlockDef& d : Counted(EntBlockDef, EntBlockDefN))
      CollectImageNames(Counted(d.mMoji, d.mMojiN), names);
  }
  std::vector<std::u16string> upper;
  for (const TBindImageType& b : entries) upper.push_back(StrUpper(b.Fname));
  for (const std::u16string& name : names) {
    for (size_t k = 0; k < entries.size(); ++k) {
      if (upper[k].starts_with(name)) {
        entries[k].exf = true;
        break;
      }
    }
  }
  std::vector<CarriedFile> files;
  for (TBindImageType& b : entries) {
    if (!b.exf) continue;
    b.exf = false;
    if (!IsSafeBindName(b.Fname)) continue;  // never read from outside the folder
    CarriedFile f(BindImageFolder + b.Fname);
    if (!f.Usable()) continue;
    b.exf = true;
    files.push_back(std::move(f));
  }
  out.i32(static_cast<int32_t>(files.size()));
  size_t next = 0;
  for (const TBindImageType& b : entries) {
    if (!b.exf) continue;
    const CarriedFile& f = files[next++];
    PutText(out.buf(), b.Fname);
    out.i32(f.Size());
    f.CopyTo(out);
  }
}

}  // namespace zv
