// Whether the program is built with AddressSanitizer, whose allocator keeps
// a heap of its own that the C library does not count, and which cannot
// run under an address-space limit (it maps its shadow memory at start).
#pragma once

namespace zv {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

}  // namespace zv
