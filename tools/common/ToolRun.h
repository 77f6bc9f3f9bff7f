// How every tool starts and ends. RunTool sets the process up (an unusable
// TMPDIR gives way to /tmp, the open-file limit is raised to the hard one,
// threads fit an address-space limit, the temporary files go however the
// tool ends: platform/TempCleanup.h), runs the tool's body and ends it the
// same way for all. A failure that ends the tool is said on one line, with
// the exit status of what the tool was doing: memory running out on any
// thread ("out of memory while" what it was doing), a failure found while
// drawing, at once where it is found. Output that could not be written to
// stdout is said and ends the tool with status 1; so does output that could
// not be written to stderr. Once the tool's result is settled (its output
// file in place), nothing changes its exit status any more.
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

// The tool's result is settled: from here on a failure that would end it
// ends it quietly with status.
void Settle(int status);

// Says "NAME: WHY" and ends the tool at once with the status of what it is
// doing, its temporary files removed: no destructor runs, no further call
// into Qt is made. Of threads that fail at once one only says why.
[[noreturn]] void EndNow(const std::string& why);
// The same for running out of memory ("out of memory while WHAT").
[[noreturn]] void EndOutOfMemory();
// Ends the tool with status, its output finished as at a normal end, its
// temporary files removed, but no destructor run.
[[noreturn]] void ExitNow(int status);

// How many descriptors more, up to upTo, can be opened now: found by
// opening them and closing them again. Asked before the tool starts any
// thread, so that nothing else is short of one meanwhile.
int FreeDescriptors(int upTo);
// Whether count descriptors more can be opened; says why not ("NAME: the
// open-file limit ...") when they cannot. A tool asks before it starts its
// work, for what it holds open at once at most (measured), so that it
// never stops half-way for want of a descriptor.
bool HasDescriptors(int count);

// The tool's name, as RunTool was given it.
const char* ToolName();

}  // namespace zv::tools
