// What the writers of the JWW header, the object stream and the carried
// files share: the failure they raise inside (caught by the public routine,
// which answers false) and the strict counted string.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace zv::jwwwrite {

class TWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kTextNotSjis = "Text not representable in Shift-JIS";
inline constexpr const char* kTextTooLong = "Text longer than 65535 bytes";

// A counted string; throws TWriteError when Shift-JIS cannot hold the text
// or it is longer than 65535 bytes in it.
void PutText(std::vector<uint8_t>& out, std::u16string_view s);

}  // namespace zv::jwwwrite
