// Pens and line types of a drawing converted into the attribute table: the
// unit rules, print and screen pens, the background detection, the decoding
// of the 32-bit dash patterns, the SXF line types, and drawings read from
// bytes built by hand.
#include "support/JwwBuilder.h"

#include "jww/JwwUnit.h"
#include "kernel/Func_.h"
#include "kernel/UnitGraAtt.h"
#include "viewer/PenConvert.h"

#include <QtTest>

#include <vector>

using zv::TgraAttribute;
using zv::TJwwData;
using zv::TPenSwitches;

namespace {

// A drawing whose tables were read (all zero unless a test fills them).
TJwwData ReadDrawing(int32_t ver = 600, int32_t maxDrawWid = 0, int32_t prtDpi = 1) {
  // Only the header fields that the unit rules read are set, and every pen and line type table
  // stays zeroed, so a test sees just the entries it fills. The default prtDpi of 1 gives 0.085 mm
  // per unit at version 600.
  TJwwData d;
  // Without this flag, JwwFileColorSet and JwwFileLtypeSet leave the attribute table alone, as
  // drawingWhoseTablesWereNeverReadChangesNothing checks.
  d.TablesReady = true;
  d.Enthd.jwVer = ver;
  d.Enthd.nMaxDrawWid = maxDrawWid;
  d.Enthd.nPrtDpi = prtDpi;
  return d;
}

// An attribute table started from the viewer defaults: colback 0 gives the white background and 1
// the black one.
struct Att {
  TgraAttribute att;
  explicit Att(int32_t colback = 0) { zv::SetViewerDefaults(att, colback); }
  // Pattern takes a pattern table index, not a line type number. The tests pair index 4 with type
  // 5, 8 with 9, 9 with 11, 17 with 19 and 18 with 31, while GetAttrTypseg, GetAttrTyppit and
  // GetAttrTypamp take the type.
  std::vector<double> Pattern(int32_t idx) const {
    // There is room for 32 runs, the most a 32-bit dash word yields. GetAttrTyppat_ returns how
    // many runs it wrote, and the vector is cut to that count so comparisons see only real runs.
    std::vector<double> pa(32);
    pa.resize(att.GetAttrTyppat_(idx, pa));
    return pa;
  }
};

// Turns runs in dot units into millimetres, keeping their signs: a positive run is drawn and a
// negative one is a gap. At u = 0.14, {16, -16} becomes {2.24, -2.24}.
std::vector<double> Scaled(std::initializer_list<double> runs, double u) {
  std::vector<double> v;
  for (double r : runs) v.push_back(r * u);
  return v;
}

}  // namespace

class PensTest : public QObject {
  Q_OBJECT
 private slots:
  void viewerDefaults();
  void unitRules_data();
  void unitRules();
  void printAndScreenPens();
  void background_data();
  void background();
  void bitPatterns_data();
  void bitPatterns();
  void lineTypeGroupsTakeTheirPitches();
  void patternWithMoreRunsThanBeforeKeepsThemAll();
  void sxfLineTypes();
  void drawingWhoseTablesWereNeverReadChangesNothing();
  void drawingsReadFromBytes();
  void resetsForTheFurtherFormats();
};

void PensTest::viewerDefaults() {
  Att light;
  QVERIFY(light.att.GetDisplayMode());
  QCOMPARE(light.att.GetDispHojo(), 1);
  QCOMPARE(light.att.GetDispKijun(), 1);
  QCOMPARE(light.att.GetGrayColor(), 0xFF808080u);
  QCOMPARE(light.att.GetBackColor(), 0xFFFFFFFFu);
  // Builds the same tables by hand from the default setters, so SetViewerDefaults is held to match
  // them for pen 1 and line type 2.
  TgraAttribute plain;  // the default tables, set on a plain table
  plain.SetBackColor(0);
  plain.SetDefaultColor();
  plain.SetDefaultWidth();
  plain.SetDefaultLtype();
  QCOMPARE(light.att.GetAttrColcol(1), plain.GetAttrColcol(1));
  QCOMPARE(light.att.GetAttrTypseg(2), plain.GetAttrTypseg(2));
  Att dark(1);
  QCOMPARE(dark.att.GetBackColor(), 0xFF000000u);
}

// Each row gives the header fields and the 300 dpi switch, then the expected pen width unit (pmm)
// and dash dot unit (mm), both in millimetres.
void PensTest::unitRules_data() {
  QTest::addColumn<int>("maxDrawWid");
  QTest::addColumn<int>("ver");
  QTest::addColumn<int>("prtDpi");
  QTest::addColumn<int>("c300dpi");
  QTest::addColumn<double>("pmm");
  QTest::addColumn<double>("mm");
  // A negative maximum width makes the pen unit 1 over its size, so -4 gives 0.25 mm, and leaves
  // the dot unit at the 0.035 passed in. A width of -150 still yields 0.01.
  QTest::newRow("-4: quarter mm") << -4 << 600 << 1 << 0 << 0.25 << 0.035;
  QTest::newRow("-1") << -1 << 600 << 1 << 0 << 1.0 << 0.035;
  QTest::newRow("-100") << -100 << 600 << 0 << 0 << 0.01 << 0.035;
  QTest::newRow("-150") << -150 << 600 << 0 << 1 << 0.01 << 0.035;
  // With no maximum width, version 600 takes its print dpi code: code 1 gives 0.085 mm for both
  // units and code 2 gives 0.042.
  QTest::newRow("v600 300 dpi") << 0 << 600 << 1 << 0 << 0.085 << 0.085;
  QTest::newRow("v600 600 dpi") << 0 << 600 << 2 << 0 << 0.042 << 0.042;
  // Elsewhere the pen unit falls to 0.042 and the dot unit keeps the 0.035 fallback. This holds
  // below version 600 even with a dpi code, unless the switch assumes 300 dpi.
  QTest::newRow("v600 no dpi") << 5 << 600 << 0 << 0 << 0.042 << 0.035;
  QTest::newRow("v420 names no dpi") << 0 << 420 << 1 << 0 << 0.042 << 0.035;
  QTest::newRow("v351") << 0 << 351 << 0 << 0 << 0.042 << 0.035;
  QTest::newRow("v351 assumed 300 dpi") << 0 << 351 << 0 << 1 << 0.085 << 0.085;
  // A version 600 file's own dpi code wins over the switch: code 2 keeps 0.042 mm.
  QTest::newRow("v600 dpi beats switch") << 0 << 600 << 2 << 1 << 0.042 << 0.042;
}

void PensTest::unitRules() {
  QFETCH(int, maxDrawWid);
  QFETCH(int, ver);
  QFETCH(int, prtDpi);
  QFETCH(int, c300dpi);
  QFETCH(double, pmm);
  QFETCH(double, mm);
  const TJwwData d = ReadDrawing(ver, maxDrawWid, prtDpi);
  QCOMPARE(zv::PenWidthUnit(d.Enthd, c300dpi), pmm);
  // The third argument is the fallback dot unit, returned in each row where neither the file's dpi
  // nor the switch settles it.
  QCOMPARE(zv::PatternDotUnit(d.Enthd, c300dpi, 0.035), mm);
}

void PensTest::printAndScreenPens() {
  TJwwData d = ReadDrawing(600, 0, 1);  // 0.085 mm per width unit
  for (int i = 1; i <= 8; ++i)
    d.EntCol[i] = {0x0000FF * i, 10 * i, 0x00FF00, 3 * i, 0.5 * i};
  // Extended entries carry a name between their screen and print halves. Entry k becomes pen 100 +
  // k, so entry 1 is pen 101 and entry 256 is pen 356.
  d.EntColS[1] = {0xFF0000, 40, u"", 0x00FF00, 70, 1.5};
  d.EntColS[256] = {0x010203, 1, u"", 0x040506, 2, 0.25};

  // Only pens 1 to 8 come from EntCol, so pen 9 must keep its default.
  const uint32_t pen9 = Att().att.GetAttrColcol(9);
  // coljww 2 takes the print halves and coljww 1 the screen halves.
  for (int coljww : {2, 1}) {
    Att a;
    TPenSwitches sw;
    sw.coljww = coljww;
    zv::JwwFileColorSet(a.att, d, sw);
    const bool print = coljww == 2;
    for (int i = 1; i <= 8; ++i) {
      QCOMPARE(a.att.GetAttrColcol(i), zv::RGBtoRGBA(print ? 0x00FF00 : 0x0000FF * i));
      // Widths are file units times 0.085 mm; pen 3 in print is 9 units, or 0.765 mm.
      QCOMPARE(a.att.GetAttrColwid(i), (print ? 3 * i : 10 * i) * 0.085);
      QCOMPARE(a.att.GetAttrColten(i), 0.5 * i);
    }
    QCOMPARE(a.att.GetAttrColcol(101), print ? 0xFF00FF00u : 0xFF0000FFu);
    QCOMPARE(a.att.GetAttrColwid(101), print ? 0.7 : 0.4);  // extended pens: 0.01 mm
    QCOMPARE(a.att.GetAttrColten(101), 1.5);
    // Colours come out with red and blue bytes swapped and full alpha, so screen 0x010203 becomes
    // 0xFF030201.
    QCOMPARE(a.att.GetAttrColcol(356), print ? 0xFF060504u : 0xFF030201u);
    QCOMPARE(a.att.GetAttrColcol(9), pen9);
  }
  Att untouched;
  TPenSwitches none;
  none.coljww = 0;
  zv::JwwFileColorSet(untouched.att, d, none);
  QCOMPARE(untouched.att.GetAttrColcol(1), Att().att.GetAttrColcol(1));
  QCOMPARE(untouched.att.GetAttrColwid(101), Att().att.GetAttrColwid(101));
}

// EntCol entry 0 is the background pen. "before" is the background number on entry and "after" the
// one expected, where 0 is light and 1 is dark.
void PensTest::background_data() {
  QTest::addColumn<int>("coljww");
  QTest::addColumn<int>("print");   // stored 0x00BBGGRR
  QTest::addColumn<int>("screen");
  QTest::addColumn<int>("before");
  QTest::addColumn<int>("after");
  QTest::newRow("black print pen: dark") << 2 << 0x000000 << 0xFFFFFF << 0 << 1;
  // The rows put the bounds at 20 and 235 per channel: (20,20,20) turns dark and (235,235,235)
  // turns light. (21,0,0) and (235,235,20), each off in one channel, keep the background they had.
  QTest::newRow("(20,20,20): dark") << 2 << 0x141414 << 0 << 0 << 1;
  QTest::newRow("white print pen: light") << 2 << 0xFFFFFF << 0 << 1 << 0;
  QTest::newRow("(235,235,235): light") << 2 << 0xEBEBEB << 0 << 1 << 0;
  QTest::newRow("grey keeps dark") << 2 << 0x808080 << 0 << 1 << 1;
  QTest::newRow("grey keeps light") << 2 << 0x808080 << 0 << 0 << 0;
  QTest::newRow("(235,235,20) keeps") << 2 << 0x14EBEB << 0 << 1 << 1;
  QTest::newRow("(21,0,0) keeps") << 2 << 0x000015 << 0 << 0 << 0;
  // coljww 1 judges the screen colour, and a value such as 3 judges the print colour as 2 does.
  QTest::newRow("screen pens: screen colour") << 1 << 0xFFFFFF << 0x000000 << 0 << 1;
  QTest::newRow("other value: print colour") << 3 << 0x000000 << 0xFFFFFF << 0 << 1;
  QTest::newRow("no pens: no change") << 0 << 0x000000 << 0x000000 << 0 << 0;
}

void PensTest::background() {
  QFETCH(int, coljww);
  QFETCH(int, print);
  QFETCH(int, screen);
  QFETCH(int, before);
  QFETCH(int, after);
  TJwwData d = ReadDrawing();
  d.EntCol[0].aPrtPenColor = print;
  d.EntCol[0].aPenColor = screen;
  Att a(before);
  // Pen 9 is read from the table built for the old background, so the check shows that a change of
  // background leaves it alone.
  const uint32_t pen9 = a.att.GetAttrColcol(9);
  TPenSwitches sw;
  sw.colback = before;
  sw.coljww = coljww;
  zv::JwwFileColorSet(a.att, d, sw);
  // The detected background is written back into the switches as well as into the table.
  QCOMPARE(sw.colback, after);
  QCOMPARE(a.att.GetBackColorNo(), after);
  QCOMPARE(a.att.GetBackColor(), after == 1 ? 0xFF000000u : 0xFFFFFFFFu);
  QCOMPARE(a.att.GetAttrColcol(9), pen9);  // pen 9 keeps its colour
}

// Runs read the word from the top bit down: set bits make a positive run and clear bits a negative
// one, both in dots.
void PensTest::bitPatterns_data() {
  QTest::addColumn<uint>("word");
  QTest::addColumn<std::vector<double>>("runs");  // in units
  QTest::newRow("0xFFFF0000") << 0xFFFF0000u << std::vector<double>{16, -16};
  QTest::newRow("0xFFFFFFFF") << 0xFFFFFFFFu << std::vector<double>{32};
  QTest::newRow("0") << 0u << std::vector<double>{-32};
  // Covers both ends of the word: the top bit gives one dot, then thirty gaps, then the bottom bit
  // gives one dot.
  QTest::newRow("0x80000001") << 0x80000001u << std::vector<double>{1, -30, 1};
  QTest::newRow("0x0000FFF0") << 0x0000FFF0u << std::vector<double>{-16, 12, -4};
  std::vector<double> alternating;
  for (int i = 0; i < 32; ++i) alternating.push_back(i % 2 == 0 ? 1 : -1);
  QTest::newRow("0xAAAAAAAA") << 0xAAAAAAAAu << alternating;
}

void PensTest::bitPatterns() {
  QFETCH(uint, word);
  QFETCH(std::vector<double>, runs);
  TJwwData d = ReadDrawing(600, 0, 1);  // 0.085 mm per dot
  // EntLtp1 entry 3 is line type 5. Only the print pitch is set, and the default switches take it.
  d.EntLtp1[3].alLType = static_cast<int32_t>(word);
  d.EntLtp1[3].anPrtTokushuSenPich = 10;
  Att a;
  zv::JwwFileLtypeSet(a.att, d, TPenSwitches{});
  // Each dot is the print pitch of 10 times 0.085 mm, or 0.85 mm. So 0xFFFF0000 gives {13.6,
  // -13.6}, a pitch of 27.2 and no amplitude.
  const double u = 10 * 0.085;
  std::vector<double> expected;
  double pit = 0;
  for (double r : runs) {
    expected.push_back(r * u);
    pit += std::abs(r * u);
  }
  QCOMPARE(a.att.GetAttrTypseg(5), static_cast<int32_t>(runs.size()));  // table index 4
  QCOMPARE(a.Pattern(4), expected);
  QCOMPARE(a.att.GetAttrTyppit(5), pit);
  QCOMPARE(a.att.GetAttrTypamp(5), 0.0);
}

void PensTest::lineTypeGroupsTakeTheirPitches() {
  TJwwData d = ReadDrawing(351, 0, 0);  // 0.035 mm per dot
  // EntLtp1 entries hold the word, an unused zero, the screen pitch and the print pitch. Entry 7
  // is line type 9.
  d.EntLtp1[7] = {static_cast<int32_t>(0xF0F0F0F0u), 0, 2, 4};
  // EntLtp2 entries hold the word, then screen amplitude and pitch, then print amplitude and
  // pitch. Entries 0 and 4 are types 11 and 15. Amplitudes scale by the dot unit alone, so 60 in
  // print gives 2.1 mm.
  d.EntLtp2[0] = {static_cast<int32_t>(0xFFFF0000u), 30, 2, 60, 4};
  d.EntLtp2[4] = {static_cast<int32_t>(0xFFFFFFFFu), 7, 3, 9, 5};
  // EntLtp3 entry 3 is line type 19, which gets no amplitude.
  d.EntLtp3[3] = {static_cast<int32_t>(0xFF00FF00u), 0, 2, 4};
  const double mm = 0.035;
  for (int ltypjww : {2, 1}) {
    Att a;
    TPenSwitches sw;
    sw.ltypjww = ltypjww;
    zv::JwwFileLtypeSet(a.att, d, sw);
    const bool print = ltypjww == 2;
    QCOMPARE(a.att.GetAttrTypseg(1), 0);  // solid
    QCOMPARE(a.att.GetAttrTyppit(1), 0.0);
    const double u4 = (print ? 4 : 2) * mm;
    QCOMPARE(a.Pattern(8), Scaled({4, -4, 4, -4, 4, -4, 4, -4}, u4));  // line type 9
    QCOMPARE(a.Pattern(9), Scaled({16, -16}, u4));                      // line type 11
    QCOMPARE(a.att.GetAttrTypamp(11), (print ? 60 : 30) * mm);
    QCOMPARE(a.Pattern(13), Scaled({32}, (print ? 5 : 3) * mm));        // line type 15
    QCOMPARE(a.att.GetAttrTypamp(15), (print ? 9 : 7) * mm);
    QCOMPARE(a.Pattern(17), Scaled({8, -8, 8, -8}, u4));                // line type 19
    QCOMPARE(a.att.GetAttrTypamp(19), 0.0);
  }
  Att untouched;
  TPenSwitches none;
  none.ltypjww = 0;
  zv::JwwFileLtypeSet(untouched.att, d, none);
  QCOMPARE(untouched.Pattern(8), Att().Pattern(8));
}

void PensTest::patternWithMoreRunsThanBeforeKeepsThemAll() {
  Att a;
  // Type 2 is first cut to 3 runs. All 32 runs of 0xAAAAAAAA must still be stored, the last being
  // a gap of one 0.085 mm dot.
  a.att.SetAttrTypseg_(1, 3);
  TJwwData d = ReadDrawing();
  d.EntLtp1[0] = {static_cast<int32_t>(0xAAAAAAAAu), 0, 1, 1};
  zv::JwwFileLtypeSet(a.att, d, TPenSwitches{});
  QCOMPARE(a.att.GetAttrTypseg(2), 32);
  QCOMPARE(a.Pattern(1).back(), -0.085);
}

void PensTest::sxfLineTypes() {
  TJwwData d = ReadDrawing(600, 0, 1);
  auto& first = d.EntLtpS[1];  // line type 31
  first.anUDLTypeSegment = 3;
  // Pitch entry 0 is skipped. Runs come from entries 1 up to the segment count, alternate drawn
  // and gap, and stay in millimetres unscaled; the type's pitch is their sum, 6.5.
  first.aadUDLTypePitch = {0, 1, 2, 3.5};
  auto& twelve = d.EntLtpS[2];  // line type 32
  twelve.anUDLTypeSegment = 12;
  // Only entries 1 to 10 are filled, and a segment count of 12 yields just those ten runs.
  for (int j = 1; j <= 10; ++j) twelve.aadUDLTypePitch[j] = j;
  // A negative count gives no runs, clearing the 4 segments preset on type 62.
  d.EntLtpS[32].anUDLTypeSegment = -3;  // line type 62
  d.EntLtpS[32].aadUDLTypePitch[1] = 5;
  // Both switch settings must give the same SXF types.
  for (int ltypjww : {2, 1}) {
    Att a;
    a.att.SetAttrTypseg(62, 4);
    TPenSwitches sw;
    sw.ltypjww = ltypjww;
    zv::JwwFileLtypeSet(a.att, d, sw);
    QCOMPARE(a.Pattern(18), (std::vector<double>{1, -2, 3.5}));  // millimetres as they are
    QCOMPARE(a.att.GetAttrTyppit(31), 6.5);
    QCOMPARE(a.Pattern(19), (std::vector<double>{1, -2, 3, -4, 5, -6, 7, -8, 9, -10}));
    QCOMPARE(a.att.GetAttrTypseg(62), 0);
    QCOMPARE(a.att.GetAttrTyppit(62), 0.0);
  }
}

// A drawing not marked TablesReady changes nothing, even with a black background pen.
void PensTest::drawingWhoseTablesWereNeverReadChangesNothing() {
  TJwwData d;  // emptied, no header read
  d.EntCol[0].aPrtPenColor = 0;
  Att a;
  TPenSwitches sw;
  zv::JwwFileColorSet(a.att, d, sw);
  zv::JwwFileLtypeSet(a.att, d, sw);
  QCOMPARE(a.att.GetBackColorNo(), 0);
  QCOMPARE(a.att.GetAttrColcol(1), Att().att.GetAttrColcol(1));
  QCOMPARE(a.Pattern(1), Att().Pattern(1));
}

// The tables as the reader fills them from bytes built from the file layout.
void PensTest::drawingsReadFromBytes() {
  // Builder fields map like the tables: col[2] is pen 2, colS[5] is pen 105, ltp1[1] is line type
  // 3 and ltpS[4] is line type 34. Print dpi code 2 makes both units 0.042 mm.
  zv::test::JwwBuilder v600(600);
  v600.header.hd.nPrtDpi = 2;
  v600.header.col[0].aPrtPenColor = 0;  // black background pen
  v600.header.col[2] = {0, 1, 0x0000FF, 7, 0.25};
  v600.header.colS[5] = {0, 1, u"x", 0xFF0000, 50, 2.0};
  v600.header.ltp1[1] = {static_cast<int32_t>(0xFF00FF00u), 0, 1, 3};
  v600.header.ltpS[4].anUDLTypeSegment = 2;
  v600.header.ltpS[4].aadUDLTypePitch = {0, 4, 1};
  TJwwData d;
  QVERIFY(d.ReadFromMemory(v600.build()));
  Att a;
  TPenSwitches sw;
  zv::JwwFileColorSet(a.att, d, sw);
  zv::JwwFileLtypeSet(a.att, d, sw);
  QCOMPARE(sw.colback, 1);
  // Default switches take the print halves: 0x0000FF comes out as 0xFFFF0000, and width 7 gives
  // 0.294 mm.
  QCOMPARE(a.att.GetAttrColcol(2), 0xFFFF0000u);
  QCOMPARE(a.att.GetAttrColwid(2), 7 * 0.042);
  QCOMPARE(a.att.GetAttrColten(2), 0.25);
  QCOMPARE(a.att.GetAttrColcol(105), 0xFF0000FFu);
  // Extended widths use 0.01 mm whatever the dpi, so 50 gives 0.5.
  QCOMPARE(a.att.GetAttrColwid(105), 0.5);
  // At print pitch 3, each dot is 0.126 mm.
  QCOMPARE(a.Pattern(2), Scaled({8, -8, 8, -8}, 3 * 0.042));  // line type 3
  QCOMPARE(a.Pattern(21), (std::vector<double>{4, -1}));     // line type 34

  // Before version 420 a drawing has no extended pens or SXF line types.
  zv::test::JwwBuilder v351(351);
  // With no dpi code, version 351 uses 0.042 mm per width unit.
  v351.header.col[1] = {0, 1, 0x00FF00, 4, 0.5};
  TJwwData old;
  QVERIFY(old.ReadFromMemory(v351.build()));
  Att b;
  TPenSwitches sw2;
  zv::JwwFileColorSet(b.att, old, sw2);
  zv::JwwFileLtypeSet(b.att, old, sw2);
  QCOMPARE(b.att.GetAttrColcol(1), 0xFF00FF00u);
  QCOMPARE(b.att.GetAttrColwid(1), 4 * 0.042);
  // Extended pens come out opaque black with zero width and fifth value, and SXF types come out
  // with no runs.
  for (int pen : {101, 200, 356}) {
    QCOMPARE(b.att.GetAttrColcol(pen), 0xFF000000u);
    QCOMPARE(b.att.GetAttrColwid(pen), 0.0);
    QCOMPARE(b.att.GetAttrColten(pen), 0.0);
  }
  for (int type : {31, 62}) QCOMPARE(b.att.GetAttrTypseg(type), 0);
}

// The JWC and JWS sets either keep what a JWW drawing left in the table or restore the viewer
// defaults for the current background, as their switches say.
void PensTest::resetsForTheFurtherFormats() {
  TJwwData d = ReadDrawing();
  d.EntCol[1].aPrtPenColor = 0x00FF00;
  // Word 0 makes line type 2 a single gap of 32 dots, so a segment count of 1 marks the JWW
  // pattern.
  d.EntLtp1[0].alLType = 0;
  const Att darkDefaults(1);
  Att a;
  TPenSwitches sw;
  zv::JwwFileColorSet(a.att, d, sw);  // black background pen: dark
  zv::JwwFileLtypeSet(a.att, d, sw);
  QCOMPARE(a.att.GetBackColorNo(), 1);

  TPenSwitches off;
  // With every JWC and JWS switch at 0, these calls leave the JWW pen 1 and line type 2 in place.
  off.coljwc = off.coljws = off.ltypjwc = off.ltypjws = 0;
  zv::JwcFileColorSet(a.att, off);
  zv::JwsFileLtypeSet(a.att, off);
  QCOMPARE(a.att.GetAttrColcol(1), 0xFF00FF00u);
  QCOMPARE(a.att.GetAttrTypseg(2), 1);

  zv::JwcFileColorSet(a.att, sw);  // defaults for the current (dark) background
  QCOMPARE(a.att.GetBackColor(), 0xFF000000u);
  // Pen 1 matches the dark defaults, so the reset follows the background the JWW drawing set.
  QCOMPARE(a.att.GetAttrColcol(1), darkDefaults.att.GetAttrColcol(1));
  QCOMPARE(a.att.GetAttrColwid(1), darkDefaults.att.GetAttrColwid(1));
  zv::JwcFileLtypeSet(a.att, sw);
  QCOMPARE(a.Pattern(1), darkDefaults.Pattern(1));

  // The JWS sets reset in the same way after the JWW tables are applied again.
  zv::JwwFileColorSet(a.att, d, sw);
  zv::JwwFileLtypeSet(a.att, d, sw);
  zv::JwsFileColorSet(a.att, sw);
  zv::JwsFileLtypeSet(a.att, sw);
  QCOMPARE(a.att.GetAttrColcol(1), darkDefaults.att.GetAttrColcol(1));
  QCOMPARE(a.Pattern(1), darkDefaults.Pattern(1));
}

QTEST_APPLESS_MAIN(PensTest)
#include "pens_test.moc"
