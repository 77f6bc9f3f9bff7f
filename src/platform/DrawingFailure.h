// A failure found while drawing (memory running out in the renderer or in
// Qt, a layer image that could not be made). A tool ends at once where it
// is found, with no further Qt call: it sets the handler, which says why
// and exits. The window, which goes on after a failed draw, sets none.
#pragma once

#include <exception>

namespace zv {

void SetDrawingFailureHandler(void (*handler)(std::exception_ptr));
// Calls the handler; returns when there is none.
void DrawingFailed(const std::exception_ptr& failure) noexcept;
// Whether failure is memory running out (a std::bad_alloc).
bool IsOutOfMemory(const std::exception_ptr& failure);

}  // namespace zv
