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
  out = {};
  const auto end = std::find(argv + 1, argv + argc, std::string_view("--"));
  // --help wins over anything wrong beside it.
  out.help = std::any_of(argv + 1, end, [](const char* a) { return IsHelp(a); });
  if (out.help) return std::nullopt;
  for (char** at = argv + 1; at != end; ++at) {
    const std::string_view a = *at;
    if (!IsOption(a)) {
      out.operands.emplace_back(a);
      continue;
    }
    const size_t eq = a.find('=');
    const std::string_view name = a.substr(0, eq);
    if (std::find(valued.begin(), valued.end(), name) == valued.end())
      return "unknown option " + std::string(name);
    if (eq != std::string_view::npos)
      out.options.emplace_back(name, a.substr(eq + 1));
    else if (at + 1 != end)
      out.options.emplace_back(name, *++at);
    else
      return std::string(name) + " needs a value";
  }
  if (end != argv + argc) out.operands.insert(out.operands.end(), end + 1, argv + argc);
  return std::nullopt;
}

std::optional<std::string> OperandCount(const TCommandLine& line, size_t least, size_t most,
                                        const char* tooFew) {
  if (line.operands.size() < least) return tooFew;
  if (line.operands.size() > most) return "unexpected argument " + line.operands[most];
  return std::nullopt;
}

}  // namespace zv::tools
