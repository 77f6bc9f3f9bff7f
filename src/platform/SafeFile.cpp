#include "platform/SafeFile.h"

#include "platform/Files.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zv {
namespace {

std::string TempName(const std::string& target) {
  static std::atomic<uint32_t> serial{0};
  const auto slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  return folder + "." + name + "." + std::to_string(getpid()) + "." +
         std::to_string(serial.fetch_add(1)) + ".tmp";
}

// write(2) until every byte is out; false on an error or an injected fault.
bool WriteAll(int fd, const uint8_t* p, size_t n, uint64_t at) {
  const int64_t fault = FileFaults.failWriteAtByte;
  if (fault >= 0 && static_cast<uint64_t>(fault) < at + n) return false;
  while (n > 0) {
    const ssize_t k = ::write(fd, p, n);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    p += k;
    n -= static_cast<size_t>(k);
  }
  return true;
}

}  // namespace

TSafeFileWriter::TSafeFileWriter(std::u16string_view target)
    : target_(ToPath(target).string()) {
  if (target_.empty()) return;
  const std::string temp = TempName(target_);
  fd_ = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  ok_ = fd_ >= 0;
  if (!ok_) return;
  temp_ = temp;  // ours to remove from here on
  struct stat st {};
  if (::stat(target_.c_str(), &st) == 0) ::fchmod(fd_, st.st_mode & 07777);  // keep the mode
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

void TSafeFileWriter::Fail() { ok_ = false; }

bool TSafeFileWriter::Commit() {
  if (done_) return false;
  bool good = ok_ && FlushBuffer();
  good = good && !FileFaults.failFlush && ::fsync(fd_) == 0;
  if (fd_ >= 0) {
    const bool closed = ::close(fd_) == 0 && !FileFaults.failClose;
    fd_ = -1;
    good = good && closed;
  }
  good = good && !FileFaults.failRename && std::rename(temp_.c_str(), target_.c_str()) == 0;
  if (!good) {
    ok_ = false;
    Abandon();
    return false;
  }
  done_ = true;
  return true;
}

void TSafeFileWriter::Abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  ok_ = false;
  done_ = true;
}

}  // namespace zv
