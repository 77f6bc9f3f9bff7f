// Whether there is room in memory, and how the program keeps to it.
//
// The room is the least of three: the memory the system counts available
// (MemAvailable in /proc/meminfo); what the memory control groups of the
// process and of every group above it leave (cgroup v1 and v2), each its
// limit less what it uses, the file cache it can reclaim counted as room;
// and the address space an address-space limit (ulimit -v) leaves, the
// limit less the size of the process's mappings (/proc/self/statm).
//
// Qt, fontconfig, FreeType and GLib do not survive an allocation that
// fails. So the program's own allocations that grow with the input (a file
// read, display lists, decoded images, layer images, the picture) ask
// first, and are refused (RoomFor false, NeedRoom std::bad_alloc) while
// less than the library reserve would be left beside them: the program
// runs out first, where a failure can still be said. Reads of up to 1 MiB
// are never refused.
//
// Under an address-space limit each thread that allocates would reserve a
// heap of its own and a stack the size of the stack limit, mostly unused:
// FitThreadsToAddressSpace, called before any thread starts, makes the
// threads share one heap and take 2 MiB stacks, and a tool starts only the
// threads whose default stacks fit in the room beside what it holds
// (ThreadsThatFit). Starting Qt takes kQtStartRoom beside the reserve.
//
// Without /proc (a chroot, a bare container) nothing fails: the system's
// part is the free memory the sysinfo call gives, no control group counts,
// and the address space left is the limit less what the C library's heap
// holds (mallinfo2), which leaves out code, libraries and stacks and so
// answers more than is left.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace zv {

// What the libraries may allocate beside the program's own large
// allocations at any time: font lookups, glyph outlines and a painter's
// buffers on every drawing thread.
inline constexpr uint64_t kLibraryReserve = uint64_t{64} << 20;
// Reads of up to this size are never refused for memory.
inline constexpr uint64_t kSmallRead = uint64_t{1} << 20;
// What starting Qt takes beside the reserve: RoomFor(kQtStartRoom).
inline constexpr uint64_t kQtStartRoom = uint64_t{48} << 20;

// The room now, measured anew.
uint64_t AvailableMemory();
// The control groups' part: cgroup and mountinfo are the texts of
// /proc/self/cgroup and /proc/self/mountinfo, and the groups' files are
// read below root ("/" for the system's own; a seam for tests). UINT64_MAX
// where no group sets a limit.
uint64_t GroupMemoryRoom(std::string_view cgroup, std::string_view mountinfo,
                         const std::filesystem::path& root);
// The soft address-space limit (RLIMIT_AS); UINT64_MAX where none is set.
uint64_t AddressSpaceLimit();
// The address space the limit leaves now; UINT64_MAX where none is set.
uint64_t AddressSpaceLeft();

// Whether bytes more fit the room with the reserve beside them. Cheap
// enough to ask for every block of a display list: the room is measured
// anew before any refusal, and otherwise once the bytes granted since the
// last measure add up to a sixteenth of it.
bool RoomFor(uint64_t bytes);
// Throws std::bad_alloc where RoomFor refuses.
void NeedRoom(uint64_t bytes);
// RoomFor of count times each bytes; refused where that passes 2^64.
bool RoomForEach(uint64_t count, double each);
// Whether a file of size bytes may be read where the reader holds hold
// bytes for each of its bytes.
bool RoomToRead(uint64_t size, double hold);

// Shares one heap among the threads and gives them small default stacks,
// under an address-space limit only.
void FitThreadsToAddressSpace();
// How many of want threads to start beside bytes the caller is about to
// hold: nullopt where those bytes and the reserve do not fit the room.
std::optional<unsigned> ThreadsThatFit(unsigned want, uint64_t beside);

// Test seam: the room is at most cap less what the heap in use has grown
// since the cap was set, so that what is freed is room again
// (UINT64_MAX: the measure alone).
void SetMemoryRoomCap(uint64_t cap);

}  // namespace zv
