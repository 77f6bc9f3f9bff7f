// TJwwData's lifecycle, the quick file check and the header with its
// settings tables. Rows after the version are gated by it: 223, 225, 230 and
// 300 add fields, 231 widens the zoom-jump block, 420 adds the SXF tables.
#include "jww/JwwUnit.h"

#include "kernel/Func_.h"
#include "platform/Files.h"

#include <cstring>
#include <new>

namespace zv {

namespace {

// Only its first 8 bytes are compared, without the terminator.
constexpr char kSignature[] = "JwwData.";

bool IsVersion(int32_t v) { return v >= TJwwData::kMinVersion && v <= TJwwData::kMaxVersion; }

void ReadLineType(ByteCursor& c, TEntJwwLineTypeNo& t) {
  c.read({&t.alLType, &t.anTokushuSenUintDot, &t.anTokushuSenPich, &t.anPrtTokushuSenPich});
}

// The width kept for writing back: the stored one, or what a width of the
// "hundredths" form stands for.
int32_t MaxDrawWidBak(int32_t w) {
  // Widths above -101 are kept as stored, -100 included.
  if (w > -101) return w;
  // For example, -450 gives -50.
  if (w >= -500 && w <= -401) return 400 + w;  // 400 - |w|
  // For example, -250 gives 50.
  if (w >= -300 && w <= -201) return -w - 200; // |w| - 200
  // Every other width (-101 to -200, -301 to -400, below -500) gives -100.
  return -100;
}

}  // namespace

TJwwData::TJwwData() { DataInit(); }

TJwwData::~TJwwData() { DataFree(); }

// Resets every header table and the objects. TablesReady turns true again only when a header read
// begins.
void TJwwData::DataInit() {
  FileOutOpt = 0;
  ClearObjects();
  Enthd = TEntJwwHeader{};
  EntLgrp = {};
  EntLay = {};
  EntCol = {};
  EntLtp1 = {};
  EntLtp2 = {};
  EntLtp3 = {};
  EntColS = {};
  EntLtpS = {};
  EntMoj = {};
  TablesReady = false;
}

void TJwwData::DataFree() {
  // Each block definition is emptied in place, then DataInit's ClearObjects clears the list.
  for (auto& d : EntBlockDef) d = TEntJwwBlockDef{};
  DataInit();
}

bool TJwwData::FileCheck(std::u16string_view FName) const {
  std::vector<uint8_t> head;
  // Only the first HeadCheck().size bytes are read; a failed read gives false.
  return ReadFileHead(FName, HeadCheck().size, head) && HeadPasses(head);
}

bool TJwwData::HeadPasses(std::span<const uint8_t> head) {
  if (head.size() < HeadCheck().size) return false;
  ByteCursor c(head);
  // The 8 signature bytes come first, then the version as the int32 right after them.
  return std::memcmp(c.bytes(8).data(), kSignature, 8) == 0 && IsVersion(c.i32());
}

bool TJwwData::FileHeaderIn(std::u16string_view FName) {
  std::vector<uint8_t> data;
  // LoadFile runs DataInit first, so the earlier drawing is gone even when the file cannot be
  // read.
  if (!LoadFile(FName, data, 1.0)) return false;
  ByteCursor c(data);
  return FileHeaderInSub(c);
}

bool TJwwData::FileHeaderInSub(ByteCursor& c) {
  // It is set before reading, so it stays true after a failure partway.
  TablesReady = true;
  try {
    // It takes at most 8 bytes, so a shorter file still fills jwID before the check fails.
    auto sig = c.bytes(std::min<size_t>(8, c.left()));
    Enthd.jwID = ByteStr(sig);
    if (sig.size() != 8 || std::memcmp(sig.data(), kSignature, 8) != 0)
      c.fail("JWW-Header Error");
    // With fewer than 4 bytes left, jwVer keeps its earlier value and the version check decides on
    // that.
    if (c.left() >= 4) Enthd.jwVer = c.i32();
    if (!IsVersion(Enthd.jwVer)) c.fail("JWW-Version Error");
    ReadHeaderRows(c);
    return true;
  } catch (const TReadError& e) {
    NoteFailure(e.what(), e.offset());
  } catch (const std::bad_alloc&) {
    NoteOutOfMemory(c.pos());
  }
  return false;
}

void TJwwData::ReadHeaderRows(ByteCursor& c) {
  Enthd.strMemo = GetCStrM(c);
  c.read({&Enthd.nZumen, &Enthd.nWriteGLay});
  ReadLayerRows(c);
  ReadViewRows(c);
  ReadPenRows(c);
  // The SXF tables lie between the pen rows and the text rows only from version 420.
  if (Enthd.jwVer >= 420) ReadSxfRows(c);
  ReadTextRows(c);
}

// Rows 5 to 12: layer groups and layers, dimension and print settings, names.
void TJwwData::ReadLayerRows(ByteCursor& c) {
  // Each group's four fields are followed by its 16 layers' state and protect pairs, so layer l of
  // group g is EntLay[g*16+l].
  for (int g = 0; g < 16; ++g) {
    TEntJwwLayerGroup& grp = EntLgrp[g];
    grp.anGLay = c.i32();
    grp.anWriteLay = c.i32();
    grp.adScale = c.f64();
    grp.anGLayProtect = c.i32();
    for (int l = 0; l < 16; ++l) c.read({&EntLay[g * 16 + l].aanLay, &EntLay[g * 16 + l].aanLayProtect});
  }
  c.skip(56);
  TEntJwwHeader& h = Enthd;
  c.read({&h.lnSunpou1, &h.lnSunpou2, &h.lnSunpou3, &h.lnSunpou4, &h.lnSunpou5});
  c.skip(4);
  h.nMaxDrawWid = c.i32();
  // Widths of -101 and below are the hundredths form.
  h.bSenHaba100 = h.nMaxDrawWid <= -101;
  h.nMaxDrawWidBak = MaxDrawWidBak(h.nMaxDrawWid);
  c.read({&h.DPPrtGenten_x, &h.DPPrtGenten_y, &h.dPrtBairitsu});
  c.read({&h.nPrtSet, &h.nMemoriMode});
  c.read({&h.dMemoriHyoujiMin, &h.dMemoriX, &h.dMemoriY, &h.DpMemoriKjTen_x, &h.DpMemoriKjTen_y});
  // All 256 layer names come first, then the 16 group names.
  for (auto& lay : EntLay) lay.aStrLayName = GetCStr(c);
  for (auto& grp : EntLgrp) grp.aStrGLayName = GetCStr(c);
}

// Rows 13 to 17: shading, sky view, view and zoom jumps, parallel lines.
void TJwwData::ReadViewRows(ByteCursor& c) {
  TEntJwwHeader& h = Enthd;
  c.read({&h.dKageLevel, &h.dKageIdo});
  h.nKage9_15JiFlg = c.i32();
  h.dKabeKageLevel = c.f64();
  if (h.jwVer >= 300) c.read({&h.dTenkuuZuLevel, &h.dTenkuuZuEnkoR});
  h.nMMTani3D = c.i32();
  c.read({&h.dBairitsu, &h.DPGenten_x, &h.DPGenten_y, &h.dHanniBairitsu,
                  &h.DPHanniGenten_x, &h.DPHanniGenten_y});
  // Above 230 there are 8 zoom jumps, each with a layer, plus the extra block below; otherwise
  // there are 4 without layers. The entries start at index 1.
  const bool wide = h.jwVer > 230;
  for (int i = 1; i <= (wide ? 8 : 4); ++i) {
    c.read({&h.dZoomJumpBairitsu[i], &h.DPZoomJumpGenten_x[i], &h.DPZoomJumpGenten_y[i]});
    if (wide) h.nZoomJumpGLay[i] = c.i32();
  }
  if (wide) {
    c.read({&h.dDm11, &h.dDm12, &h.dDm13});
    h.lnDm1 = c.i32();
    c.read({&h.dDm21, &h.dDm22, &h.dMojiBG});
    h.nMojiBG = c.i32();
  }
  for (double& v : h.adFukusenSuuchi) v = c.f64();
  h.dRyougawaFukusenTomeDe = c.f64();
}

// Rows 18 to 26: pens, line types, drawing switches, printer, eye point,
// dimension defaults, solid colour.
void TJwwData::ReadPenRows(ByteCursor& c) {
  // Two passes: screen colour and width for every pen, then print colour, width and point radius
  // for every pen.
  for (auto& p : EntCol) c.read({&p.aPenColor, &p.anPenWidth});
  for (auto& p : EntCol) {
    c.read({&p.aPrtPenColor, &p.anPrtPenWidth});
    p.adPrtTenHankei = c.f64();
  }
  for (auto& t : EntLtp1) ReadLineType(c, t);
  for (auto& t : EntLtp2)
    c.read({&t.alLType, &t.anRandSenWide, &t.anTokushuSenPich, &t.anPrtRandSenWide,
                 &t.anPrtTokushuSenPich});
  for (auto& t : EntLtp3) ReadLineType(c, t);
  TEntJwwHeader& h = Enthd;
  c.read({&h.nDrawGamenTen, &h.nDrawPrtTen, &h.nBitMapFirstDraw, &h.nGyakuDraw,
               &h.nGyakuSearch, &h.nColorPrint, &h.nLayJunPrint, &h.nColJunPrint,
               &h.nPrtRenzoku, &h.nPrtKyoutsuuGray});
  // One field holds two values: 3001 gives nPrtDpi 300 and nPrtDispOnlyNonDraw 1.
  const int32_t dpi = c.i32();
  h.nPrtDpi = dpi / 10;
  h.nPrtDispOnlyNonDraw = dpi % 10;
  // Eye fields are present from version 223, the dimension defaults from 225 and the solid colour
  // from 230.
  if (h.jwVer >= 223) {
    c.read({&h.lnDrawTime, &h.nEyeInit, &h.dEye_H_Ichi_1, &h.dEye_H_Ichi_2, &h.dEye_H_Ichi_3});
    c.read({&h.dEye_Z_Ichi_1, &h.dEye_Y_Ichi_1, &h.dEye_Z_Ichi_2, &h.dEye_Y_Ichi_2,
                    &h.dEye_V_Ichi_3});
  }
  if (h.jwVer >= 225)
    c.read({&h.dSenNagasaSnpou, &h.dBoxSunpouX, &h.dBoxSunpouY, &h.dEnHankeiSnpou});
  if (h.jwVer >= 230) c.read({&h.nSolidNinniColor, &h.SolidColor});
}

// Row 27 (version 420 on): SXF pens and line types with their names.
void TJwwData::ReadSxfRows(ByteCursor& c) {
  // As with the pens, colours and widths come in one pass, then names with print values in a
  // second.
  for (auto& p : EntColS) c.read({&p.aPenColor, &p.anPenWidth});
  for (auto& p : EntColS) {
    p.astrUDColorName = GetCStr(c);
    c.read({&p.aPrtPenColor, &p.anPrtPenWidth});
    p.adPrtTenHankei = c.f64();
  }
  for (auto& t : EntLtpS)
    c.read({&t.alLType, &t.anTokushuSenUintDot, &t.anTokushuSenPich, &t.anPrtTokushuSenPich});
  for (auto& t : EntLtpS) {
    t.astrUDLTypeName = GetCStr(c);
    t.anUDLTypeSegment = c.i32();
    // Ten pitches, stored at indices 1 to 10.
    for (int i = 1; i <= 10; ++i) t.aadUDLTypePitch[i] = c.f64();
  }
}

// Rows 28 and 29: text types and text defaults.
void TJwwData::ReadTextRows(ByteCursor& c) {
  for (auto& m : EntMoj) {
    c.read({&m.adMojiX, &m.adMojiY, &m.adMojiD});
    m.anMojiCol = c.i32();
  }
  TEntJwwHeader& h = Enthd;
  c.read({&h.dMojiSizeX, &h.dMojiSizeY, &h.dMojiKankaku});
  c.read({&h.nMojiColor, &h.nMojiShu});
  c.read({&h.dMojiSeiriGyouKan, &h.dMojiSeiriSuu});
  h.nMojiKijunZureOn = c.i32();
  c.read({&h.adMojiKijunZureX0, &h.adMojiKijunZureX1, &h.adMojiKijunZureX2,
                  &h.adMojiKijunZureY0, &h.adMojiKijunZureY1, &h.adMojiKijunZureY2});
}

}  // namespace zv
