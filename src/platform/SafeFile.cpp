#include "platform/SafeFile.h"

#include "platform/Files.h"
#include "platform/TempCleanup.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zv {
namespace {

thread_local std::string lastWriteFailure;

// Notes why a write failed: the system's reason for err, or why.
void NoteFailure(int err, const char* why = nullptr) {
  lastWriteFailure = why ? why : std::strerror(err);
}

// Whether a step of the commit went well; the reason noted when it did not.
bool Step(bool good, bool injected) {
  if (injected) errno = EIO;
  if (!good || injected) NoteFailure(errno);
  return good && !injected;
}

// The file a name stands for: symbolic links are followed to the file they
// point to, which need not exist yet. Empty for a loop of links.
std::string FinalTarget(std::filesystem::path path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path.native();
    std::error_code ec;
    const std::filesystem::path to = std::filesystem::read_symlink(path, ec);
    if (ec) return {};
    path = to.is_absolute() ? to : path.parent_path() / to;
  }
  return {};
}

// The process's file-mode creation mask, read without changing it where
// the system tells it.
mode_t Umask() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("Umask:")) continue;
    const size_t at = line.find_first_not_of(" \t", 6);
    unsigned mask = 0;
    if (at != std::string::npos &&
        std::from_chars(line.data() + at, line.data() + line.size(), mask, 8).ec == std::errc{})
      return static_cast<mode_t>(mask & 0777);
  }
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

// What the written file takes over from the file it replaces.
struct Inherited {
  mode_t mode;
  std::optional<std::pair<uid_t, gid_t>> owner;  // none for a new file
};

// The target's mode and owner, or for a new file the mode the umask leaves
// of 0666. Nothing when an existing target may not be replaced: it is no
// plain file, or this user may not write it.
std::optional<Inherited> InheritedFrom(const std::string& target) {
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) {
    if (errno != ENOENT) return NoteFailure(errno), std::nullopt;
    return Inherited{static_cast<mode_t>(0666 & ~Umask()), std::nullopt};
  }
  if (!S_ISREG(st.st_mode)) return NoteFailure(0, "not a plain file"), std::nullopt;
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
    return NoteFailure(errno), std::nullopt;
  return Inherited{static_cast<mode_t>(st.st_mode & 07777), std::pair{st.st_uid, st.st_gid}};
}

// The owner and group of the replaced file where the system allows it; an
// ordinary user keeps at least the group when they belong to it. Before
// the mode is set, since a change of owner may clear set-id bits.
void KeepOwner(int fd, const Inherited& from) {
  if (!from.owner) return;
  const auto [uid, gid] = *from.owner;
  if (::fchown(fd, uid, gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), gid);
}

// Makes the rename itself durable. Some file systems cannot sync a folder;
// the file is in place by then, so that is no failure.
void SyncFolderOf(const std::string& target) {
  const auto slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

// The name of a fresh file beside the target, short and of its own, so
// that any name the folder takes can be written: the Xs are replaced as it
// is made.
std::string TempTemplate(const std::string& target) {
  const auto slash = target.rfind('/');
  return (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + ".zv-XXXXXX.tmp";
}

// write(2) until every byte is out; false on an error.
bool WriteRaw(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    const ssize_t k = ::write(fd, p, n);
    if (k < 0 && errno == EINTR) continue;
    if (k == 0) errno = EIO;
    if (k <= 0) return false;
    p += k;
    n -= static_cast<size_t>(k);
  }
  return true;
}

// The same, failing at an injected fault.
bool WriteAll(int fd, const uint8_t* p, size_t n, uint64_t at) {
  const int64_t fault = FileFaults.failWriteAtByte;
  if (fault >= 0 && static_cast<uint64_t>(fault) < at + n) return errno = EIO, false;
  return WriteRaw(fd, p, n);
}

// bytes from the start of fd, synced, then the file cut to their length and
// synced again: until the new bytes are on the disk the old ones keep their
// blocks, so that they can always be put back.
bool Overwrite(int fd, std::span<const uint8_t> bytes, bool faults) {
  return ::lseek(fd, 0, SEEK_SET) == 0 &&
         (faults ? WriteAll(fd, bytes.data(), bytes.size(), 0)
                 : WriteRaw(fd, bytes.data(), bytes.size())) &&
         (faults && FileFaults.failFlush ? (errno = EIO, false) : ::fsync(fd) == 0) &&
         ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && ::fsync(fd) == 0;
}

// Writes target in place, keeping its owner, mode and identity; on any
// failure its old bytes are put back.
bool WriteInPlace(const std::string& target, std::span<const uint8_t> bytes, uint64_t maxOld) {
  const int fd = ::open(target.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return NoteFailure(errno), false;
  std::vector<uint8_t> old;
  const bool held = ReadOpenFileBytes(fd, old, maxOld);
  if (!held) lastWriteFailure = ReadFailure();
  const bool wrote = held && Overwrite(fd, bytes, true);
  if (held && !wrote) NoteFailure(errno), Overwrite(fd, old, false);
  const bool closed = ::close(fd) == 0;
  return wrote && Step(closed, FileFaults.failClose);
}

}  // namespace

TSafeFileWriter::TSafeFileWriter(std::u16string_view target)
    : target_(FinalTarget(ToPath(target))) {
  lastWriteFailure.clear();
  if (target_.empty())  // a name no bytes give, or a loop of links
    NoteFailure(ELOOP, ToPath(target).empty() ? "no file can have this name" : nullptr);
  if (target_.empty() || !InheritedFrom(target_)) return;
  std::string temp = TempTemplate(target_);
  const TMadeTemp made = MakeTemp(temp, false, 4);  // a tool ended from here on removes it
  if (temp.empty()) NoteFailure(errno);
  tempSlot_ = made.slot;
  fd_ = made.fd;
  temp_ = std::move(temp);  // ours to remove from here on
  ok_ = fd_ >= 0;
  placeRefused_ = !ok_;
}

TSafeFileWriter::~TSafeFileWriter() {
  if (!done_) Abandon();
}

bool TSafeFileWriter::Write(std::span<const uint8_t> bytes) {
  if (!ok_) return false;
  if (buffer_.size() + bytes.size() > kBufferSize && !FlushBuffer()) return false;
  if (bytes.size() >= kBufferSize) {
    if (!WriteAll(fd_, bytes.data(), bytes.size(), written_)) {
      Fail();
      return false;
    }
    written_ += bytes.size();
    return true;
  }
  if (buffer_.empty()) buffer_.reserve(kBufferSize);
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  return true;
}

bool TSafeFileWriter::FlushBuffer() {
  if (!ok_) return false;
  if (!WriteAll(fd_, buffer_.data(), buffer_.size(), written_)) {
    Fail();
    return false;
  }
  written_ += buffer_.size();
  buffer_.clear();
  return true;
}

void TSafeFileWriter::Fail() {
  if (ok_) NoteFailure(errno);
  ok_ = false;
}

bool TSafeFileWriter::Commit() {
  if (done_) return false;
  bool good = ok_ && FlushBuffer();
  const std::optional<Inherited> from = good ? InheritedFrom(target_) : std::nullopt;
  if (from) KeepOwner(fd_, *from);
  good = good && from && Step(::fchmod(fd_, from->mode) == 0, false);
  good = good && Step(FileFaults.failFlush || ::fsync(fd_) == 0, FileFaults.failFlush);
  if (fd_ >= 0) {
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    good = good && Step(closed, FileFaults.failClose);
  }
  const auto rename = [&] {
    return Step(!FileFaults.failRename && std::rename(temp_.c_str(), target_.c_str()) == 0,
                FileFaults.failRename);
  };
  if (good && !rename()) {
    placeRefused_ = true;
    good = false;
  }
  if (!good) {
    ok_ = false;
    Abandon();
    return false;
  }
  done_ = true;
  UnregisterTemp(tempSlot_);
  SyncFolderOf(target_);
  return true;
}

void TSafeFileWriter::Abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  RemoveTemp(tempSlot_, temp_, false);
  tempSlot_ = -1;
  ok_ = false;
  done_ = true;
}

std::string WriteFailure() { return lastWriteFailure; }

bool WriteFileBytes(std::u16string_view target, std::span<const uint8_t> bytes) {
  TSafeFileWriter w(target);
  w.Write(bytes);
  return w.Commit();
}

bool WriteFileBytesOrInPlace(std::u16string_view target, std::span<const uint8_t> bytes,
                             uint64_t maxOld) {
  TSafeFileWriter w(target);
  w.Write(bytes);
  return w.Commit() || (w.PlaceRefused() && WriteInPlace(w.Target(), bytes, maxOld));
}

}  // namespace zv
