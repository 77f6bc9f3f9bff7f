// The flattened block-insertion tree: every insertion path, nested ones
// included, as one node with its composed position and matrix, breadth
// first.
#include "jww/JwwUnit.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace zv {

namespace {

struct Matrix {
  double m1, m2, m3, m4;
};

// Scale first, then rotation.
Matrix InsertionMatrix(const TEntJwwBlock& b) {
  const double c = std::cos(b.radKaitenKaku), s = std::sin(b.radKaitenKaku);
  return {c * b.dBairitsuX, -s * b.dBairitsuY, s * b.dBairitsuX, c * b.dBairitsuY};
}

int64_t MemberCount(const TEntJwwBlockDef& d) {
  return int64_t{d.mLineN} + d.mEnkoN + d.mTenN + d.mMojiN + d.mSunpoN + d.mSolidN + d.mBlockN;
}

class TreeBuilder {
 public:
  TreeBuilder(std::vector<TEntJwwBlockDef>& defs, std::vector<TEntJwwBlockTree>& tree,
              const TJwwLimits& limits, TJwwLoadStatus& st)
      : defs_(defs), tree_(tree), limits_(limits), st_(st), memberDefs_(defs.size()),
        onPath_(defs.size(), 0) {
    for (size_t i = 0; i < defs_.size(); ++i)
      first_.try_emplace(defs_[i].nNumber, static_cast<int32_t>(i));
    for (size_t i = 0; i < defs_.size(); ++i) {
      memberDefs_[i].reserve(defs_[i].mBlock.size());
      for (const TEntJwwBlock& b : defs_[i].mBlock) memberDefs_[i].push_back(Find(b.nNumber));
    }
  }

  bool cut() const { return cut_; }

  void AddTop(const TEntJwwBlock& b) {
    const Matrix m = InsertionMatrix(b);
    Add(TEntJwwBlockTree{b.att, 0, -1, b.nNumber, Find(b.nNumber), {}, b.DPKijunTen_x,
                         b.DPKijunTen_y, m.m1, m.m2, m.m3, m.m4});
  }

  // About how many nodes the tree will have, at most the node limit: each
  // definition counted once with its nested insertions (a cycle counts
  // nothing further), so that the tree is allocated once.
  size_t Estimate(const std::vector<TEntJwwBlock>& top) {
    sizes_.assign(defs_.size(), -1);
    int64_t n = 0;
    for (const TEntJwwBlock& b : top)
      n = std::min(n + 1 + SubtreeSize(Find(b.nNumber), 0), limits_.maxTreeNodes);
    return static_cast<size_t>(std::max<int64_t>(n, 0));
  }

  // Appends the nested insertions of node j's definition as its children.
  void Expand(size_t j) {
    struct {
      int32_t level, defno;
      double x, y, r1, r2, r3, r4;
    } p;  // the list grows below: no reference into it
    {
      const TEntJwwBlockTree& n = tree_[j];
      p = {n.level, n.defno, n.x, n.y, n.r1, n.r2, n.r3, n.r4};
    }
    if (p.defno < 0) return;
    const TEntJwwBlockDef& def = defs_[p.defno];
    MarkPath(j);
    for (size_t k = 0; k < def.mBlock.size(); ++k) {
      const TEntJwwBlock& b = def.mBlock[k];
      const int32_t defno = memberDefs_[p.defno][k];
      if (defno >= 0 && onPath_[defno] == j + 1) {
        ++st_.cyclesLeftOut;
        continue;
      }
      if (p.level + 1 > limits_.maxTreeDepth) return Stop();
      const Matrix m = InsertionMatrix(b);
      Add(TEntJwwBlockTree{def.att, p.level + 1, static_cast<int32_t>(j), b.nNumber, defno, {},
                           p.x + p.r1 * b.DPKijunTen_x + p.r2 * b.DPKijunTen_y,
                           p.y + p.r3 * b.DPKijunTen_x + p.r4 * b.DPKijunTen_y,
                           p.r1 * m.m1 + p.r2 * m.m3, p.r1 * m.m2 + p.r2 * m.m4,
                           p.r3 * m.m1 + p.r4 * m.m3, p.r3 * m.m2 + p.r4 * m.m4});
      if (cut_) return;
    }
  }

 private:
  // The first definition with that number, -1 when there is none.
  int32_t Find(uint32_t number) const {
    auto it = first_.find(number);
    return it == first_.end() ? -1 : it->second;
  }

  // Nodes below one node of definition d at tree level `level` (memoised;
  // -2 marks one in progress; nothing below the depth limit, and no deeper
  // recursion than that).
  int64_t SubtreeSize(int32_t d, int32_t level) {
    if (d < 0 || sizes_[d] == -2 || level >= limits_.maxTreeDepth) return 0;
    if (sizes_[d] >= 0) return sizes_[d];
    sizes_[d] = -2;
    int64_t n = 0;
    for (const int32_t member : memberDefs_[d])
      n = std::min(n + 1 + SubtreeSize(member, level + 1), limits_.maxTreeNodes);
    return sizes_[d] = n;
  }

  // Marks the definitions on node j's path with j + 1 in onPath_, so that
  // each member's test is one look-up however deep the node lies.
  void MarkPath(size_t j) {
    for (int64_t p = static_cast<int64_t>(j); p >= 0; p = tree_[p].parent)
      if (tree_[p].defno >= 0) onPath_[tree_[p].defno] = j + 1;
  }

  void Add(TEntJwwBlockTree n) {
    const int64_t members = n.defno >= 0 ? MemberCount(defs_[n.defno]) : 0;
    if (static_cast<int64_t>(tree_.size()) >= limits_.maxTreeNodes ||
        visits_ + members > limits_.maxMemberVisits)
      return Stop();
    visits_ += members;
    if (n.defno >= 0) {
      n.name = defs_[n.defno].strName;
      defs_[n.defno].ref_flag = true;
    }
    tree_.push_back(std::move(n));
  }

  void Stop() { cut_ = true; }

  std::vector<TEntJwwBlockDef>& defs_;
  std::vector<TEntJwwBlockTree>& tree_;
  const TJwwLimits& limits_;
  TJwwLoadStatus& st_;
  std::unordered_map<uint32_t, int32_t> first_;
  std::vector<std::vector<int32_t>> memberDefs_;  // the definition each insertion member shows
  std::vector<size_t> onPath_;                     // see MarkPath
  std::vector<int64_t> sizes_;
  int64_t visits_ = 0;
  bool cut_ = false;
};

}  // namespace

bool TJwwObjectStore::MakeBlockTree() {
  EntBlockTree.clear();
  EntBlockTreeN = 0;
  for (auto& d : EntBlockDef) {
    d.ref_flag = false;
    d.ref_no = -1;
  }
  if (EntBlock.empty()) return true;

  TreeBuilder b(EntBlockDef, EntBlockTree, Limits, LastLoad);
  EntBlockTree.reserve(b.Estimate(EntBlock));
  for (size_t i = 0; i < EntBlock.size() && !b.cut(); ++i) b.AddTop(EntBlock[i]);
  for (size_t j = 0; j < EntBlockTree.size() && !b.cut(); ++j) b.Expand(j);
  EntBlockTreeN = static_cast<int32_t>(EntBlockTree.size());

  EntBlockNum = 0;
  for (auto& d : EntBlockDef)
    if (d.ref_flag) d.ref_no = EntBlockNum++;
  LastLoad.treeTruncated = b.cut();
  return !b.cut();
}

}  // namespace zv
