// What the writers of the JWW header, the object stream and the carried
// files share: the failure they raise inside (caught by the public routine,
// which answers false) and the strict counted string.
#pragma once

#include "jww/JwwUnit.h"

#include <cstdint>
#include <new>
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

// Runs write; false, with the reason in status, when it raised a
// TWriteError or ran out of memory.
template <class F>
bool Guarded(TJwwSaveStatus& status, F write) {
  try {
    write();
    return true;
  } catch (const TWriteError& e) {
    status.message = e.what();
  } catch (const std::bad_alloc&) {
    status.message = "Out of memory";
  }
  return false;
}

// A counted string; throws TWriteError when Shift-JIS cannot hold the text
// or it is longer than 65535 bytes in it.
void PutText(std::vector<uint8_t>& out, std::u16string_view s);

}  // namespace zv::jwwwrite
