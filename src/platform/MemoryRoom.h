// Room for the program's own large allocations. What a process may still
// allocate is bounded by the memory the system can give (AvailableMemory)
// and, under an address-space limit (ulimit -v), by the address space the
// limit leaves. The libraries under Qt (fontconfig, FreeType, Qt itself)
// do not survive an allocation that fails. So the allocations that grow
// with a drawing (display lists, decoded images, layer images) ask here
// first and fail with std::bad_alloc while a reserve is still left for the
// libraries: the program's own allocations run out first, where a failure
// can still be said.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace zv {

// What the libraries may allocate beside the program's own large
// allocations at any time: font lookups, glyph outlines and a painter's
// buffers on every drawing thread.
inline constexpr uint64_t kLibraryReserve = uint64_t{64} << 20;

// The memory the system can give now: what it counts as available, within
// the memory limit of the process's control group and of every group above
// it (cgroup v1 and v2), each less what the group uses beyond the file
// cache it gives back when it must, and within the address space that an
// address-space limit leaves.
uint64_t AvailableMemory();
// The room the control groups leave: cgroup and mountinfo are the texts of
// /proc/self/cgroup and /proc/self/mountinfo, and the groups' files are
// read below root ("/" for the system's own; a seam for tests). UINT64_MAX
// where no group sets a limit.
uint64_t GroupMemoryRoom(std::string_view cgroup, std::string_view mountinfo,
                         const std::filesystem::path& root);

// The soft address-space limit (RLIMIT_AS); UINT64_MAX where none is set.
uint64_t AddressSpaceLimit();
// The address space the limit leaves now: the limit less the size of the
// process's mappings; UINT64_MAX where no limit is set.
uint64_t AddressSpaceLeft();

// Whether bytes more, and the reserve beside them, fit both the memory the
// system can give and the address space left. Cheap enough to ask for
// every block of a display list: the system is asked again only once the
// bytes asked for since the last answer add up to a part of the room it
// gave.
bool RoomFor(uint64_t bytes);
// Throws std::bad_alloc when there is no room for bytes more.
void NeedRoom(uint64_t bytes);

// Test seam: RoomFor takes the room to be at most a pool of cap bytes, less
// what it granted since the cap was set (UINT64_MAX: the system's alone).
void SetMemoryRoomCap(uint64_t cap);

}  // namespace zv
