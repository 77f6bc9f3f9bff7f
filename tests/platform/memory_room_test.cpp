#include "platform/MemoryRoom.h"

#include "platform/DisplayList.h"
#include "platform/Sanitizer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zv {
namespace {
namespace fs = std::filesystem;

constexpr uint64_t kMiB = uint64_t{1} << 20;

// The room as the seam caps it, put back when the test ends.
class CappedRoom : public ::testing::Test {
 protected:
  void TearDown() override { SetMemoryRoomCap(UINT64_MAX); }
};

// The libraries' reserve is kept: what fits beside it is granted, what
// would eat into it is refused, and a refusal comes as std::bad_alloc.
TEST_F(CappedRoom, GrantsWhatLeavesTheReserve) {
  SetMemoryRoomCap(kLibraryReserve + 10 * kMiB);
  EXPECT_TRUE(RoomFor(8 * kMiB));
  EXPECT_FALSE(RoomFor(11 * kMiB));
  EXPECT_THROW(NeedRoom(20 * kMiB), std::bad_alloc);
  EXPECT_TRUE(RoomForEach(4, 2.0 * kMiB));
  EXPECT_FALSE(RoomForEach(4, 3.0 * kMiB));
  EXPECT_FALSE(RoomForEach(UINT64_MAX, 1e6));
  SetMemoryRoomCap(kLibraryReserve / 2);
  EXPECT_FALSE(RoomFor(1));
}

// What the heap holds counts against the room, and what it gives back is
// room again.
TEST_F(CappedRoom, WhatIsFreedIsRoomAgain) {
  SetMemoryRoomCap(kLibraryReserve + 10 * kMiB);
  {
    const std::vector<char> held(6 * kMiB, 1);
    EXPECT_FALSE(RoomFor(6 * kMiB));
    EXPECT_TRUE(RoomFor(2 * kMiB));
  }
  EXPECT_TRUE(RoomFor(6 * kMiB));
}

// A recording that outgrows the room fails with std::bad_alloc, which the
// drawing reports, rather than taking the libraries' reserve.
TEST_F(CappedRoom, ADisplayListStopsGrowingWhereTheRoomEnds) {
  SetMemoryRoomCap(kLibraryReserve + 4 * kMiB);
  ListCanvas canvas;
  canvas.BeginScene();
  const std::vector<PointF> pts(1000, PointF{1, 2});
  EXPECT_THROW(
      for (int i = 0; i < 10000; ++i) canvas.DrawPolyline(pts), std::bad_alloc);
}

// No thread is started beside more than the room holds; without an
// address-space limit the stacks do not count.
TEST_F(CappedRoom, ThreadsStartOnlyBesideWhatFits) {
  SetMemoryRoomCap(kLibraryReserve + 10 * kMiB);
  EXPECT_EQ(ThreadsThatFit(4, 11 * kMiB), std::nullopt);
  const std::optional<unsigned> threads = ThreadsThatFit(4, 4 * kMiB);
  ASSERT_TRUE(threads);
  if (AddressSpaceLimit() == UINT64_MAX) {
    EXPECT_EQ(*threads, 4u);
  }
}

// The child's exit code where a test cannot be done here.
constexpr int kCannot = 77;

// Runs check in a forked child, after setup and under an address-space
// limit of what the child maps then plus extra bytes; answers the child's
// exit code: check's (0: passed), kCannot where the setup or the limit
// failed, -1 where the child did not exit.
int UnderAddressSpaceLimit(uint64_t extra, const std::function<bool()>& setup,
                           const std::function<int(uint64_t limit)>& check) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    uint64_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const uint64_t limit = pages * uint64_t(::sysconf(_SC_PAGE_SIZE)) + extra;
    const rlimit as{limit, limit};
    if (pages == 0 || !setup() || ::setrlimit(RLIMIT_AS, &as) != 0) ::_exit(kCannot);
    SetMemoryRoomCap(UINT64_MAX);  // measured anew, under the limit
    ::_exit(check(limit));
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool NoSetup() { return true; }

// Under an address-space limit the room is what the limit leaves, for the
// memory check of reads too; without one the limit does not count.
TEST(MemoryRoom, AnAddressSpaceLimitBoundsTheRoom) {
  EXPECT_EQ(AddressSpaceLimit() == UINT64_MAX, AddressSpaceLeft() == UINT64_MAX);
  const int code = UnderAddressSpaceLimit(256 * kMiB, NoSetup, [](uint64_t limit) {
    const uint64_t left = AddressSpaceLeft();
    return AddressSpaceLimit() == limit && left > 0 && left < limit && AvailableMemory() <= left
               ? 0 : 1;
  });
  if (code == kCannot) GTEST_SKIP() << "no address-space limit can be set";
  EXPECT_EQ(code, 0);
}

// The room is measured as the process maps and unmaps: what is allocated
// is no room, what is freed is room again.
TEST(MemoryRoom, FollowsWhatTheProcessMaps) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
  if (AvailableMemory() < 1024 * kMiB) GTEST_SKIP() << "too little memory here";
  const int code = UnderAddressSpaceLimit(400 * kMiB, NoSetup, [](uint64_t) {
    if (!RoomFor(100 * kMiB)) return 1;
    if (RoomFor(600 * kMiB)) return 2;
    {
      const std::vector<char> held(250 * kMiB, 1);
      if (RoomFor(200 * kMiB)) return 3;
    }
    return RoomFor(200 * kMiB) ? 0 : 4;
  });
  if (code == kCannot) GTEST_SKIP() << "no address-space limit can be set";
  EXPECT_EQ(code, 0);
}

// Under an address-space limit the threads take small stacks, and only as
// many start as have room for their stacks beside what the tool holds.
TEST(MemoryRoom, ThreadsStartAsTheirStacksFit) {
  const int code = UnderAddressSpaceLimit(400 * kMiB, NoSetup, [](uint64_t) {
    FitThreadsToAddressSpace();
    size_t stack = 0;
    pthread_attr_t attr;
    if (::pthread_getattr_default_np(&attr) != 0) return 1;
    ::pthread_attr_getstacksize(&attr, &stack);
    ::pthread_attr_destroy(&attr);
    if (stack == 0 || stack > 2 * kMiB) return 2;
    const uint64_t room = AvailableMemory();
    const uint64_t beside = room - kLibraryReserve - 3 * stack - stack / 2;
    if (ThreadsThatFit(8, beside) != 3u) return 3;
    if (ThreadsThatFit(2, beside) != 2u) return 4;
    if (ThreadsThatFit(8, room - kLibraryReserve - stack / 2) != 0u) return 5;
    return ThreadsThatFit(8, room) ? 6 : 0;
  });
  if (code == kCannot) GTEST_SKIP() << "no address-space limit can be set";
  EXPECT_EQ(code, 0);
}

// Without /proc (here a tmpfs mounted over it in a mount namespace of the
// child's own) nothing fails: the system's part and the address space left
// are answered all the same.
TEST(MemoryRoom, IsMeasuredWithoutProc) {
  const auto withoutProc = [] {
    return ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("none", "/proc", "tmpfs", 0, nullptr) == 0;
  };
  const int code = UnderAddressSpaceLimit(256 * kMiB, withoutProc, [](uint64_t limit) {
    if (std::ifstream("/proc/self/statm")) return 1;
    const uint64_t left = AddressSpaceLeft();
    if (left == 0 || left >= limit) return 2;
    if (AvailableMemory() <= kLibraryReserve) return 3;
    return RoomFor(kMiB) && !RoomFor(limit) ? 0 : 4;
  });
  if (code == kCannot) GTEST_SKIP() << "no mount namespace or address-space limit here";
  EXPECT_EQ(code, 0);
}

// The control groups of the process are found through mountinfo below a
// root; each level from the process's own group up to the mount counts.
TEST(MemoryRoom, IsTheLeastAnyControlGroupLeaves) {
  const test::TempDir root;
  const fs::path& dir = root.path();
  constexpr uint64_t MB = 1'000'000;
  const auto put = [&](const std::string& file, const std::string& text) {
    fs::create_directories((dir / file).parent_path());
    std::ofstream(dir / file, std::ios::trunc) << text;
  };
  const std::string v1 = "sys/fs/cgroup/memory/", v2 = "sys/fs/cgroup/";
  // The file cache the kernel can reclaim counts as room, its active list
  // (read twice or more) as well as its inactive one.
  // v1: the top unlimited, a: 500 MB limit, 300 MB used of which 100 MB
  // file cache (the subtree's, 60 MB active); a/b: 350 MB limit, 100 MB
  // used; a/c no limit of its own; cache: 1000 MB limit, all used, 700 MB
  // of it active cache read twice (the non-hierarchical keys alone).
  put(v1 + "memory.limit_in_bytes", "9223372036854771712\n");
  put(v1 + "memory.usage_in_bytes", "900000000\n");
  put(v1 + "a/memory.limit_in_bytes", "500000000\n");
  put(v1 + "a/memory.usage_in_bytes", "300000000\n");
  put(v1 + "a/memory.stat",
      "cache 5\nactive_file 7\ninactive_file 1000000\ntotal_active_file 60000000\n"
      "total_inactive_file 40000000\n");
  put(v1 + "a/b/memory.limit_in_bytes", "350000000\n");
  put(v1 + "a/b/memory.usage_in_bytes", "100000000\n");
  put(v1 + "a/b/memory.stat", "inactive_file 0\n");
  put(v1 + "a/c/memory.limit_in_bytes", "9223372036854771712\n");
  put(v1 + "a/c/memory.usage_in_bytes", "5\n");
  put(v1 + "cache/memory.limit_in_bytes", "1000000000\n");
  put(v1 + "cache/memory.usage_in_bytes", "1000000000\n");
  put(v1 + "cache/memory.stat", "active_file 700000000\ninactive_file 0\n");
  put(v1 + "full/memory.limit_in_bytes", "100000000\n");
  put(v1 + "full/memory.usage_in_bytes", "120000000\n");
  // v2 mounted at the container's group pod (its root field): pod has
  // 256 MB, 56 MB used, 6 MB of it file cache (2 MB active); its child ctr
  // no limit.
  put(v2 + "memory.max", "268435456\n");
  put(v2 + "memory.current", "58720256\n");
  put(v2 + "memory.stat", "anon 1\ninactive_file 4194304\nactive_file 2097152\n");
  put(v2 + "ctr/memory.max", "max\n");
  put(v2 + "ctr/memory.current", "1000\n");
  put("etc/memory.max", "1000\n");  // outside every mount
  put("etc/memory.current", "0\n");
  put("my groups/memory.max", "1000000\n");
  put("my groups/memory.current", "0\n");
  put("v2cache/memory.max", "1000000000\n");  // 1000 MB, all used, 700 MB active cache
  put("v2cache/memory.current", "1000000000\n");
  put("v2cache/memory.stat", "anon 300000000\nactive_file 700000000\ninactive_file 0\n");

  const std::string v1Mount =
      "36 32 0:33 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n"
      "41 32 0:38 / /sys/fs/cgroup/systemd rw,relatime - cgroup cgroup rw,name=systemd\n";
  const std::string v2Mount =
      "30 25 0:26 /kube/pod /sys/fs/cgroup rw,nosuid shared:4 - cgroup2 cgroup2 rw\n";
  struct Case {
    const char* what;
    std::string cgroup, mountinfo;
    uint64_t room;
  };
  const Case cases[] = {
      {"v1: the parent's limit counts", "4:memory:/a/c\n1:name=systemd:/x\n", v1Mount, 300 * MB},
      {"v1: the own group's limit counts", "4:cpu,memory:/a/b\n", v1Mount, 250 * MB},
      {"v1: a group using more than its limit leaves nothing", "4:memory:/full\n", v1Mount, 0},
      {"v1: a group full of active file cache", "4:memory:/cache\n", v1Mount, 700 * MB},
      {"v2: the mount's root is the container's group", "0::/kube/pod/ctr\n", v2Mount,
       256 * (1 << 20) - 50 * (1 << 20)},
      {"v2: a group outside the mount is not seen", "0::/other\n", v2Mount, UINT64_MAX},
      {"v2: nor one that climbs out of it", "0::/kube/pod/ctr/../../../../etc\n", v2Mount,
       UINT64_MAX},
      {"v2: an escaped mount point", "0::/\n",
       "9 1 0:2 / /my\\040groups rw - cgroup2 none rw\n", 1 * MB},
      {"v2: a group full of active file cache", "0::/\n",
       "9 1 0:2 / /v2cache rw - cgroup2 none rw\n", 700 * MB},
      {"no memory hierarchy", "4:memory:/a/b\n", v2Mount, UINT64_MAX},
      {"only the top group", "4:memory:/\n0::/\n", v1Mount, UINT64_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(GroupMemoryRoom(c.cgroup, c.mountinfo, dir), c.room);
  }
}

}  // namespace
}  // namespace zv
