// The flattened block-insertion tree: composed matrices, breadth-first
// order, definition look-up and numbering, cycles and the work limits.
#include "jww/JwwUnit.h"

#include "draw_records.h"
#include "support/JwwBuilder.h"

#include <gtest/gtest.h>

#include <numbers>
#include <set>

namespace zv {
namespace {

using test::JwwBuilder;

constexpr double kPi = std::numbers::pi;

using test::Ins;

TEntJwwBlockDef Def(uint32_t number, uint16_t layer = 0) {
  TEntJwwBlockDef d;
  d.att.nLayer = layer;
  d.nNumber = number;
  d.strName = u"D" + std::u16string(1, u'0' + number % 10);
  return d;
}

// Defines definitions 1..n where definition k inserts each number in inserts[k-1].
JwwBuilder Drawing(const std::vector<std::vector<uint32_t>>& inserts,
                   const std::vector<uint32_t>& top) {
  JwwBuilder b(600);
  for (uint32_t t : top) b.insert(Ins(t));
  for (size_t k = 0; k < inserts.size(); ++k) {
    b.beginDef(Def(static_cast<uint32_t>(k + 1)));
    b.line({});
    for (uint32_t n : inserts[k]) b.insert(Ins(n));
    b.endDef();
  }
  return b;
}

// The invariants every built tree keeps.
void ExpectSoundTree(const TJwwData& d) {
  ASSERT_EQ(d.EntBlockTreeN, static_cast<int32_t>(d.EntBlockTree.size()));
  for (int32_t i = 0; i < d.EntBlockTreeN; ++i) {
    const TEntJwwBlockTree& n = d.EntBlockTree[i];
    if (n.parent < 0) {
      EXPECT_EQ(n.level, 0);
    } else {
      ASSERT_LT(n.parent, i);
      EXPECT_EQ(n.level, d.EntBlockTree[n.parent].level + 1);
      EXPECT_GE(n.parent, i > 0 ? d.EntBlockTree[i - 1].parent : -1);  // breadth first
    }
    ASSERT_LT(n.defno, d.EntBlockDefN);
    if (n.defno < 0) continue;
    EXPECT_TRUE(d.EntBlockDef[n.defno].ref_flag);
    for (int32_t p = n.parent; p >= 0; p = d.EntBlockTree[p].parent) {
      EXPECT_NE(d.EntBlockTree[p].defno, n.defno);  // no definition on its own path
    }
  }
}

TEST(JwwBlockTree, InsertionMatrixScalesThenRotates) {
  JwwBuilder b(600);
  b.insert(Ins(1, 10, 20, kPi / 2, 2, 3)).beginDef(Def(1)).line({}).endDef();
  TJwwData d;
  ASSERT_TRUE(d.ReadFromMemory(b.build()));
  ASSERT_EQ(d.EntBlockTreeN, 1);
  const TEntJwwBlockTree& n = d.EntBlockTree[0];
  EXPECT_NEAR(n.r1, 0, 1e-12);
  EXPECT_NEAR(n.r2, -3, 1e-12);
  EXPECT_NEAR(n.r3, 2, 1e-12);
  EXPECT_NEAR(n.r4, 0, 1e-12);
  EXPECT_NEAR(n.x + n.r1 * 1, 10, 1e-12);  // (1, 0) lands at (10, 22)
  EXPECT_NEAR(n.y + n.r3 * 1, 22, 1e-12);
  EXPECT_NEAR(n.x + n.r2 * 1, 7, 1e-12);   // (0, 1) lands at (7, 20)
  EXPECT_NEAR(n.y + n.r4 * 1, 20, 1e-12);
  EXPECT_EQ(n.name, u"D1");
  EXPECT_EQ(n.defno, 0);
}

TEST(JwwBlockTree, NestedNodeComposesWithItsParent) {
  JwwBuilder b(600);
  b.insert(Ins(1, 100, 0, kPi));
  b.beginDef(Def(1, 9)).insert(Ins(2, 5, 0)).endDef();
  b.beginDef(Def(2)).line({}).endDef();
  TJwwData d;
  ASSERT_TRUE(d.ReadFromMemory(b.build()));
  ASSERT_EQ(d.EntBlockTreeN, 2);
  const TEntJwwBlockTree& n = d.EntBlockTree[1];
  EXPECT_NEAR(n.x, 95, 1e-12);
  EXPECT_NEAR(n.y, 0, 1e-12);
  EXPECT_NEAR(n.r1, -1, 1e-12);
  EXPECT_NEAR(n.r2, 0, 1e-12);
  EXPECT_NEAR(n.r3, 0, 1e-12);
  EXPECT_NEAR(n.r4, -1, 1e-12);
  EXPECT_EQ(n.level, 1);
  EXPECT_EQ(n.parent, 0);
  EXPECT_EQ(n.no, 2u);
  EXPECT_EQ(n.defno, 1);
  EXPECT_EQ(n.att.nLayer, 9);  // the containing definition's attribute block
}

TEST(JwwBlockTree, BreadthFirstOrderAndNumbering) {
  // Definition 1 nests 2 twice; 1 is inserted twice; 3 only through... nothing; 4 through 2.
  const auto b = Drawing({{2, 2}, {4}, {}, {}}, {1, 1});
  TJwwData d;
  ASSERT_TRUE(d.ReadFromMemory(b.build()));
  ExpectSoundTree(d);
  std::vector<int32_t> parents, defs;
  for (const auto& n : d.EntBlockTree) parents.push_back(n.parent), defs.push_back(n.defno);
  EXPECT_EQ(parents, (std::vector<int32_t>{-1, -1, 0, 0, 1, 1, 2, 3, 4, 5}));
  EXPECT_EQ(defs, (std::vector<int32_t>{0, 0, 1, 1, 1, 1, 3, 3, 3, 3}));
  EXPECT_EQ(d.EntBlockNum, 3);
  EXPECT_EQ(d.EntBlockDef[0].ref_no, 0);
  EXPECT_EQ(d.EntBlockDef[1].ref_no, 1);
  EXPECT_EQ(d.EntBlockDef[2].ref_no, -1);  // never reached
  EXPECT_EQ(d.EntBlockDef[3].ref_no, 2);   // reached only through definition 2
}

TEST(JwwBlockTree, LookUpTakesTheFirstOfEqualNumbersAndMissingOnesShowNothing) {
  JwwBuilder b(600);
  b.insert(Ins(7)).insert(Ins(99));
  b.beginDef(Def(7)).line({}).endDef().beginDef(Def(7)).insert(Ins(7)).endDef();
  TJwwData d;
  ASSERT_TRUE(d.ReadFromMemory(b.build()));
  ASSERT_EQ(d.EntBlockTreeN, 2);
  EXPECT_EQ(d.EntBlockTree[0].defno, 0);
  EXPECT_EQ(d.EntBlockTree[1].defno, -1);
  EXPECT_EQ(d.EntBlockTree[1].name, u"");
  EXPECT_TRUE(d.EntBlockDef[0].ref_flag);
  EXPECT_FALSE(d.EntBlockDef[1].ref_flag);
  EXPECT_EQ(d.EntBlockNum, 1);
}

TEST(JwwBlockTree, WithoutTopLevelInsertionsTheTreeIsEmpty) {
  const auto b = Drawing({{2}, {1}}, {});
  TJwwData d;
  ASSERT_TRUE(d.ReadFromMemory(b.build()));
  EXPECT_EQ(d.EntBlockTreeN, 0);
  for (const auto& def : d.EntBlockDef) {
    EXPECT_FALSE(def.ref_flag);
    EXPECT_EQ(def.ref_no, -1);
  }
}

// An insertion of a definition that lies on its own path is left out; the
// drawing is still complete.
TEST(JwwBlockTree, CyclesAreLeftOut) {
  const struct {
    std::vector<std::vector<uint32_t>> inserts;
    int32_t nodes;
  } cases[] = {{{{1}}, 1}, {{{2}, {1}}, 2}, {{{2}, {3}, {1, 2}}, 3}, {{{1, 2, 1}, {2, 3}, {}}, 3}};
  for (const auto& c : cases) {
    TJwwData d;
    ASSERT_TRUE(d.ReadFromMemory(Drawing(c.inserts, {1}).build())) << d.LastLoad.message;
    ExpectSoundTree(d);
    EXPECT_EQ(d.EntBlockTreeN, c.nodes);
    EXPECT_GT(d.LastLoad.cyclesLeftOut, 0);
    EXPECT_FALSE(d.LastLoad.treeTruncated);
  }
}

// Cycles at the bottom of a deep path: the last of a chain of 63 definitions
// inserts the first one again and again. Each of these members is tested
// against the whole path above it, with one look-up however deep the node
// lies, so such a file loads at once.
TEST(JwwBlockTree, CyclesAtTheBottomOfADeepPath) {
  constexpr uint32_t kChain = 63, kBack = 20000, kTop = 500;
  std::vector<std::vector<uint32_t>> inserts;
  for (uint32_t k = 1; k < kChain; ++k) inserts.push_back({k + 1});
  inserts.emplace_back(kBack, 1u);
  TJwwData d;
  ASSERT_TRUE(d.ReadFromMemory(Drawing(inserts, std::vector<uint32_t>(kTop, 1u)).build()))
      << d.LastLoad.message;
  EXPECT_EQ(d.EntBlockTreeN, static_cast<int32_t>(kTop * kChain));
  EXPECT_EQ(d.LastLoad.cyclesLeftOut, static_cast<int32_t>(kTop * kBack));
  EXPECT_FALSE(d.LastLoad.treeTruncated);
  EXPECT_EQ(d.EntBlockTree.back().level, static_cast<int32_t>(kChain - 1));
}

// Definitions that each insert the next one twice: paths multiply until a
// limit stops the tree, and the load reports it.
TEST(JwwBlockTree, LimitsStopAMultiplyingTree) {
  std::vector<std::vector<uint32_t>> inserts;
  for (uint32_t k = 1; k < 40; ++k) inserts.push_back({k + 1, k + 1});
  inserts.push_back({});
  const auto file = Drawing(inserts, {1}).build();
  for (const int64_t nodes : {int64_t{5000}, TJwwLimits{}.maxTreeNodes}) {
    TJwwData d;
    d.Limits.maxTreeNodes = nodes;
    EXPECT_FALSE(d.ReadFromMemory(file));
    EXPECT_EQ(d.LastLoad.message, "Block tree too large");
    EXPECT_TRUE(d.LastLoad.treeTruncated);
    EXPECT_EQ(d.EntBlockTreeN, nodes);
    EXPECT_EQ(d.EntBlockDefN, 40);  // the drawing itself was read whole
  }
  TJwwData d;
  d.Limits.maxMemberVisits = 1000;
  EXPECT_FALSE(d.ReadFromMemory(file));
  EXPECT_LE(d.EntBlockTreeN, 1000);
  ExpectSoundTree(d);
}

TEST(JwwBlockTree, DepthLimit) {
  std::vector<std::vector<uint32_t>> chain;
  for (uint32_t k = 1; k <= 70; ++k) chain.push_back({k + 1});
  chain.push_back({});
  TJwwData d;
  EXPECT_FALSE(d.ReadFromMemory(Drawing(chain, {1}).build()));
  EXPECT_EQ(d.EntBlockTreeN, 65);  // levels 0 to 64
  EXPECT_EQ(d.EntBlockTree.back().level, 64);
  ExpectSoundTree(d);
}

}  // namespace
}  // namespace zv
