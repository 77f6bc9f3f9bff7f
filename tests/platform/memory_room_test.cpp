#include "platform/MemoryRoom.h"

#include "platform/DisplayList.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <new>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zv {
namespace {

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
  EXPECT_TRUE(RoomFor(4 * kMiB));
  EXPECT_FALSE(RoomFor(7 * kMiB));
  EXPECT_TRUE(RoomFor(4 * kMiB));
  EXPECT_FALSE(RoomFor(4 * kMiB));  // 12 MiB asked for in all
  EXPECT_THROW(NeedRoom(20 * kMiB), std::bad_alloc);
  SetMemoryRoomCap(kLibraryReserve / 2);
  EXPECT_FALSE(RoomFor(1));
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

// Under an address-space limit the room is what the limit leaves, for the
// memory check of reads too; without one the limit does not count.
TEST(MemoryRoom, AnAddressSpaceLimitBoundsTheRoom) {
  EXPECT_EQ(AddressSpaceLimit() == UINT64_MAX, AddressSpaceLeft() == UINT64_MAX);
  const pid_t pid = ::fork();
  if (pid == 0) {
    uint64_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const uint64_t limit = pages * uint64_t(::sysconf(_SC_PAGE_SIZE)) + 256 * kMiB;
    const rlimit as{limit, limit};
    const bool set = ::setrlimit(RLIMIT_AS, &as) == 0;
    const uint64_t left = AddressSpaceLeft();
    const bool bounded = left > 0 && left < limit && AvailableMemory() <= left;
    ::_exit(!set ? 2 : AddressSpaceLimit() == limit && bounded ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 2) GTEST_SKIP() << "no address-space limit can be set";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace zv
