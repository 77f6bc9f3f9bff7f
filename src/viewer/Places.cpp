#include "viewer/Places.h"

#include "platform/Files.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace zv {

namespace {

std::u16string AppSubfolder(QStandardPaths::StandardLocation where) {
  return (QStandardPaths::writableLocation(where) + QStringLiteral("/zemlovar/")).toStdU16String();
}

}  // namespace

std::u16string UserConfigFolder() { return AppSubfolder(QStandardPaths::GenericConfigLocation); }

std::u16string UserCacheFolder() { return AppSubfolder(QStandardPaths::GenericCacheLocation); }

bool FolderWritable(const std::u16string& folder) {
  const QFileInfo info(QString::fromStdU16String(folder));
  return info.isDir() && info.isWritable();
}

bool MakeFolder(const std::u16string& folder) {
  return QDir().mkpath(QString::fromStdU16String(folder));
}

std::u16string FindFileAnyCase(std::u16string_view path) {
  if (FileExists(path)) return std::u16string(path);
  std::u16string found = ResolvePathCI(path);
  return FileExists(found) ? found : std::u16string();
}

}  // namespace zv
