/*
 * Splits a tool's arguments into help, valued options and operands, then checks how many operands
 * there are. ParseCommandLine walks the arguments once and keeps only the first problem, yet goes
 * on collecting, so a help option found later still wins; OperandCount is run on its result
 * afterwards.
 */
#include "common/ToolArgs.h"

#include <algorithm>

namespace zv::tools {

namespace {

bool IsHelp(std::string_view a) { return a == "--help" || a == "-h"; }

// "-" alone names a file, as it does to other tools.
bool IsOption(std::string_view a) { return a.size() > 1 && a.front() == '-'; }

}  // namespace

std::optional<std::string> ParseCommandLine(int argc, char** argv,
                                            std::span<const std::string_view> valued,
                                            TCommandLine& out) {
  // Clearing first means a reused TCommandLine keeps nothing from an earlier parse.
  out = {};
  std::optional<std::string> wrong;  // the first thing wrong
  const auto note = [&](std::string why) {
    if (!wrong) wrong = std::move(why);
  };
  char** const end = argv + argc;
  for (char** at = argv + 1; at != end; ++at) {
    const std::string_view a = *at;
    if (a == "--") {
      out.operands.insert(out.operands.end(), at + 1, end);
      break;
    }
    if (!IsOption(a)) {
      out.operands.emplace_back(a);
      continue;
    }
    const size_t eq = a.find('=');
    const std::string name(a.substr(0, eq));
    // Only the part before '=' is compared, so "--help=x" counts as help given a value, not as an
    // unknown option.
    if (IsHelp(name)) {
      if (eq == std::string_view::npos)
        out.help = true;
      else
        note(name + " takes no value");
      continue;
    }
    if (std::find(valued.begin(), valued.end(), name) == valued.end()) {
      note("unknown option " + name);
      continue;
    }
    if (eq == std::string_view::npos && at + 1 == end) {
      note(name + " needs a value");
      continue;
    }
    // The pre-increment consumes the next argument, so the loop never reads that value again as an
    // operand or option.
    const std::string_view value = eq != std::string_view::npos ? a.substr(eq + 1) : *++at;
    if (value.empty())
      note(name + ": empty value");
    else
      out.options.emplace_back(name, value);
  }
  if (out.help) return std::nullopt;  // help wins over anything wrong beside it
  return wrong;
}

std::optional<std::string> OperandCount(const TCommandLine& line, size_t least, size_t most,
                                        const char* tooFew) {
  if (line.operands.size() < least) return tooFew;
  // Index most is the first operand too many: with most 1 and operands {a, b}, b is named.
  if (line.operands.size() > most) return "unexpected argument " + line.operands[most];
  return std::nullopt;
}

}  // namespace zv::tools
