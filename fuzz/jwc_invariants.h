// What every read of a JWC drawing or JWK symbol must leave, whatever the
// input, and what must then work: lists cut to the records read (whole,
// failed or preview), the extent, drawing on a trace canvas, and a write
// whose result reads back whole with the same counts. Aborts on a violation
// so that the fuzzer reports it.
#pragma once

#include "trace_draw.h"

#include "formats/JwcUnit.h"
#include "formats/JwkUnit.h"

#include <cstdlib>
#include <type_traits>
#include <vector>

namespace zv::fuzz {

inline void Require(bool ok) {
  if (!ok) std::abort();
}

template <class T>
bool Holds(int32_t n, const std::vector<T>& list) {
  return n >= 0 && list.size() == static_cast<size_t>(n);
}

template <class Doc>
void RequireCounts(const Doc& d) {
  Require(Holds(d.lineN, d.EntLine));
  Require(Holds(d.arcN, d.EntArc));
  Require(Holds(d.mojiN, d.EntMoji));
  Require(Holds(d.tenN, d.EntTen));
}

// Measures, draws and writes the document.
template <class Doc>
void Exercise(Doc& d) {
  MeasureAndDraw(d);

  std::vector<uint8_t> out;
  if (!d.WriteToMemory(out)) return;
  Doc again;
  Require(again.ReadFromMemory(out));
  Require(again.lineN == d.lineN && again.arcN == d.arcN && again.mojiN == d.mojiN &&
          again.tenN == d.tenN);
  for (int32_t i = 0; i < d.mojiN; ++i) Require(again.EntMoji[i].s == d.EntMoji[i].s);
}

// Reads the bytes whole and as a preview of a size taken from the last byte.
template <class Doc>
void ReadAndExercise(std::span<const uint8_t> bytes) {
  static const bool defaults = (JWC_def_init(), true);
  (void)defaults;
  Doc d;
  d.ReadFromMemory(bytes);
  RequireCounts(d);
  Exercise(d);

  Doc p;
  p.ReadPreviewFromMemory(bytes, bytes.empty() ? 0 : bytes.back() % 8);
  RequireCounts(p);
  Exercise(p);
}

}  // namespace zv::fuzz
