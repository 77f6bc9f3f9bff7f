// The records of JWW drawings: the seven object kinds, block definitions and
// the block-insertion tree, the header with its settings tables and the files
// a drawing carries; also the writer defaults. JWW and JWS documents share
// them. Records are plain values decoded field by field from the file (never
// copied as packed bytes); all start zeroed unless a field says otherwise.
// Arrays that the drawing format numbers from 1 keep that numbering: slot 0
// of dZoomJumpBairitsu and its siblings and of aadUDLTypePitch is unused.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zv {

// Object kinds, as TEntJwwNo.EntType holds them; 0 is an entry without object.
enum TJwwKind : int32_t {
  JwwNone = 0,
  JwwLine = 1,
  JwwEnko = 2,
  JwwTen = 3,
  JwwMoji = 4,
  JwwSunpo = 5,
  JwwSolid = 6,
  JwwBlock = 7,
};

// Attribute block heading every object: 15 bytes in files from version 351
// on, 13 before (without nPenWidth).
struct TEntJwwAttr {
  uint32_t lGroup = 0;
  uint8_t nPenStyle = 0;   // line type; 100 on a point: own marker; >=101 on a solid: arc-shaped
  uint16_t nPenColor = 0;  // pen number; 10 on a solid: own colour
  uint16_t nPenWidth = 0;  // own width x 100, 0 = the pen's; flag bits on texts
  uint16_t nLayer = 0;
  uint16_t nGLayer = 0;    // layer code = nGLayer * 16 + nLayer
  uint16_t sFlg = 0;       // 0x20 on a text: vertical
  bool operator==(const TEntJwwAttr&) const = default;
};

struct TEntJwwLine {
  TEntJwwAttr att;
  double start_x = 0, start_y = 0, end_x = 0, end_y = 0;
  bool operator==(const TEntJwwLine&) const = default;
};

struct TEntJwwEnko {
  TEntJwwAttr att;
  double start_x = 0, start_y = 0;  // centre
  double dHankei = 0;
  double radKaishiKaku = 0, radEnkoKaku = 0, radKatamukiKaku = 0;
  double dHenpeiRitsu = 0;
  uint32_t bZenEnFlg = 0;           // non-zero: whole circle or ellipse
  bool operator==(const TEntJwwEnko&) const = default;
};

struct TEntJwwTen {
  TEntJwwAttr att;
  double start_x = 0, start_y = 0;
  uint32_t bKariten = 0;
  uint32_t nCode = 0;               // stored only with nPenStyle 100
  double radKaitenKaku = 0;
  double dBairitsu = 0;
  bool operator==(const TEntJwwTen&) const = default;
};

struct TEntJwwMoji {
  TEntJwwAttr att;
  double start_x = 0, start_y = 0, end_x = 0, end_y = 0;
  uint32_t nMojiShu = 0;
  double dSizeX = 0, dSizeY = 0, dKankaku = 0, degKakudo = 0;
  std::u16string strFontName;
  std::u16string str;               // "^@BM..." is an image text
  bool operator==(const TEntJwwMoji&) const = default;
};

struct TEntJwwSunpo {
  TEntJwwAttr att;
  TEntJwwLine Sen;
  TEntJwwMoji Moji;
  uint16_t bSxfMode = 0;
  TEntJwwLine Ho1, Ho2;
  TEntJwwTen Te1, Te2, Kt1, Kt2;
  bool operator==(const TEntJwwSunpo&) const = default;
};

struct TEntJwwSolid {
  TEntJwwAttr att;
  double start_x = 0, start_y = 0, end_x = 0, end_y = 0;
  double DPoint2_x = 0, DPoint2_y = 0, DPoint3_x = 0, DPoint3_y = 0;
  uint32_t Color = 0;               // 0x00BBGGRR, stored only with nPenColor 10
  bool operator==(const TEntJwwSolid&) const = default;
};

struct TEntJwwBlock {
  TEntJwwAttr att;
  double DPKijunTen_x = 0, DPKijunTen_y = 0;
  double dBairitsuX = 0, dBairitsuY = 0;
  double radKaitenKaku = 0;
  uint32_t nNumber = 0;             // number of the definition inserted
  bool operator==(const TEntJwwBlock&) const = default;
};

// One entry of an object order: the kind and the index in that kind's list.
struct TEntJwwNo {
  int32_t EntType = JwwNone;
  int32_t EntNo = 0;
  bool operator==(const TEntJwwNo&) const = default;
};

struct TEntJwwBlockDef {
  TEntJwwAttr att;
  uint32_t nNumber = 0;
  uint32_t bRefferd = 0;
  uint32_t dtime = 0;
  std::u16string strName;
  int32_t N = 0;                    // members announced by the file
  std::vector<TEntJwwNo> mNo;
  int32_t mLineN = 0, mEnkoN = 0, mTenN = 0, mMojiN = 0, mSunpoN = 0, mSolidN = 0, mBlockN = 0;
  std::vector<TEntJwwLine> mLine;
  std::vector<TEntJwwEnko> mEnko;
  std::vector<TEntJwwTen> mTen;
  std::vector<TEntJwwMoji> mMoji;
  std::vector<TEntJwwSunpo> mSunpo;
  std::vector<TEntJwwSolid> mSolid;
  std::vector<TEntJwwBlock> mBlock;
  bool ref_flag = false;            // reached from the drawing (block tree)
  int32_t ref_no = 0;               // number among the reached ones, -1 otherwise
};

// One node of the flattened block-insertion tree: a definition point (u, v)
// lands at (x + r1*u + r2*v, y + r3*u + r4*v).
struct TEntJwwBlockTree {
  TEntJwwAttr att;
  int32_t level = 0;
  int32_t parent = -1;
  uint32_t no = 0;
  int32_t defno = -1;
  std::u16string name;
  double x = 0, y = 0;
  double r1 = 0, r2 = 0, r3 = 0, r4 = 0;
};

// --- Settings tables ------------------------------------------------------

struct TEntJwwLayerGroup {
  int32_t anGLay = 0;
  int32_t anWriteLay = 0;
  double adScale = 0;
  int32_t anGLayProtect = 0;
  std::u16string aStrGLayName;
  bool operator==(const TEntJwwLayerGroup&) const = default;
};

struct TEntJwwLayer {
  int32_t aanLay = 0;
  int32_t aanLayProtect = 0;
  std::u16string aStrLayName;
  bool operator==(const TEntJwwLayer&) const = default;
};

struct TEntJwwColorNo {
  int32_t aPenColor = 0;
  int32_t anPenWidth = 0;
  int32_t aPrtPenColor = 0;
  int32_t anPrtPenWidth = 0;
  double adPrtTenHankei = 0;
  bool operator==(const TEntJwwColorNo&) const = default;
};

struct TEntJwwLineTypeNo {
  int32_t alLType = 0;
  int32_t anTokushuSenUintDot = 0;
  int32_t anTokushuSenPich = 0;
  int32_t anPrtTokushuSenPich = 0;
  bool operator==(const TEntJwwLineTypeNo&) const = default;
};

struct TEntJwwRandomLineNo {
  int32_t alLType = 0;
  int32_t anRandSenWide = 0;
  int32_t anTokushuSenPich = 0;
  int32_t anPrtRandSenWide = 0;
  int32_t anPrtTokushuSenPich = 0;
  bool operator==(const TEntJwwRandomLineNo&) const = default;
};

struct TEntJwwColorExNo {
  int32_t aPenColor = 0;
  int32_t anPenWidth = 0;
  std::u16string astrUDColorName;
  int32_t aPrtPenColor = 0;
  int32_t anPrtPenWidth = 0;
  double adPrtTenHankei = 0;
  bool operator==(const TEntJwwColorExNo&) const = default;
};

struct TEntJwwLineTypeExNo {
  int32_t alLType = 0;
  int32_t anTokushuSenUintDot = 0;
  int32_t anTokushuSenPich = 0;
  int32_t anPrtTokushuSenPich = 0;
  std::u16string astrUDLTypeName;
  int32_t anUDLTypeSegment = 0;
  std::array<double, 11> aadUDLTypePitch{};  // [1..10]
  bool operator==(const TEntJwwLineTypeExNo&) const = default;
};

struct TEntJwwMojiType {
  double adMojiX = 0, adMojiY = 0, adMojiD = 0;
  int32_t anMojiCol = 0;
  bool operator==(const TEntJwwMojiType&) const = default;
};

// A file carried inside a drawing (version 700 on).
struct TBindImageType {
  std::u16string Fname;
  int32_t Fsize = 0;
  bool exf = false;
  bool operator==(const TBindImageType&) const = default;
};

namespace jwwdetail {
template <class T, size_t N>
constexpr std::array<T, N + 1> OneBased(T v) {
  std::array<T, N + 1> a{};
  for (size_t i = 1; i <= N; ++i) a[i] = v;
  return a;
}
}  // namespace jwwdetail

// The header as read; the defaults are those of an emptied document.
struct TEntJwwHeader {
  std::u16string jwID;
  int32_t jwVer = 0;
  std::u16string strMemo;
  int32_t nZumen = 0, nWriteGLay = 0;
  int32_t lnSunpou1 = 0, lnSunpou2 = 0, lnSunpou3 = 0, lnSunpou4 = 0, lnSunpou5 = 0;
  int32_t nMaxDrawWid = 0;
  bool bSenHaba100 = false;
  int32_t nMaxDrawWidBak = 0;
  double DPPrtGenten_x = 0, DPPrtGenten_y = 0, dPrtBairitsu = 1.0;
  int32_t nPrtSet = 0, nMemoriMode = 0;
  double dMemoriHyoujiMin = 1.0, dMemoriX = 1.0, dMemoriY = 1.0;
  double DpMemoriKjTen_x = 0, DpMemoriKjTen_y = 0;
  double dKageLevel = 0, dKageIdo = 0;
  int32_t nKage9_15JiFlg = 0;
  double dKabeKageLevel = 0, dTenkuuZuLevel = 0, dTenkuuZuEnkoR = 0;
  int32_t nMMTani3D = 0;
  double dBairitsu = 1.0, DPGenten_x = 0, DPGenten_y = 0;
  double dHanniBairitsu = 1.0, DPHanniGenten_x = 0, DPHanniGenten_y = 0;
  std::array<double, 9> dZoomJumpBairitsu = jwwdetail::OneBased<double, 8>(1.0);  // [1..8]
  std::array<double, 9> DPZoomJumpGenten_x{};                                       // [1..8]
  std::array<double, 9> DPZoomJumpGenten_y{};                                       // [1..8]
  std::array<int32_t, 9> nZoomJumpGLay = jwwdetail::OneBased<int32_t, 8>(-1);     // [1..8]
  double dDm11 = 0, dDm12 = 0, dDm13 = 0;
  int32_t lnDm1 = 0;
  double dDm21 = 0, dDm22 = 0, dMojiBG = 0;
  int32_t nMojiBG = 0;
  std::array<double, 10> adFukusenSuuchi{};  // [0..9]
  double dRyougawaFukusenTomeDe = 0;
  int32_t nDrawGamenTen = 0, nDrawPrtTen = 0, nBitMapFirstDraw = 0, nGyakuDraw = 0;
  int32_t nGyakuSearch = 0, nColorPrint = 0, nLayJunPrint = 0, nColJunPrint = 0;
  int32_t nPrtRenzoku = 0, nPrtKyoutsuuGray = 0, nPrtDispOnlyNonDraw = 0, nPrtDpi = 0;
  int32_t lnDrawTime = 0, nEyeInit = 0;
  int32_t dEye_H_Ichi_1 = 0, dEye_H_Ichi_2 = 0, dEye_H_Ichi_3 = 0;  // integers in the file
  double dEye_Z_Ichi_1 = 0, dEye_Y_Ichi_1 = 0, dEye_Z_Ichi_2 = 0, dEye_Y_Ichi_2 = 0;
  double dEye_V_Ichi_3 = 0;
  double dSenNagasaSnpou = 0, dBoxSunpouX = 0, dBoxSunpouY = 0, dEnHankeiSnpou = 0;
  int32_t nSolidNinniColor = 0, SolidColor = 0;
  double dMojiSizeX = 0, dMojiSizeY = 0, dMojiKankaku = 0;
  int32_t nMojiColor = 0, nMojiShu = 0;
  double dMojiSeiriGyouKan = 0, dMojiSeiriSuu = 0;
  int32_t nMojiKijunZureOn = 0;
  double adMojiKijunZureX0 = 0, adMojiKijunZureX1 = 0, adMojiKijunZureX2 = 0;
  double adMojiKijunZureY0 = 0, adMojiKijunZureY1 = 0, adMojiKijunZureY2 = 0;
  int32_t n1 = 0;  // objects announced by the file (not a header field)
  int32_t n2 = 0;  // block definitions announced by the file
  bool operator==(const TEntJwwHeader&) const = default;
};

// --- Writer defaults --------------------------------------------------------

inline int32_t JWW_DefCol = 0;    // pen written in place of an unusable one
inline int32_t JWW_DefLtp = 0;    // line type written in place of an unusable one
inline int32_t JWW_MojRefOn = 0;  // 1: written texts take their reference values

// Sets the writer defaults and empties the text-reference list; called once
// at start-up, before the list is filled.
void JWW_def_init();

// With JWW_MojRefOn 1, a text beginning "%%" that equals a key of the
// text-reference list becomes that key's value (the first entry wins).
void JWW_MojRef_Check(std::u16string& s);

}  // namespace zv
