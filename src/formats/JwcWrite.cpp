// The JWC writer: the whole file is encoded in memory, every check included,
// and only then written through a temporary file renamed over the target.
#include "formats/JwcFields.h"
#include "formats/JwcFormat.h"
#include "formats/JwcUnit.h"

#include "kernel/Func_.h"

#include <type_traits>

namespace zv {

using namespace jwcfile;

namespace {

// The texts of a line's fields: integers in decimal, floats rounded to 3
// decimals.
template <class Fields>
std::vector<std::u16string> FieldTexts(const TEntJwcHeader& hd, Fields fields) {
  // The fields callable hands each header field to the visitor in its own order, so the texts come
  // out in that order. Floats go through FloatField and every other type through IntField.
  std::vector<std::u16string> out;
  fields(hd, [&out](const auto& f) {
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(f)>, float>)
      out.push_back(FloatField(f));
    else
      out.push_back(IntField(f));
  });
  return out;
}

// "SSSS:OOOO", upper-case hexadecimal, at least four digits each.
std::u16string AddressField(int32_t segment, int32_t offset) {
  // The do-while emits at least one digit, so 0 gives "0", which is padded to "0000". For example,
  // 24576 gives "6000" and 40 gives "0028".
  auto hex = [](int32_t v) {
    std::u16string t;
    do {
      t.insert(t.begin(), u"0123456789ABCDEF"[v % 16]);
      v /= 16;
    } while (v > 0);
    return std::u16string(t.size() < 4 ? 4 - t.size() : 0, u'0') + t;
  };
  return hex(segment) + u":" + hex(offset);
}

}  // namespace

void TJwcData::Encode(std::vector<uint8_t>& out) {
  // The tables below are written by index with fixed counts of 101, 11, 16 and 256. Shorter lists
  // are refused here, before anything is built.
  if (EntVten.size() < 101 || EntMjtp.size() < 11 || EntLgrp.size() < 16 || EntLay.size() < 256)
    throw Refusal{"Settings lists not read"};
  const size_t nLine = WrittenCount(lineN, EntLine), nArc = WrittenCount(arcN, EntArc),
               nMoji = WrittenCount(mojiN, EntMoji), nTen = WrittenCount(tenN, EntTen);

  // The string buffer's addresses: segment and offset, the offset within
  // its 16 bits up to the end of the buffer.
  BufferTexts t = PrepareTexts(std::span(EntMoji).first(nMoji));
  // The header is worked on as a copy, so a refusal below leaves Enthd and out unchanged.
  TEntJwcHeader hd = Enthd;
  if (hd.sBufAdr1 < 0 || hd.sBufAdr1 / 16 > 0xFFFF)
    throw Refusal{"String buffer address out of range"};
  // With the default sBufAdr1 of 393216, the segment is 24576 (hexadecimal 6000) and offset0 is 0.
  const int32_t segment = hd.sBufAdr1 / 16, offset0 = hd.sBufAdr1 % 16;
  // Each text record stores its offset relative to the segment in a 16-bit word, so the last byte
  // of the buffer must still fit.
  if (offset0 + t.total > 0xFFFF) throw Refusal{"String buffer too large"};
  hd.sBufAdr2 = static_cast<int32_t>(hd.sBufAdr1 + t.total);

  // The names are trimmed into copies and only moved into the document once every byte has been
  // built.
  std::vector<std::u16string> layNames(256), groupNames(16);
  for (int n = 0; n < 256; ++n) layNames[n] = Q3Trim(EntLay[n].name);
  for (int g = 0; g < 16; ++g) groupNames[g] = Q3Trim(EntLgrp[g].name);

  FileBytes f;
  PutLine1(f, hd.jwID, hd.comment1, hd.comment2);
  std::vector<std::u16string> line2 = FieldTexts(hd, [](auto& h, auto&& v) { Line2Fields(h, v); });
  const size_t counts[] = {nLine, nArc, nMoji, nTen};
  // The first four fields become the counts actually written. Index 9 is wLayScale in struct
  // order, and it is written as GeneralField text in place of the 3-decimal FloatField text.
  for (int i = 0; i < 4; ++i) line2[i] = IntField(static_cast<int32_t>(counts[i]));
  line2[9] = GeneralField(hd.wLayScale);
  PutFieldLine(f, line2);
  PutFieldLine(f, FieldTexts(hd, [](auto& h, auto&& v) { Line3Fields(h, v); }));
  std::vector<std::u16string> line4 = FieldTexts(hd, [](auto& h, auto&& v) { Line4Fields(h, v); });
  // For example, with sBufAdr1 393216 and a 40-byte buffer, the fields are "6000:0000" and
  // "6000:0028".
  line4[0] = AddressField(segment, offset0);
  line4[1] = AddressField(segment, hd.sBufAdr2 - segment * 16);
  PutFieldLine(f, line4);

  const float unit = hd.dataUnit;
  // The virtual points are stored column by column: all 101 x values, then all y values, then all
  // layers, each coordinate converted back by dataUnit.
  for (int i = 0; i < 101; ++i) f.f32(Unscaled(EntVten[i].x, unit));
  for (int i = 0; i < 101; ++i) f.f32(Unscaled(EntVten[i].y, unit));
  for (int i = 0; i < 101; ++i) f.u8(EntVten[i].lay);
  for (int i = 0; i < 11; ++i) {
    uint16_t pen = EntMjtp[i].penNo;
    // JWC_Col_Check works on a copy, so EntMjtp keeps its own pen value.
    JWC_Col_Check(pen);
    f.u16(pen);
  }
  // Each member pointer writes all 11 entries of one field before the next field begins.
  for (auto field : {&TEntJwcMojiType::width, &TEntJwcMojiType::height, &TEntJwcMojiType::dist})
    for (int i = 0; i < 11; ++i) f.u16(EntMjtp[i].*field);
  for (int g = 0; g < 16; ++g) {
    // scaleF, taken from the header, decides whether each group scale is a float or a 16-bit word.
    if (hd.scaleF) f.f32(EntLgrp[g].scale);
    else f.u16(Low16(EntLgrp[g].scale));
  }
  for (int g = 0; g < 16; ++g) f.u8(EntLgrp[g].srchF);
  for (int n = 0; n < 256; ++n) f.u8(EntLay[n].srchF);
  for (int g = 0; g < 16; ++g) f.u8(EntLgrp[g].dispF);
  for (int n = 0; n < 256; ++n) f.u8(EntLay[n].dispF);
  for (int g = 0; g < 16; ++g) f.u8(EntLgrp[g].w_lay);

  for (size_t i = 0; i < nLine; ++i) PutLineRec(f, EntLine[i], unit);
  for (size_t i = 0; i < nArc; ++i) PutArcRec(f, EntArc[i], unit);
  // Each text's record carries its buffer position, offset0 plus its offset in the buffer,
  // together with the segment.
  for (size_t i = 0; i < nMoji; ++i)
    PutTextRec(f, EntMoji[i], unit, static_cast<uint16_t>(offset0 + t.offsets[i]),
               static_cast<uint16_t>(segment));
  PutBuffer(f, t);
  for (size_t i = 0; i < nTen; ++i) PutPointRec(f, EntTen[i], unit);
  // Each layer name is written as an 8-byte field and each group name as a 16-byte field, in index
  // order.
  for (const auto& name : layNames) f.Field(name, 8);
  for (const auto& name : groupNames) f.Field(name, 16);

  // The document holds what was written.
  Enthd.sBufAdr2 = hd.sBufAdr2;
  // Every byte has been encoded by this point, so the document can now take the cleaned texts and
  // names. out is assigned last.
  for (size_t i = 0; i < nMoji; ++i) EntMoji[i].s = std::move(t.texts[i]);
  for (int n = 0; n < 256; ++n) EntLay[n].name = std::move(layNames[n]);
  for (int g = 0; g < 16; ++g) EntLgrp[g].name = std::move(groupNames[g]);
  out = std::move(f.bytes());
}

}  // namespace zv
