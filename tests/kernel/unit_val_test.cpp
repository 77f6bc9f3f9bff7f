/*
 * Checks the shared start values for an 800 by 600 view: unit scales, a view centred on the
 * origin, no current file name and a file date of the present time.
 */
#include "kernel/UnitVal.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(SharedState, StartValuesCentreTheViewOnTheOrigin) {
  CurFileName = u"/old.jww";
  InitSharedStateStartValues(800, 600);
  EXPECT_EQ(ViewScale, 1.0);
  EXPECT_EQ(ViewMinX, -400);
  EXPECT_EQ(ViewMaxY, 300);
  EXPECT_EQ(ViewMaxX - ViewMinX, ViewW / ViewScale);
  EXPECT_EQ(ViewMaxY - ViewMinY, ViewH / ViewScale);
  EXPECT_EQ(ZahyoMinX, -200);
  EXPECT_EQ(ZahyoMaxY, 200);
  EXPECT_TRUE(CurFileName.empty());  // before a load: no file, dated at start-up
  EXPECT_EQ(CurGroupScale, 1.0);
  EXPECT_EQ(ScaleDivisor, 1.0);
  EXPECT_NEAR(static_cast<double>(CurFileDate), static_cast<double>(NowSeconds()), 2);
}

}  // namespace
}  // namespace zv
