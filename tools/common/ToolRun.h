// How every tool starts and ends. RunTool sets the process up (writes past
// the file-size limit fail, signals remove the temporary files, an unusable
// TMPDIR gives way to /tmp, the open-file limit is raised to the hard one,
// and under an address-space limit the threads take no more address space
// than they use), runs the tool's body and ends it the same way for all: a
// failed allocation on any thread is said on one line, "out of memory
// while" what the tool was doing, with that step's exit status and nothing
// left behind; so is a failure found while drawing, at once, where it is
// found; output that could not be written to stdout is said and ends the
// tool with status 1, as does output that could not be written to stderr.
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

// Says "NAME: WHY" and ends the tool at once with the status of what it is
// doing, its temporary files removed: no destructor runs, no further call
// into Qt is made.
[[noreturn]] void EndNow(const std::string& why);
// The same for running out of memory ("out of memory while WHAT").
[[noreturn]] void EndOutOfMemory();
// Ends the tool with status, its output finished as at a normal end, its
// temporary files removed, but no destructor run.
[[noreturn]] void ExitNow(int status);

// How many descriptors more can be opened under the open-file limit.
long FreeDescriptors();
// Whether count descriptors more can be opened; says why not ("NAME: the
// open-file limit ...") when they cannot. A tool asks before it starts its
// work, for what it holds open at once at most (measured), so that it
// never stops half-way for want of a descriptor.
bool HasDescriptors(int count);

// The tool's name, as RunTool was given it.
const char* ToolName();

}  // namespace zv::tools
