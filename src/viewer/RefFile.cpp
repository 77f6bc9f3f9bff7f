#include "viewer/RefFile.h"

#include "kernel/Func_.h"
#include "kernel/UnitVal.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "viewer/Places.h"
#include "viewer/Unit1.h"

#include <vector>

namespace zv {

namespace {

// "Jw_win.jwf" and the reference file are lists of short lines; a file above
// this size is none of them and is not read.
constexpr uint64_t kMaxListFile = 64 << 20;

std::u16string Decode(std::string_view line) {
  return ByteStr({reinterpret_cast<const uint8_t*>(line.data()), line.size()});
}

std::string_view AsText(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

std::optional<std::u16string> JwfRefFileName(std::span<const uint8_t> jwf) {
  for (const std::string_view line : SplitLines(AsText(jwf))) {
    const std::u16string upper = StrUpper(Decode(line));
    const std::u16string_view s = TrimBlanks(upper);
    if (s.starts_with(u"END")) break;
    if (s.starts_with(u"REF_FILE =")) return std::u16string(TrimBlanks(s.substr(10)));
    if (s.starts_with(u"REF_FILE=")) return std::u16string(TrimBlanks(s.substr(9)));
  }
  return std::nullopt;
}

void RefListAppend(std::span<const uint8_t> refFile) {
  for (const std::string_view line : SplitLines(AsText(refFile))) {
    const std::u16string s = Decode(line);
    const size_t tab = s.find(u'\t');
    if (tab == std::u16string::npos) continue;
    std::u16string key = s.substr(0, tab);
    if (key.empty() || KTrim(key) != key || !key.starts_with(u"%%")) continue;
    RefList.push_back({std::move(key), Q3Trim(std::u16string_view(s).substr(tab + 1))});
    ++RefListN;
  }
}

// "Jw_win.jwf" lies in the program folder, or in the user's settings folder.
void TForm1::GetRefFileName() {
  for (const std::u16string& folder : {AppFolder, UserConfigFolder()}) {
    const std::u16string path = FindFileAnyCase(folder + u"Jw_win.jwf");
    if (path.empty()) continue;
    std::vector<uint8_t> bytes;
    if (ReadFileBytes(path, bytes, kMaxListFile))
      if (auto name = JwfRefFileName(bytes)) ref_file = std::move(*name);
    return;
  }
}

// A reference file named without a folder is taken from the folder of the
// drawing being loaded, or from the program folder before the first load.
void TForm1::RefFileOpen() {
  if (ref_file.empty()) return;
  // "Jw_win.jwf" is written on Windows: "\" separates folders there.
  std::u16string folder = ExtractFilePath(ref_file);
  const std::u16string name = ExtractFileName(ref_file);
  if (folder.empty()) folder = CurFileName.empty() ? AppFolder : ExtractFilePath(CurFileName);
  RefList.clear();
  RefListN = 0;
  const std::u16string path = FindFileAnyCase(folder + name);
  std::vector<uint8_t> bytes;
  if (!path.empty() && ReadFileBytes(path, bytes, kMaxListFile)) RefListAppend(bytes);
}

}  // namespace zv
