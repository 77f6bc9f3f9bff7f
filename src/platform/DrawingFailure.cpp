/*
 * Holds one process-wide failure handler, which DrawingFailed calls when set, and tells memory
 * exhaustion apart by rethrowing the stored exception.
 */
#include "platform/DrawingFailure.h"

#include <new>

namespace zv {
namespace {

void (*drawingFailure)(std::exception_ptr) = nullptr;

}  // namespace

void SetDrawingFailureHandler(void (*handler)(std::exception_ptr)) { drawingFailure = handler; }

void DrawingFailed(const std::exception_ptr& failure) noexcept {
  if (drawingFailure) drawingFailure(failure);
}

bool IsOutOfMemory(const std::exception_ptr& failure) {
  if (!failure) return false;
  try {
    // An exception_ptr shows its type only when rethrown; any exception other than bad_alloc
    // counts as false.
    std::rethrow_exception(failure);
  } catch (const std::bad_alloc&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace zv
