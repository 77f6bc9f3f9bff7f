// File services for kernel and documents: UTF-16 paths to the file system,
// whole-file reads, path parts, file dates, and the lookup of paths written
// on Windows (case-insensitive match, backslash as separator). None of them
// throws but std::bad_alloc; failures are answered with false, empty text or
// std::nullopt.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// Text: UTF-16 <-> UTF-8. Unpaired surrogates become U+FFFD; bad UTF-8 bytes too.
std::string ToUtf8(std::u16string_view s);
std::u16string FromUtf8(std::string_view s);

// File names: the file system holds bytes, the program UTF-16. Valid UTF-8
// is decoded; each byte that is no part of valid UTF-8 is kept as the lone
// surrogate U+DC80 + byte, so that every name the system gives turns back
// into exactly its bytes.
std::u16string FromNativeName(std::string_view bytes);
// The bytes of a name; nullopt for a name that no bytes give: one holding
// NUL or another lone surrogate, or kept bytes that would read back as other
// characters. Such a name is refused, never replaced by a namesake.
std::optional<std::string> ToNativeName(std::u16string_view name);
// The bytes of a text that may hold kept bytes (one read from a file): kept
// bytes give their bytes, other characters UTF-8, any other lone surrogate
// U+FFFD. Never refuses; the bytes FromNativeName read come back unchanged.
std::string ToNativeBytes(std::u16string_view text);
// The same as a path; a name refused gives the empty path, which names no file.
std::filesystem::path ToPath(std::u16string_view s);
std::u16string FromPath(const std::filesystem::path& p);

// Path parts, as the Delphi runtime names them: the folder keeps its trailing
// separator, the extension keeps its ".".
std::u16string ExtractFilePath(std::u16string_view path);
std::u16string ExtractFileName(std::u16string_view path);
std::u16string ExtractFileExt(std::u16string_view path);
std::u16string ChangeFileExt(std::u16string_view path, std::u16string_view ext);

// What the first bytes of a file must be for the rest to be worth holding
// (a drawing's signature and version, say). No check when passes is null.
struct THeadCheck {
  size_t size = 0;
  bool (*passes)(std::span<const uint8_t> head) = nullptr;
};

// Reads the whole file into out. False when it cannot be opened or read,
// is no plain file (a pipe is never waited on), is larger than maxSize, or
// finds no room in memory (MemoryRoom.h) for hold bytes for each byte of
// the file (what the caller builds from the bytes, the bytes included); out
// is then empty. With a head check, the first head.size bytes are read and
// checked first: when they fail, out holds only them (true), so that a
// reader fails on them as on the whole file, without holding the rest.
bool ReadFileBytes(std::u16string_view path, std::vector<uint8_t>& out,
                   uint64_t maxSize = UINT64_MAX, THeadCheck head = {}, double hold = 1.0);
// The same for the file open at fd, read from its start.
bool ReadOpenFileBytes(int fd, std::vector<uint8_t>& out, uint64_t maxSize = UINT64_MAX);
// The first n bytes of a plain file (fewer when it is shorter), the same way.
bool ReadFileHead(std::u16string_view path, size_t n, std::vector<uint8_t>& out);
// Why the last of these reads on this thread failed, in a few words.
std::string ReadFailure();
// Whether it failed for want of memory ("too big to hold in memory"): the
// file itself may be sound.
bool ReadFailedForMemory();
bool FileExists(std::u16string_view path);
bool DirectoryExists(std::u16string_view path);
bool DeleteFile(std::u16string_view path);
// The folder for temporary files: the one TMPDIR names where it is a folder
// one may make files in, else /tmp. No other variable (TMP, TEMP, TEMPDIR)
// counts.
std::filesystem::path TempRoot();
// Whether the environment names a runtime folder that Qt takes as it is
// (XDG_RUNTIME_DIR): a folder, no link, of the process's own user, mode
// 0700. Qt makes one of its own in the temporary folder for any other (and
// makes a missing one), and leaves it behind.
bool HasUsableRuntimeFolder();
// Modification time in whole seconds since the epoch.
std::optional<int64_t> FileModTime(std::u16string_view path);
// Current time in whole seconds since the epoch.
int64_t NowSeconds();

// The names in a folder, "." and ".." left out; empty when it cannot be
// listed. Listed with the system's calls: the library's folder iterator ends
// the program when memory runs out (this throws std::bad_alloc then).
std::vector<std::string> FolderNames(const std::filesystem::path& folder);

// A path that came from Windows data: "\" counts as a folder separator, the
// path is tried exactly first, then matched case-insensitively (ASCII letters)
// one component at a time. Answers the path found on disk, or the input with
// its separators normalised when nothing matches.
std::u16string ResolvePathCI(std::u16string_view path);

}  // namespace zv
