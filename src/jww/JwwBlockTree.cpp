// The flattened block-insertion tree: every insertion path, nested ones
// included, as one node with its composed position and matrix, breadth
// first.
#include "jww/JwwUnit.h"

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
      : defs_(defs), tree_(tree), limits_(limits), st_(st) {
    for (size_t i = 0; i < defs_.size(); ++i)
      first_.try_emplace(defs_[i].nNumber, static_cast<int32_t>(i));
  }

  bool cut() const { return cut_; }

  void AddTop(const TEntJwwBlock& b) {
    const Matrix m = InsertionMatrix(b);
    Add(TEntJwwBlockTree{b.att, 0, -1, b.nNumber, Find(b.nNumber), {}, b.DPKijunTen_x,
                         b.DPKijunTen_y, m.m1, m.m2, m.m3, m.m4});
  }

  // Appends the nested insertions of node j's definition as its children.
  void Expand(size_t j) {
    const TEntJwwBlockTree p = tree_[j];  // the list grows below
    if (p.defno < 0) return;
    const TEntJwwBlockDef& def = defs_[p.defno];
    for (const TEntJwwBlock& b : def.mBlock) {
      const int32_t defno = Find(b.nNumber);
      if (defno >= 0 && OnPath(j, defno)) {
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

  bool OnPath(size_t j, int32_t defno) const {
    for (int64_t p = static_cast<int64_t>(j); p >= 0; p = tree_[p].parent)
      if (tree_[p].defno == defno) return true;
    return false;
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
