// Field-by-field comparison of a drawing with the drawing read back after
// it was written, for the writers' round-trip tests (JWW and JWS share the
// object part). Each difference is one line naming the place; an empty
// list means equal.
//
// What writing is allowed to change, and is matched here instead of being
// compared as it stands: only the definitions that the original reaches
// (ref_flag, as its block tree set it) are in the copy, in list order,
// numbered 0, 1, ...; an insertion refers to the copy of its definition, or
// to no definition where the original's resolved to none; a definition's
// dtime lost its bit 31; the order lists hold exactly the objects the
// original's name, in the same order; the carried files are those whose exf
// flag the writer set. jwID and the order lists' own lengths (mNo, EntNo)
// are not compared.
#pragma once

#include "jww/JwwUnit.h"

#include <string>
#include <vector>

namespace zv::test {

std::vector<std::string> CompareObjects(const TJwwObjectStore& want, const TJwwObjectStore& got);

// CompareObjects, the header (jwVer, n1 and n2 aside) and every settings
// table.
std::vector<std::string> CompareJww(const TJwwData& want, const TJwwData& got);

// The lines of a difference list, for a test's failure message.
std::string Lines(const std::vector<std::string>& diffs);

}  // namespace zv::test
