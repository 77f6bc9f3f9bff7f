// The command line of a tool, read the same way by every tool: options that
// take a value ("--size 10x10" or "--size=10x10"), "--help" or "-h", and the
// operands. An option that takes a value takes the next argument whatever it
// starts with, so "--color1 -h" names the colour "-h"; "--" ends the
// options, so that a file named "-h" or "--x.jww" can follow it; any other
// word starting with "-" before it is an option, and one the tool does not
// know is called unknown wherever it stands.
#pragma once

#include <charconv>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace zv::tools {

struct TCommandLine {
  bool help = false;  // "--help" or "-h" standing as an option
  std::vector<std::pair<std::string, std::string>> options;  // name, value; in the order given
  std::vector<std::string> operands;
};

// Reads argv[1..argc) with the option names the tool takes (each with a
// value). What is wrong otherwise, in a few words naming the argument: an
// unknown option, a missing or empty value, a value given to --help. Help
// asked for wins over anything wrong beside it.
std::optional<std::string> ParseCommandLine(int argc, char** argv,
                                            std::span<const std::string_view> valued,
                                            TCommandLine& out);

// What is wrong with the operands when there are fewer than least or more
// than most: tooFew, or the first operand too many named.
std::optional<std::string> OperandCount(const TCommandLine& line, size_t least, size_t most,
                                        const char* tooFew);

inline const std::string kOutOfRange = "out of range";

// The whole number s into v; why it is none otherwise: "not a number", or
// kOutOfRange for one that T cannot hold.
template <class T>
std::optional<std::string> WholeNumber(std::string_view s, T& v) {
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec == std::errc::invalid_argument || r.ptr != s.data() + s.size()) return "not a number";
  if (r.ec == std::errc::result_out_of_range) return kOutOfRange;
  return std::nullopt;
}

}  // namespace zv::tools
