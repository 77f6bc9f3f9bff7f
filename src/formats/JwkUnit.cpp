// The JWK document: lifecycle, reader (whole and preview), writer and layer
// set-up.
#include "formats/JwkUnit.h"

#include "formats/JwcFormat.h"
#include "jww/JwwUnit.h"
#include "kernel/Func_.h"
#include "kernel/UnitGraAtt.h"
#include "kernel/UnitVal.h"

namespace zv {

using namespace jwcfile;

namespace {

constexpr int32_t kLine2Fields = 9;

}  // namespace

TJwkData::TJwkData() { DataInit(); }

TJwkData::~TJwkData() { DataFree(); }

void TJwkData::DataInit() {
  lineN = arcN = tenN = mojiN = 0;
  Enthd = TEntJwkHeader{};
  EntLine.clear();
  EntArc.clear();
  EntTen.clear();
  EntMoji.clear();
  LastError.clear();
  LastOutOfMemory = false;
  // Slots 0 and 11 stay default-constructed. Slots 1 to 10 take the JWC default text types with
  // width, height and distance scaled by ten.
  EntMjtp.assign(12, {});
  for (int i = 1; i <= 10; ++i) {
    const TJwcDefMojiType& d = JWC_DefMojiType[i];
    EntMjtp[i] = {static_cast<uint16_t>(d.col), Low16(d.width * 10), Low16(d.height * 10),
                  Low16(d.dist * 10)};
  }
}

void TJwkData::DataFree() {
  // Unlike DataInit alone, this leaves no text types behind.
  DataInit();
  EntMjtp.clear();
}

bool TJwkData::FileCheck(std::u16string_view FName) const {
  return HasSignature(FName, kJwkSignature);
}

bool TJwkData::FileHeaderInSub(ByteCursor& c) {
  TEntJwkHeader& h = Enthd;
  try {
    ReadLine1(c, h.jwID, h.comment1, h.comment2);
    GetPara(ReadFieldLine(c), kLine2Fields);
    const auto& p = h.para;
    // In a JWK file the points come before the texts, unlike the JWC order of counts.
    FieldValue(p[0], h.lineCount);
    FieldValue(p[1], h.arcCount);
    FieldValue(p[2], h.tenCount);
    FieldValue(p[3], h.mojiCount);
    FieldValue(p[4], h.org_x);
    FieldValue(p[5], h.org_y);
    FieldValue(p[6], h.dispScale);
    FieldValue(p[7], h.strSpace);
    FieldValue(p[8], h.scale);
    // Drawing divides by scale, so a zero, negative or vanishing scale is replaced by 1.
    if (h.scale <= 1e-14) h.scale = 1.0f;
    return true;
  } catch (const TReadError& e) {
    // The fields read before the failure keep their values.
    LastError = e.what();
    return false;
  }
}

// Lines, arcs, points and texts in stored units, then the string buffer,
// which a preview whose budget is spent leaves out.
void TJwkData::ReadBody(ByteCursor& c, int64_t zmax) {
  // The lists are sized first. The loops below then fill them in file order, and lineN and the
  // other counters count only the records actually read.
  EntLine.resize(ListRoom(c, Enthd.lineCount, kLineRec));
  EntArc.resize(ListRoom(c, Enthd.arcCount, kArcRec));
  EntTen.resize(ListRoom(c, Enthd.tenCount, kPointRec));
  EntMoji.resize(ListRoom(c, Enthd.mojiCount, kTextRec));
  ObjectBudget k(zmax);
  // One budget is shared by all four loops, so a preview stops after zmax objects in total. A
  // factor of 1.0 keeps the stored units.
  for (int32_t i = 0; i < Enthd.lineCount && k.Take(); ++i, ++lineN)
    Slot(EntLine, i, c) = ReadLineRec(c, 1.0f);
  for (int32_t i = 0; i < Enthd.arcCount && k.Take(); ++i, ++arcN)
    Slot(EntArc, i, c) = ReadArcRec(c, 1.0f);
  for (int32_t i = 0; i < Enthd.tenCount && k.Take(); ++i, ++tenN)
    Slot(EntTen, i, c) = ReadPointRec(c, 1.0f);
  for (int32_t i = 0; i < Enthd.mojiCount && k.Take(); ++i, ++mojiN) {
    uint16_t offset, high;  // the high word is not used
    TEntJwcMoji2& e = Slot(EntMoji, i, c);
    e = ReadTextRec(c, 1.0f, offset, high);
    // Only the low word becomes p, so the reader can reach just 65535 bytes of buffer.
    e.p = offset;
  }
  // The texts receive their strings only when every object was read and the buffer is not empty.
  // All texts share one kMaxTextBytes budget.
  if (k.Spent() || Enthd.strSpace <= 0) return;
  const auto buffer = c.bytes(static_cast<size_t>(Enthd.strSpace));
  int64_t budget = kMaxTextBytes;
  for (int32_t i = 0; i < mojiN; ++i) EntMoji[i].s = BufferText(buffer, EntMoji[i].p, budget, c);
}

void TJwkData::Encode(std::vector<uint8_t>& out) {
  const size_t nLine = WrittenCount(lineN, EntLine), nArc = WrittenCount(arcN, EntArc),
               nTen = WrittenCount(tenN, EntTen), nMoji = WrittenCount(mojiN, EntMoji);
  // The reader takes a text's offset from one 16-bit word, and at most
  // kMaxTextBytes of text.
  BufferTexts t = PrepareTexts(std::span(EntMoji).first(nMoji));
  // The reader keeps only a 16-bit offset, so the last text's offset must fit in it.
  if (nMoji > 0 && t.offsets.back() > 0xFFFF) throw Refusal{"String buffer too large"};
  if (t.total - static_cast<int64_t>(nMoji) > kMaxTextBytes)
    throw Refusal{"String buffer too large"};
  // strSpace is a 32-bit header field.
  if (t.total > INT32_MAX) throw Refusal{"String buffer too large"};
  const auto strSpace = static_cast<int32_t>(t.total);

  FileBytes f;
  const TEntJwkHeader& h = Enthd;
  PutLine1(f, h.jwID, h.comment1, h.comment2);
  // The counts are the ones actually written, in reader order, and strSpace is the buffer's total
  // size.
  PutFieldLine(f, {IntField(static_cast<int32_t>(nLine)), IntField(static_cast<int32_t>(nArc)),
                   IntField(static_cast<int32_t>(nTen)), IntField(static_cast<int32_t>(nMoji)),
                   GeneralField(h.org_x), GeneralField(h.org_y), GeneralField(h.dispScale),
                   IntField(strSpace), GeneralField(h.scale)});
  for (size_t i = 0; i < nLine; ++i) PutLineRec(f, EntLine[i], 1.0f);
  for (size_t i = 0; i < nArc; ++i) PutArcRec(f, EntArc[i], 1.0f);
  for (size_t i = 0; i < nTen; ++i) PutPointRec(f, EntTen[i], 1.0f);
  for (size_t i = 0; i < nMoji; ++i)
    PutTextRec(f, EntMoji[i], 1.0f, static_cast<uint16_t>(t.offsets[i]),
               static_cast<uint16_t>(t.offsets[i] >> 16));
  PutBuffer(f, t);

  // The document changes only after the whole file has been encoded, so a refusal leaves it as it
  // was.
  Enthd.strSpace = strSpace;
  for (size_t i = 0; i < nMoji; ++i) EntMoji[i].s = std::move(t.texts[i]);
  out = std::move(f.bytes());
}

void TJwkData::SetGAttLayer() const {
  if (!GAtt) return;
  GAtt->SetDefaultLayer();
  // All 256 layers get the same state, 1, and the same scale derived from Enthd.scale.
  const double sc = TJwwObjectStore::LayerScale(Enthd.scale);
  for (int32_t n = 0; n < 256; ++n) GAtt->SetAttrLayer(n, 1, sc);
}

}  // namespace zv
