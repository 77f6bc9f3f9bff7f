// Writing a file so that the file it replaces is never lost: the bytes go to
// a fresh temporary file (mode 0600, a short name of its own) in the
// target's folder, which Commit gives the target's mode (for a new file the
// mode the umask gives) and, where the system allows, its owner and group,
// flushes, closes and renames over the target, then syncs the folder. The
// saved file is a new file: other hard links keep the old content. Until
// Commit succeeds the target is untouched; a writer that fails, or is
// destroyed uncommitted, removes its temporary file. A target that is a
// symbolic link stays one: the file it points to is replaced, in that file's
// folder. An existing target that is no plain file, or that the user may not
// write, is refused. Writes are buffered; every error (open, write, flush,
// close, rename) is remembered and makes Commit answer false.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

class TSafeFileWriter {
 public:
  // Writes of at least this many bytes go to the file without being
  // copied into the buffer.
  static constexpr size_t kBufferSize = 1 << 20;

  explicit TSafeFileWriter(std::u16string_view target);
  ~TSafeFileWriter();
  TSafeFileWriter(const TSafeFileWriter&) = delete;
  TSafeFileWriter& operator=(const TSafeFileWriter&) = delete;

  // False once anything has failed; later writes then do nothing.
  bool Ok() const { return ok_; }
  bool Write(std::span<const uint8_t> bytes);
  // Bytes handed to Write so far.
  uint64_t Size() const { return written_ + buffer_.size(); }
  // Flushes, closes and renames over the target. False (and the temporary
  // file removed, the target as it was) after any failure.
  bool Commit();
  // Gives up: the temporary file is removed, the target stays as it was.
  void Abandon();
  // After a failure: whether it was the place that refused, no temporary
  // file could be made beside the target or the rename over it failed.
  bool PlaceRefused() const { return placeRefused_; }
  // The file replaced, links followed.
  const std::string& Target() const { return target_; }

 private:
  bool FlushBuffer();
  void Fail();

  std::string target_;  // the file replaced, links followed
  std::string temp_;
  int tempSlot_ = -1;  // registered for removal when a tool is ended
  int fd_ = -1;
  bool ok_ = false;
  bool done_ = false;
  bool placeRefused_ = false;
  uint64_t written_ = 0;
  std::vector<uint8_t> buffer_;
};

// Why the last TSafeFileWriter made on this thread failed, in a few words
// (the system's reason, or the place that was refused); "" when it has not
// failed, or failed for no reason of the file's.
std::string WriteFailure();

// Writes a whole file through a TSafeFileWriter; false (the target as it
// was) on any failure.
bool WriteFileBytes(std::u16string_view target, std::span<const uint8_t> bytes);

// For a small file that has to stay where it is (the settings file): as
// WriteFileBytes, but where the place refuses the temporary file or the
// rename (a file mounted over, another user's file in a sticky folder, a
// folder the user may not write), a plain file of at most maxOld bytes that
// the user may read and write is written in place, its old bytes held and
// put back on any failure. It keeps its owner, mode and identity.
bool WriteFileBytesOrInPlace(std::u16string_view target, std::span<const uint8_t> bytes,
                             uint64_t maxOld);

// Faults injected into every TSafeFileWriter, for tests of the writers'
// failure paths. A negative byte position injects nothing.
struct TFileFaults {
  int64_t failWriteAtByte = -1;  // the write reaching this byte offset fails
  bool failFlush = false;        // flushing to the disk fails
  bool failClose = false;
  bool failRename = false;
};
inline TFileFaults FileFaults{};

}  // namespace zv
