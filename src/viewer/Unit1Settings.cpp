// The settings file: window bounds, the folder key, colour indexes and
// opacities, read at start-up and written back at once, written at close.
// A file that exists but cannot be read is left as it is, said once per run.
#include "kernel/UnitVal.h"
#include "platform/IniFile.h"
#include "platform/SafeFile.h"
#include "viewer/LocaleText.h"
#include "viewer/Unit1.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtDebug>

#include <algorithm>
#include <utility>

namespace zv {

namespace {

double ReadFloat(const MemIniFile& ini, std::u16string_view section, std::u16string_view ident,
                 double def) {
  const std::u16string text = ini.ReadString(section, ident, u"");
  if (text.empty()) return def;
  return LocaleTextToFloat(QString::fromStdU16String(text)).value_or(def);
}

void WriteFloat(MemIniFile& ini, std::u16string_view section, std::u16string_view ident,
                double v) {
  ini.WriteString(section, ident, FloatToLocaleText(v).toStdU16String());
}

// A colour index outside the list counts as no selection.
int ColorIndex(int32_t i) { return i >= -1 && i <= kNullColorIndex ? i : -1; }

void SayUnreadable(const std::u16string& fileName, const std::string& why) {
  qWarning().noquote() << QStringLiteral("zemlovar: cannot read the settings file %1: %2; the "
                                         "defaults are used and the file is left unchanged")
                              .arg(QString::fromStdU16String(fileName), QString::fromLocal8Bit(why));
}

// Writes the file back; one that exists but could not be read is left as it
// is, which is said once per run.
void Update(const MemIniFile& ini, bool& unreadableSaid) {
  if (const auto& why = ini.ReadError()) {
    if (!std::exchange(unreadableSaid, true)) SayUnreadable(ini.FileName(), *why);
    return;
  }
  if (!ini.UpdateFile())
    qWarning().noquote() << QStringLiteral("zemlovar: cannot write the settings file %1: %2")
                                .arg(QString::fromStdU16String(ini.FileName()),
                                     QString::fromLocal8Bit(WriteFailure()));
}

}  // namespace

void TForm1::OpenIniFile() {
  const MemIniFile ini(IniFile);
  ApplyIniValues(ini);
  Update(ini, iniUnreadableSaid_);
}

void TForm1::ApplyIniValues(const MemIniFile& ini) {
  move(ini.ReadInteger(u"Form", u"F1_X", 0), pos().y());
  move(pos().x(), ini.ReadInteger(u"Form", u"F1_Y", 0));
  resize(ini.ReadInteger(u"Form", u"F1_W", 320), height());
  resize(width(), ini.ReadInteger(u"Form", u"F1_H", 240));
  PlaceControls();
  // A window saved on a screen that is gone comes back on the main one.
  const QRect bounds(pos(), size());
  const auto screens = QGuiApplication::screens();
  if (!screens.empty() && std::none_of(screens.begin(), screens.end(), [&](QScreen* s) {
        return s->availableGeometry().intersects(bounds);
      }))
    move(QGuiApplication::primaryScreen()->availableGeometry().topLeft());

  ZFolder = ini.ReadString(u"File", u"ZFold", AppFolder);
  ColorComboBox1->setCurrentIndex(ColorIndex(ini.ReadInteger(u"Disp", u"Col1", -1)));
  ColorComboBox2->setCurrentIndex(ColorIndex(ini.ReadInteger(u"Disp", u"Col2", -1)));
  SmallScrollBar1->SetValue(ReadFloat(ini, u"Disp", u"Opa1", 0.5));
  SmallScrollBar2->SetValue(ReadFloat(ini, u"Disp", u"Opa2", 0.5));
}

void TForm1::SaveIniFile() {
  MemIniFile ini(IniFile);
  ini.WriteInteger(u"Form", u"F1_X", pos().x());
  ini.WriteInteger(u"Form", u"F1_Y", pos().y());
  ini.WriteInteger(u"Form", u"F1_W", width());
  ini.WriteInteger(u"Form", u"F1_H", height());
  ini.WriteString(u"File", u"ZFold", ZFolder);
  ini.WriteInteger(u"Disp", u"Col1", ColorComboBox1->currentIndex());
  ini.WriteInteger(u"Disp", u"Col2", ColorComboBox2->currentIndex());
  WriteFloat(ini, u"Disp", u"Opa1", SmallScrollBar1->Value());
  WriteFloat(ini, u"Disp", u"Opa2", SmallScrollBar2->Value());
  Update(ini, iniUnreadableSaid_);
}

}  // namespace zv
