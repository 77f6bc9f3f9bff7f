// The command line of a tool, read the same way by every tool: options that
// take a value ("--size 10x10" or "--size=10x10"), "--help" or "-h", and the
// operands. "--" ends the options, so that a file named "-h" or "--x.jww"
// can follow it; any other word starting with "-" before it is an option,
// and one the tool does not know is called unknown wherever it stands.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zv::tools {

struct TCommandLine {
  bool help = false;  // "--help" or "-h" before any "--"
  std::vector<std::pair<std::string, std::string>> options;  // name, value; in the order given
  std::vector<std::string> operands;
};

// Reads argv[1..argc) with the option names the tool takes (each with a
// value). What is wrong otherwise, in a few words naming the argument.
std::optional<std::string> ParseCommandLine(int argc, char** argv,
                                            std::span<const std::string_view> valued,
                                            TCommandLine& out);

// What is wrong with the operands when there are fewer than least or more
// than most: tooFew, or the first operand too many named.
std::optional<std::string> OperandCount(const TCommandLine& line, size_t least, size_t most,
                                        const char* tooFew);

}  // namespace zv::tools
