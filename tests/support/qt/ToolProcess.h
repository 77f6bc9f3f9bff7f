// A process for running a tool from a test: it starts with descriptors 0 to
// 2 alone (Descriptors.h).
#pragma once

#include "support/Descriptors.h"

#include <QProcess>

namespace zv::test {

class ToolProcess : public QProcess {
 public:
  ToolProcess() { setChildProcessModifier(CloseAboveStdioAtExec); }
};

}  // namespace zv::test
