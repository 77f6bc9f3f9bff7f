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
#include <cstring>
#include <filesystem>
#include <string>

namespace zv {

namespace {

using jwwdraw::Counted;
using jwwwrite::PutText;
using jwwwrite::TWriteError;

// A carried file in the image folder, sized once before the count is written
// and opened again only while it is copied, so that no more than one carried
// file is open at a time whatever their number.
class CarriedFile {
 public:
  // False when no file of that name exists (it is then not carried), unless
  // it must be there; throws when one exists (or must) but cannot be read as
  // a regular file whose size a counted entry can state.
  bool Measure(const std::u16string& folder, const std::u16string& name, bool must) {
    path_ = ToPath(folder + name);
    name_ = ToUtf8(name);
    const Fd f(path_);
    if (!must && (f.err == ENOENT || f.err == ENOTDIR)) return false;
    size_ = f.Size(name_);
    return true;
  }

  // Copies the file in blocks through one buffer; throws when it cannot be
  // opened again or no longer has the size it was counted with.
  void CopyTo(TJwwOutput& out) const {
    const Fd f(path_);
    if (f.Size(name_) != size_) throw TWriteError("Carried file changed size: " + name_);
    std::array<uint8_t, 2048> block;
    int64_t left = size_;
    while (left > 0) {
      const size_t want = static_cast<size_t>(std::min<int64_t>(left, block.size()));
      const ssize_t n = f.Read(block.data(), want);
      if (n <= 0) throw TWriteError("Carried file shorter than its size: " + name_);
      out.raw({block.data(), static_cast<size_t>(n)});
      left -= n;
      if (!out.Spill()) throw TWriteError(kFileIOError);
    }
    if (f.Read(block.data(), 1) != 0) throw TWriteError("Carried file changed size: " + name_);
  }

  int32_t Size() const { return size_; }

 private:
  // An open descriptor (never through a symbolic link, never waiting on a
  // pipe), closed with the object.
  struct Fd {
    explicit Fd(const std::filesystem::path& p)
        : fd(::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)),
          err(fd < 0 ? errno : 0) {}
    ~Fd() {
      if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    // The size of an open regular file that fits a counted entry; throws
    // otherwise.
    int32_t Size(const std::string& name) const {
      if (fd < 0)
        throw TWriteError("Cannot open carried file: " + name + " (" + std::strerror(err) + ")");
      struct stat st {};
      if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > INT32_MAX)
        throw TWriteError("Carried file is no regular file of at most 2 GiB: " + name);
      return static_cast<int32_t>(st.st_size);
    }
    ssize_t Read(uint8_t* b, size_t n) const {
      ssize_t r;
      do r = ::read(fd, b, n);
      while (r < 0 && errno == EINTR);
      return r;
    }

    int fd;
    int err;
  };

  std::filesystem::path path_;
  std::string name_;
  int32_t size_ = 0;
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
  return SaveFile(FName, [&](TJwwOutput& out) { return WriteFile(out, Ver); });
}

bool TJwwData::WriteToMemory(std::vector<uint8_t>& data, int32_t Ver) {
  LastSave = TJwwSaveStatus{};
  data.clear();
  if (Ver < kMinVersion || Ver > kMaxVersion) {
    LastSave.message = "JWW-Version Error";
    return false;
  }
  return SaveMemory(data, [&](TJwwOutput& out) { return WriteFile(out, Ver); });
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

void TJwwData::SelectBindImages() {
  const auto entries = std::span(BindImage).first(
      std::min(BindImage.size(), static_cast<size_t>(std::max(BindImageN, 0))));
  for (TBindImageType& b : BindImage) b.exf = false;
  if (!BindImageExp && !BindImageExr) return;
  std::vector<std::u16string> names;
  CollectImageNames(Counted(EntMoji, EntMojiN), names);
  for (const TEntJwwBlockDef& d : Counted(EntBlockDef, EntBlockDefN))
    CollectImageNames(Counted(d.mMoji, d.mMojiN), names);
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
}

// The selected carried files that the image folder holds: each is sized
// before the count is written and copied afterwards, so that the count and
// the entries always agree. The exf flags show what was written.
void TJwwData::WriteBindImages(TJwwOutput& out) {
  SelectBindImages();
  std::vector<CarriedFile> files;
  for (TBindImageType& b : BindImage) {
    if (!b.exf) continue;
    CarriedFile f;
    // A name that is not one plain component is never read from outside the
    // folder, and without a folder nothing is read at all.
    b.exf = !BindImageFolder.empty() && IsSafeBindName(b.Fname) &&
            f.Measure(BindImageFolder, b.Fname, BindImageMustWrite && b.Fsize > 0);
    if (b.exf) files.push_back(std::move(f));
  }
  out.i32(static_cast<int32_t>(files.size()));
  size_t next = 0;
  for (const TBindImageType& b : BindImage) {
    if (!b.exf) continue;
    const CarriedFile& f = files[next++];
    PutText(out.buf(), b.Fname);
    out.i32(f.Size());
    f.CopyTo(out);
  }
}

}  // namespace zv
