// The drawing-attribute table: layers (state, scale, names), pens (colour,
// width, point radius), line types (dash or zig-zag pattern) and the display
// switches. Entities address it by the drawing format's numbers (pen number,
// line-type number, layer code); the accessors ending in "_" take a table
// index. Unknown numbers are ignored by setters and answered with fixed values.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zv {

struct TjwvLayer {
  int32_t sta = 1;      // 1 normal, 2 grey, 3 hidden
  double sca = 1.0;     // layer scale
  std::u16string gna;   // group name
  std::u16string nam;   // layer name
};

struct TjwvColor {
  uint32_t color = 0;   // opaque ARGB
  double width = 0.0;   // pen width, drawing units
  double ten_r = 0.0;   // point radius, drawing units
};

struct TjwvLtype {
  int32_t seg = 0;                  // pattern entries in use, 0..32 (0 solid); clamped on store
  double amp = 0.0;                 // zig-zag amplitude (0 plain dashes)
  std::array<double, 32> pa{};      // >0 dash, <0 gap, 0 dot
  double pit = 0.0;                 // period: sum of |pa[0..seg-1]|
};

// Table index of a pen number (1-9 -> 0-8, 101-356 -> 9-264) or -1.
int32_t Col_JwnoToIdx(int32_t jn);
// Table index of a line-type number (1-9, 11-19, 31-62 -> 0-49) or -1.
int32_t Typ_JwnoToIdx(int32_t jn);

class TgraAttribute {
 public:
  bool DispMode = false;
  bool PrintMode = false;
  int32_t Sikii0 = -1;
  int32_t Sikii1 = -1;
  int32_t Sikii2 = -1;
  int32_t BkColor = 0;
  uint32_t BackColor = 0xFFFFFFFF;
  uint32_t ForeColor = 0xFF000000;
  uint32_t GrayColor = 0xFF808080;
  bool DispHojo = false;
  bool DispKijun = false;
  bool All1ColorFlag = false;
  uint32_t All1Color = 0xFFFFFFFF;
  std::vector<TjwvLayer> jwvLay;
  int32_t jwvLayN = 0;
  std::vector<TjwvColor> jwvCol;
  int32_t jwvColN = 0;
  std::vector<TjwvLtype> jwvTyp;
  int32_t jwvTypN = 0;

  TgraAttribute();           // Create
  virtual ~TgraAttribute();  // Destroy

  void DataInit();
  void SetDefaultLayer();
  void SetDefaultColor();
  void SetDefaultWidth();
  void SetDefaultTenR();
  void SetDefaultLtype();

  // Switches and colours.
  void SetDisplayMode(bool m);
  bool GetDisplayMode() const;
  void SetPrintMode(bool m, int32_t sk0, int32_t sk1, int32_t sk2);
  bool GetPrintMode(int32_t& sk0, int32_t& sk1, int32_t& sk2) const;
  void SetBackColor(int32_t n);
  int32_t GetBackColorNo() const;
  uint32_t GetBackColor() const;
  uint32_t GetForeColor() const;
  void SetGrayColor(uint32_t n);
  uint32_t GetGrayColor() const;
  void SetDispHojo(int32_t n);
  int32_t GetDispHojo() const;
  void SetDispKijun(int32_t n);
  int32_t GetDispKijun() const;
  void SetAll1Color(bool f, uint32_t c);
  void SetAll1Color(bool f);
  bool GetAll1ColorState() const;
  uint32_t GetAll1Color() const;

  // Layers, by layer code.
  void SetAttrLayer(int32_t n, int32_t st, double sc, std::u16string_view glayname,
                    std::u16string_view layname);
  void SetAttrLayer(int32_t n, int32_t st, double sc);
  void SetAttrLayer(int32_t n, int32_t st);
  bool GetAttrLayer(int32_t n, int32_t& st, double& sc, std::u16string& glayname,
                    std::u16string& layname) const;
  int32_t GetAttrLayerState(int32_t n) const;
  double GetAttrLayerScale(int32_t n) const;
  std::u16string GetAttrLayerGName(int32_t n) const;
  std::u16string GetAttrLayerName(int32_t n) const;

  // Pens, by pen number (plain) or table index ("_"). The overloads are told
  // apart by type: a colour is uint32_t, widths are double.
  void SetAttrCol(int32_t jn, uint32_t col, double wid, double ten);
  void SetAttrCol(int32_t jn, uint32_t col, double wid);
  void SetAttrCol(int32_t jn, uint32_t col);
  void SetAttrCol(int32_t jn, double wid, double ten);
  void SetAttrCol(int32_t jn, double wid);
  void SetAttrCol_(int32_t n, uint32_t col, double wid, double ten);
  void SetAttrCol_(int32_t n, uint32_t col, double wid);
  void SetAttrCol_(int32_t n, uint32_t col);
  void SetAttrCol_(int32_t n, double wid, double ten);
  void SetAttrCol_(int32_t n, double wid);
  uint32_t GetAttrColcol(int32_t jn) const;
  uint32_t GetAttrColcol_(int32_t n) const;
  double GetAttrColwid(int32_t jn) const;
  double GetAttrColwid_(int32_t n) const;
  double GetAttrColten(int32_t jn) const;
  double GetAttrColten_(int32_t n) const;

  // Line types, by line-type number (plain) or table index ("_").
  void SetAttrTypseg(int32_t jn, int32_t sn);
  void SetAttrTypseg_(int32_t n, int32_t sn);
  void SetAttrTypamp(int32_t jn, double am);
  void SetAttrTypamp_(int32_t n, double am);
  void SetAttrTyppat(int32_t jn, std::span<const double> pat);
  void SetAttrTyppat_(int32_t n, std::span<const double> pat);
  void SetAttrTyppa1(int32_t jn, int32_t pn, double pa);
  void SetAttrTyppa1_(int32_t n, int32_t pn, double pa);
  void SetAttrTypPit(int32_t jn);
  void SetAttrTypPit_(int32_t n);
  int32_t GetAttrTypseg(int32_t jn) const;
  int32_t GetAttrTypseg_(int32_t n) const;
  double GetAttrTypamp(int32_t jn) const;
  double GetAttrTypamp_(int32_t n) const;
  int32_t GetAttrTyppat(int32_t jn, std::span<double> pat) const;
  int32_t GetAttrTyppat_(int32_t n, std::span<double> pat) const;
  double GetAttrTyppa1(int32_t jn, int32_t pn) const;
  double GetAttrTyppa1_(int32_t n, int32_t pn) const;
  double GetAttrTyppit(int32_t jn) const;
  double GetAttrTyppit_(int32_t n) const;
  void SetAttrTypScale(double scale);

 private:
  // Table entries by index; nullptr outside the table.
  TjwvLayer* LayerAt(int32_t n);
  const TjwvLayer* LayerAt(int32_t n) const;
  TjwvColor* PenAt(int32_t n);
  const TjwvColor* PenAt(int32_t n) const;
  TjwvLtype* TypAt(int32_t n);
  const TjwvLtype* TypAt(int32_t n) const;
  // Stored colour c of pen index i through the print-colour conversion.
  uint32_t PrintColor(uint32_t c, int32_t i) const;
};

}  // namespace zv
