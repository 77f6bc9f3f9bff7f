// Real JWS parts saved by the CAD program (versions 351, 600 and 700; names
// with Japanese text, a blank and an upper-case extension): each passes the
// check and reads to its last byte; a few are counted by hand.
#include "formats/JwsUnit.h"

#include "jws_corpus.h"
#include "kernel/UnitVal.h"

#include <gtest/gtest.h>

namespace zv::test {
namespace {

// Each part must pass the check and read with nothing dropped or skipped, with its byte count
// equal to the file size. It must also agree with its own header: one object-number entry per
// object of n1, n2 definitions, and no bound images.
TEST(JwsCorpus, EveryPartReadsToItsLastByte) {
  const auto files = JwsFixtures();
  if (files.empty()) GTEST_SKIP() << NoJwsFixtures();
  // The fixture folder must hold exactly 20 parts.
  ASSERT_EQ(files.size(), 20u);
  for (const auto& f : files) {
    SCOPED_TRACE(f);
    TJwsData d;
    ASSERT_TRUE(d.FileCheck(U16(f)));
    ASSERT_TRUE(d.FileIn(U16(f))) << d.LastLoad.message;
    EXPECT_EQ(d.LastLoad.bytesRead, std::filesystem::file_size(f));
    EXPECT_EQ(d.LastLoad.droppedObjects + d.LastLoad.skippedTags, 0);
    EXPECT_EQ(d.EntNo.size(), static_cast<size_t>(d.Enthd.n1));
    EXPECT_EQ(d.EntBlockDefN, d.Enthd.n2);
    EXPECT_EQ(d.BindImageN, 0);
  }
}

TEST(JwsCorpus, PartsCountedByHand) {
  if (JwsFixtures().empty()) GTEST_SKIP() << NoJwsFixtures();
  // After the version come the counts for each kind: lines, arcs, points, texts, insertions,
  // definitions and definition-tree nodes.
  const struct {
    const char* name;
    int32_t ver, lines, arcs, points, texts, inserts, defs, nodes;
  } cases[] = {
      {"v600_立面_ほぞ下.jws", 600, 5, 0, 1, 0, 0, 0, 0},
      {"v600_立面_F-4012.jws", 600, 94, 2, 2, 0, 0, 0, 0},
      {"v351_文字部品_jASYUr.jws", 351, 0, 0, 0, 0, 1, 36, 1},
      {"v700_文字部品_scale.jws", 700, 15, 0, 9, 6, 0, 9, 0},
      {"v700_文字部品_窓_小.JWS", 700, 16, 0, 0, 0, 0, 18, 0},
      {"v700_平面_24-1200.jws", 700, 0, 0, 0, 0, 1, 30, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TJwsData d;
    ASSERT_TRUE(d.FileIn(U16(JwsFixture(c.name)))) << d.LastLoad.message;
    EXPECT_EQ(d.Enthd.jwVer, c.ver);
    EXPECT_EQ(d.EntLineN, c.lines);
    EXPECT_EQ(d.EntEnkoN, c.arcs);
    EXPECT_EQ(d.EntTenN, c.points);
    EXPECT_EQ(d.EntMojiN, c.texts);
    EXPECT_EQ(d.EntBlockN, c.inserts);
    EXPECT_EQ(d.EntBlockDefN, c.defs);
    EXPECT_EQ(d.EntBlockTreeN, c.nodes);
  }
  // One part is read again so that single header values and one group scale can be checked
  // alongside the counts.
  TJwsData d;
  ASSERT_TRUE(d.FileIn(U16(JwsFixture("v600_立面_ほぞ下.jws"))));
  EXPECT_NEAR(d.Enthd.BasePoint_x, -195.62500947395884, 1e-12);
  EXPECT_NEAR(d.Enthd.BasePoint_y, 49.999993300557847, 1e-12);
  EXPECT_EQ(d.EntLgrp[15].adScale, 40.0);
  EXPECT_EQ(d.Enthd.dmy06, 6);
  EXPECT_EQ(d.Enthd.dmy16, 6.0);
}

// The paper rectangle the CAD program stores is the part's extent.
TEST(JwsCorpus, ExtentIsTheStoredRectangle) {
  const auto files = JwsFixtures();
  if (files.empty()) GTEST_SKIP() << NoJwsFixtures();
  for (const auto& f : files) {
    SCOPED_TRACE(f);
    TJwsData d;
    ASSERT_TRUE(d.FileIn(U16(f)));
    // GetMinMaxZahyo writes its result to the global ZahyoMin/Max values, not to the document, so
    // each part is measured right after it is read.
    d.GetMinMaxZahyo();
    // The extent must match the stored rectangle within 1e-3 drawing units.
    const double tol = 1e-3;
    EXPECT_NEAR(ZahyoMinX, d.Enthd.Mx1, tol);
    EXPECT_NEAR(ZahyoMinY, d.Enthd.My1, tol);
    EXPECT_NEAR(ZahyoMaxX, d.Enthd.Mx2, tol);
    EXPECT_NEAR(ZahyoMaxY, d.Enthd.My2, tol);
  }
}

}  // namespace
}  // namespace zv::test
