// A fresh temporary program folder per test: the window takes its program
// path from here, so its settings file, image folders and "Jw_win.jwf" live
// in a folder of the test's own. UserFolders points the user's settings and
// cache folders into a temporary folder too, so that nothing of the real
// user's shows through.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace zv::test {

class TempFolder {
 public:
  QString Path() const { return dir_.path() + QLatin1Char('/'); }
  QString File(const QString& name) const { return Path() + name; }
  void Write(const QString& name, const QByteArray& bytes) const {
    QDir().mkpath(QFileInfo(File(name)).path());
    QFile f(File(name));
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
  }
  QByteArray Read(const QString& name) const {
    QFile f(File(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  bool Exists(const QString& name) const { return QFileInfo::exists(File(name)); }

 private:
  QTemporaryDir dir_;
};

class ProgramFolder : public TempFolder {
 public:
  QString Exe() const { return File(QStringLiteral("zemlovar")); }
};

// config/... and cache/... stand for ~/.config/... and ~/.cache/...
class UserFolders : public TempFolder {
 public:
  UserFolders() {
    qputenv("XDG_CONFIG_HOME", File(QStringLiteral("config")).toUtf8());
    qputenv("XDG_CACHE_HOME", File(QStringLiteral("cache")).toUtf8());
  }
  void Clear() const {
    QDir(File(QStringLiteral("config"))).removeRecursively();
    QDir(File(QStringLiteral("cache"))).removeRecursively();
  }
};

}  // namespace zv::test
