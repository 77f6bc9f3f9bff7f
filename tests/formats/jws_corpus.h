// The real JWS parts of the fixtures folder.
#pragma once

#include "platform/Files.h"
#include "platform/TextCase.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace zv::test {

inline std::filesystem::path JwsFixture(const std::string& name) {
  return std::filesystem::path(ZV_FIXTURES_DIR) / "jws" / name;
}

// Every file of fixtures/jws whose extension is ".jws" in any letter case;
// none when the real parts are not there (tests then skip with NoJwsFixtures).
inline std::vector<std::filesystem::path> JwsFixtures() {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(JwsFixture(""), ec))
    if (e.is_regular_file() && SameTextAscii(FromUtf8(e.path().extension().string()), u".jws"))
      out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

// The line a test that needs the real parts skips with.
inline std::string NoJwsFixtures() {
  return "no real JWS parts in " + JwsFixture("").string() +
         " (ZV_FIXTURES_DIR=/path ./test.sh)";
}

inline std::u16string U16(const std::filesystem::path& p) { return FromUtf8(p.string()); }

}  // namespace zv::test
