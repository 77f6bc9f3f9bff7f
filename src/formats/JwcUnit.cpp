// The JWC document: lifecycle, the header and the file reader (whole and
// preview), and the layer set-up. The writer is in JwcWrite.cpp.
#include "formats/JwcUnit.h"

#include "formats/JwcFields.h"
#include "formats/JwcFormat.h"
#include "jww/JwwUnit.h"
#include "kernel/UnitGraAtt.h"
#include "kernel/UnitVal.h"

namespace zv {

using namespace jwcfile;

namespace {

// Paper width in millimetres of a paper code; 0 for a code without one.
double PaperWidth(int32_t psize) {
  switch (psize) {
    case 0: return 1189;
    case 1: return 841;
    case 2: return 594;
    case 3: return 420;
    case 4: return 297;
    case 8: return 1682;
    case 9: return 2378;
    case 10: return 3364;
    case 11: return 4756;
    case 12: return 10000;
    case 13: return 50000;
    case 14: return 100000;
    default: return 0;
  }
}

// Layer state from bit 0 of the group's and the layer's flags: 1 normal,
// 2 grey, 3 hidden.
int32_t LayerState(const TEntJwcLayerGroup& g, const TEntJwcLayer& l) {
  if ((g.dispF & 1) == 0) return 3;
  if ((g.srchF & 1) == 0) return (l.dispF & 1) != 0 ? 2 : 3;
  int32_t st = 1;
  if ((l.srchF & 1) == 0) st = 2;
  if ((l.dispF & 1) == 0) st = 3;
  return st;
}

}  // namespace

TJwcData::TJwcData() { DataInit(); }

TJwcData::~TJwcData() { DataFree(); }

void TJwcData::DataInit() {
  lineN = arcN = mojiN = tenN = 0;
  Enthd = TEntJwcHeader{};
  EntVten.clear();
  EntMjtp.clear();
  EntLgrp.clear();
  EntLay.clear();
  EntLine.clear();
  EntArc.clear();
  EntMoji.clear();
  EntTen.clear();
  LastError.clear();
  LastOutOfMemory = false;
}

void TJwcData::DataFree() { DataInit(); }

bool TJwcData::FileCheck(std::u16string_view FName) const {
  return HasSignature(FName, kJwcSignature);
}

bool TJwcData::FileHeaderInSub(ByteCursor& c) {
  TEntJwcHeader& h = Enthd;
  // Stores the fields of the line split last, in order.
  auto store = [&h] {
    return [&h, i = size_t{0}](auto& f) mutable { FieldValue(h.para[i++], f); };
  };
  try {
    ReadLine1(c, h.jwID, h.comment1, h.comment2);
    h.scaleF = h.jwID.size() > 22 && h.jwID[22] == u'f';
    GetPara(ReadFieldLine(c), kLine2Fields);
    Line2Fields(h, store());
    if (h.drawWidth == 0) h.drawWidth = 518;
    GetPara(ReadFieldLine(c), kLine3Fields);
    Line3Fields(h, store());
    GetPara(ReadFieldLine(c), kLine4Fields);
    Line4Fields(h, store());
    h.sBufAdr1 = FieldAddress(h.para[0]);
    h.sBufAdr2 = FieldAddress(h.para[1]);
    const double paper = PaperWidth(h.psize);
    h.dataUnit = paper > 0 ? static_cast<float>(paper / h.drawWidth) : 1.0f;
    return true;
  } catch (const TReadError& e) {
    LastError = e.what();
    return false;
  }
}

// Everything after the header lines: the lists sized from the counts, the
// settings, the objects.
void TJwcData::ReadBody(ByteCursor& c, int64_t zmax) {
  EntVten.assign(101, {});
  EntMjtp.assign(12, {});
  EntLgrp.assign(16, {});
  EntLay.assign(256, {});
  EntLine.resize(ListRoom(c, Enthd.lineCount, kLineRec));
  EntArc.resize(ListRoom(c, Enthd.arcCount, kArcRec));
  EntMoji.resize(ListRoom(c, Enthd.mojiCount, kTextRec));
  EntTen.resize(ListRoom(c, Enthd.tenCount, kPointRec));
  ReadSettings(c);
  ReadObjects(c, zmax);
}

// Virtual points, text types, group scales and the layer flags: each kept
// as one array per field.
void TJwcData::ReadSettings(ByteCursor& c) {
  const float unit = Enthd.dataUnit;
  for (auto& v : EntVten) v.x = Scaled(F32(c), unit);
  for (auto& v : EntVten) v.y = Scaled(F32(c), unit);
  for (auto& v : EntVten) v.lay = c.u8();
  for (auto field : {&TEntJwcMojiType::penNo, &TEntJwcMojiType::width, &TEntJwcMojiType::height,
                     &TEntJwcMojiType::dist})
    for (int i = 0; i < 11; ++i) EntMjtp[i].*field = c.u16();
  for (auto& g : EntLgrp) g.scale = Enthd.scaleF ? F32(c) : static_cast<float>(c.u16());
  for (auto& g : EntLgrp) g.srchF = c.u8();
  for (auto& l : EntLay) l.srchF = c.u8();
  for (auto& g : EntLgrp) g.dispF = c.u8();
  for (auto& l : EntLay) l.dispF = c.u8();
  for (auto& g : EntLgrp) g.w_lay = c.u8();
}

// Lines, arcs, texts, the string buffer, points and the names. A preview
// stops reading objects once its budget is spent, and then leaves out what
// follows the list it stopped in.
void TJwcData::ReadObjects(ByteCursor& c, int64_t zmax) {
  ObjectBudget k(zmax);
  const float unit = Enthd.dataUnit;
  for (int32_t i = 0; i < Enthd.lineCount && k.Take(); ++i, ++lineN)
    Slot(EntLine, i, c) = ReadLineRec(c, unit);
  for (int32_t i = 0; i < Enthd.arcCount && k.Take(); ++i, ++arcN)
    Slot(EntArc, i, c) = ReadArcRec(c, unit);
  for (int32_t i = 0; i < Enthd.mojiCount && k.Take(); ++i, ++mojiN) {
    uint16_t offset, segment;
    TEntJwcMoji2& e = Slot(EntMoji, i, c);
    e = ReadTextRec(c, unit, offset, segment);
    e.p = segment * 16 + offset;
  }
  if (k.Spent()) return;

  const int64_t bufferLen = int64_t{Enthd.sBufAdr2} - Enthd.sBufAdr1;
  if (bufferLen > 0) {
    const auto buffer = c.bytes(static_cast<size_t>(bufferLen));
    int64_t budget = kMaxTextBytes;
    for (int32_t i = 0; i < mojiN; ++i)
      EntMoji[i].s = BufferText(buffer, int64_t{EntMoji[i].p} - Enthd.sBufAdr1, budget, c);
  }
  for (int32_t i = 0; i < Enthd.tenCount && k.Take(); ++i, ++tenN)
    Slot(EntTen, i, c) = ReadPointRec(c, unit);
  if (k.Spent()) return;

  for (auto& l : EntLay) l.name = NameText(c.bytes(8));
  for (auto& g : EntLgrp) g.name = NameText(c.bytes(16));
}

void TJwcData::SetGAttLayer() const {
  if (!GAtt) return;
  GAtt->SetDefaultLayer();
  if (EntLgrp.size() < 16 || EntLay.size() < 256) return;  // never read: the defaults stay
  for (int32_t n = 0; n < 256; ++n) {
    const TEntJwcLayerGroup& g = EntLgrp[n / 16];
    const TEntJwcLayer& l = EntLay[n];
    GAtt->SetAttrLayer(n, LayerState(g, l), TJwwObjectStore::LayerScale(g.scale), g.name, l.name);
  }
}

}  // namespace zv
