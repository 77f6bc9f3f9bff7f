// How every tool starts and ends. RunTool sets the process up (writes past
// the file-size limit fail, signals remove the temporary files, an unusable
// TMPDIR gives way to /tmp), runs the tool's body and ends it the same way
// for all: a failed allocation on any thread is said on one line, "out of
// memory while" what the tool was doing, with that step's exit status and
// nothing left behind; output that could not be written to stdout is said
// and ends the tool with status 1.
#pragma once

#include <string>

namespace zv::tools {

// The tool's body: its exit status.
using ToolBody = int (*)(int argc, char** argv);

// Runs body as the tool named name ("zv-render"); the exit status.
int RunTool(const char* name, int argc, char** argv, ToolBody body);

// What the tool does from now on ("reading a.jww"), and the exit status it
// ends with when that fails for want of memory.
void Doing(std::string what, int status);

// Says "NAME: out of memory while WHAT" and answers the status of that step.
int OutOfMemory();

// The tool's name, as RunTool was given it.
const char* ToolName();

}  // namespace zv::tools
