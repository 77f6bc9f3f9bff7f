// The tools and the window touch the files they are named and no others,
// never lose a user's file, and report what they could not do. Each row
// runs one tool in a fresh folder (under a file-size limit, or as an
// ordinary user, where the row says so: as root the tool runs as nobody),
// with its arguments as raw bytes, and compares the exit status, what the
// tool said and every entry of the folder afterwards: contents, mode,
// links, pipes, an owner other than the test's. The temporary folder the
// tool is given must be empty afterwards. A row that needs a signal (or a
// look at the tool) at one moment holds the tool there through the tests'
// shim and sends it then; none waits a while and hopes. A window row runs
// the program from a copy in that folder (its settings file beside it) and
// closes it with SIGTERM once it has started. Each row has a home folder of
// its own (HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME), whose entries are
// compared too.
// First: the builder has a member named emit, which Qt's headers define away.
#include "support/JwsBuilder.h"
#include "shim/Hold.h"
#include "support/Descriptors.h"
#include "support/JwwPlan.h"
#include "support/PngBytes.h"
#include "support/TempDir.h"

#include <QBuffer>
#include <QLibraryInfo>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr rlim_t kSizeLimit = 512;  // bytes; every output of the rows is larger
constexpr rlim_t kBelowImage = 100 << 10;  // below the carried image, above the pictures
constexpr rlim_t kBelowSettings = 100;      // above the settings in the row, below the window's
constexpr uid_t kNobody = 65534;

// The environment that preloads the test's system shim (tests/shim) into a
// tool built without sanitizers, with the shim's own settings.
std::vector<std::string> Shim(std::initializer_list<std::string> settings) {
  std::vector<std::string> env = {std::string("LD_PRELOAD=") + ZV_SYS_SHIM};
  env.insert(env.end(), settings);
  return env;
}

// A library preloaded into a tool built with AddressSanitizer comes before
// the sanitizer's own, which it then lets be.
void PreloadBesideSanitizer(std::vector<std::string>& env) {
  if (std::ranges::none_of(env, [](const std::string& e) { return e.starts_with("LD_PRELOAD="); })) return;
  const auto asan = std::ranges::find_if(env, [](const std::string& e) { return e.starts_with("ASAN_OPTIONS="); });
  if (asan == env.end())
    env.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
  else
    *asan += ":verify_asan_link_order=0";
}

// Two names in Shift-JIS bytes, no UTF-8, differing in their first byte.
const std::string kSjis1 = "\x90}\x96\xca.jww";
const std::string kSjis2 = "\x8c}\x96\xca.jww";
// "\x83e.jww" as a program that replaces bad bytes with U+FFFD would name it.
const std::string kNamesake = "\xEF\xBF\xBD" "e.jww";
const std::string kLongName = std::string(246, 'n') + ".jww";  // 250 bytes

// A folder's entries: name (relative, as bytes; "~/" for the home folder)
// -> "TAG MODE" for a file, where TAG names its contents ("png" any PNG
// picture, "jww" any JWW drawing, "settings" any settings the window
// wrote, "sjissettings" those keeping a folder named in Shift-JIS bytes,
// "qt" Qt's own settings, each when not tagged otherwise; the sparse files
// of kSparse by their tags),
// followed by " nobody" for a file of nobody:nogroup; "-> TARGET" for a
// symbolic link; "fifo" for a named pipe; "dir MODE" for a folder of
// another mode than 0755 ("." the row's folder, when not 0777).
using Folder = std::map<std::string, std::string>;

struct ToolCase {
  const char* what;
  std::vector<std::string> args;  // the tool ("zemlovar": the window), then its arguments
  Folder before;
  Folder after;
  int exit = 0;
  std::string said = {};  // each line the tool said on stderr holds this; "" when silent
  std::string printed = {};
  std::optional<rlim_t> limit = {};  // run under this file-size limit
  bool unprivileged = false;         // run as an ordinary user
  int times = 1;                     // lines said
  bool asRoot = false;               // skipped when the test is not run as root
  std::optional<int> signal = {};    // sent where the tool is held (holdAt)
  std::optional<int> ignored = {};   // a signal the tool is started with ignored
  std::vector<std::string> env = {};  // added to the tool's environment
  bool runtimeDir = true;            // XDG_RUNTIME_DIR set
  bool quiet = false;                // nothing at all on stderr
  // The tool's resident memory stays below this: its peak, read while it
  // is held as it exits.
  std::optional<long> peakMiB = {};
  std::string stdoutTo = {};         // a file standard output goes to
  bool noTmpdir = false;             // TMPDIR names no folder; /tmp is the row's own (root only)
  bool plain = false;                // the tools built without sanitizers
  std::optional<rlim_t> memory = {};  // run under this address-space limit (bytes)
  std::optional<long> groupMiB = {};  // run in a child memory group of this size
  std::optional<rlim_t> files = {};   // run under this open-file limit
  // Run under this process limit (threads count too) as a user of the test
  // run's own, whom no other process counts against (root only).
  std::optional<rlim_t> processes = {};
  int closedPipe = 0;  // 1 or 2: that output is a pipe whose reader has gone
  std::optional<int> thenSignal = {};  // sent right after the signal
  bool noProc = false;  // /proc is an empty folder, as in a bare container (root only)
  // Where the tests' shim holds the tool ("CALL:WHICH", shim/Hold.h), for
  // the signal or a look at its memory. Once the signal is sent there the
  // tool goes on only where it ignores the signal, where it was held making
  // a path (with the signals held back, so that the signal is taken once
  // the path is made), or where it is the window, which closes from its
  // event loop. A window row without one is held once the window has made
  // its image folders (its signal handlers are in place by then) and closed
  // there with SIGTERM.
  std::string holdAt = {};
  std::function<void()> signalOnce = {};  // instead: the signal is sent once this returns
};

bool IsWindow(const ToolCase& c) { return c.args[0] == "zemlovar"; }

const std::vector<ToolCase>& Cases() {
  static const std::vector<ToolCase> cases = {
      {"a Shift-JIS name is written as its bytes, beside one differing in a byte",
       {"zv-save", "a.jww", kSjis1},
       {{"a.jww", "A 0644"}, {kSjis2, "old 0644"}},
       {{"a.jww", "A 0644"}, {kSjis1, "RA 0644"}, {kSjis2, "old 0644"}}},
      {"an input named in bytes that are no UTF-8 is read as named",
       {"zv-save", "\x83" "e.jww", "out.jww"},
       {{"\x83" "e.jww", "B 0644"}, {kNamesake, "A 0644"}},
       {{"\x83" "e.jww", "B 0644"}, {kNamesake, "A 0644"}, {"out.jww", "RB 0644"}}},
      {"an input missing under its bytes is not read under a namesake",
       {"zv-save", "\x83" "e.jww", "out.jww"},
       {{kNamesake, "A 0644"}},
       {{kNamesake, "A 0644"}},
       2, "cannot read"},
      {"a target the user may not write stays",
       {"zv-save", "a.jww", "t.jww"},
       {{"a.jww", "A 0644"}, {"t.jww", "old 0444"}},
       {{"a.jww", "A 0644"}, {"t.jww", "old 0444"}},
       1, "cannot write t.jww: Cannot create file (Permission denied)", {}, false, true},
      {"a 250-byte name is written",
       {"zv-save", "a.jww", kLongName},
       {{"a.jww", "A 0644"}},
       {{"a.jww", "A 0644"}, {kLongName, "RA 0644"}}},
      {"a symbolic link stays a link to the file replaced in its folder",
       {"zv-save", "a.jww", "link.jww"},
       {{"a.jww", "A 0644"}, {"link.jww", "-> real/t.jww"}, {"real/t.jww", "old 0640"}},
       {{"a.jww", "A 0644"}, {"link.jww", "-> real/t.jww"}, {"real/t.jww", "RA 0640"}}},
      {"zv-save past the file-size limit",
       {"zv-save", "a.jww", "t.jww"},
       {{"a.jww", "A 0644"}, {"t.jww", "old 0644"}},
       {{"a.jww", "A 0644"}, {"t.jww", "old 0644"}},
       1, "cannot write t.jww: File I/O Error (File too large)", {}, kSizeLimit},
      {"zv-render past the file-size limit",
       {"zv-render", "a.jww", "t.png"},
       {{"a.jww", "A 0644"}, {"t.png", "oldpng 0644"}},
       {{"a.jww", "A 0644"}, {"t.png", "oldpng 0644"}},
       1, "cannot write t.png: File too large", {}, kSizeLimit},
      {"zv-gen past the file-size limit",
       {"zv-gen", "plan", "200", "t.jww"},
       {{"t.jww", "old 0644"}},
       {{"t.jww", "old 0644"}},
       1, "cannot write t.jww: File too large", {}, kSizeLimit},
      {"zv-info takes a JWS part of an unknown version for a JWS part",
       {"zv-info", "v.jws"},
       {{"v.jws", "V229 0644"}},
       {{"v.jws", "V229 0644"}},
       1, "", R"("format": "JWS", "version": 229, "ok": false, "message": "JWS-Version Error")"},
      {"zv-render takes it for a JWS part",
       {"zv-render", "v.jws", "t.png"},
       {{"v.jws", "V229 0644"}},
       {{"v.jws", "V229 0644"}},
       1, "v.jws cannot be read (JWS-Version Error)"},
      {"zv-save takes it for a JWS part",
       {"zv-save", "v.jws", "t.jws"},
       {{"v.jws", "V229 0644"}},
       {{"v.jws", "V229 0644"}},
       2, "cannot read v.jws: JWS-Version Error"},
  };
  return cases;
}

// A program folder closed to writing sends the settings to the user's
// folder; here that folder is closed to new files too, its settings file
// (as given) writable.
Folder ClosedConfig(const std::string& ini) {
  return {{".", "dir 0555"}, {"~/.config/zemlovar", "dir 0555"},
          {"~/.config/zemlovar/zemlovar.ini", ini}};
}

// A user's files are never lost: what zv-render writes over, the window's
// settings file (also where it cannot be replaced by a rename: written in
// place), a picture drawn without what could not be unpacked or was refused
// for its name, owners, files too big to hold, a tool ended by a signal.
const std::vector<ToolCase>& UserFileCases() {
  static const std::vector<ToolCase> cases = {
      {.what = "zv-render with OUT forgotten leaves the second drawing",
       .args = {"zv-render", "a.jww", "b.jww"},
       .before = {{"a.jww", "A 0644"}, {"b.jww", "B 0644"}},
       .after = {{"a.jww", "A 0644"}, {"b.jww", "B 0644"}},
       .exit = 2, .said = "b.jww exists and is not a PNG picture"},
      {.what = "zv-render over its own input",
       .args = {"zv-render", "a.jww", "a.jww"},
       .before = {{"a.jww", "A 0644"}},
       .after = {{"a.jww", "A 0644"}},
       .exit = 2, .said = "a.jww exists and is not a PNG picture"},
      {.what = "zv-render over a text file",
       .args = {"zv-render", "a.jww", "notes.txt"},
       .before = {{"a.jww", "A 0644"}, {"notes.txt", "text 0644"}},
       .after = {{"a.jww", "A 0644"}, {"notes.txt", "text 0644"}},
       .exit = 2, .said = "notes.txt exists and is not a PNG picture"},
      {.what = "zv-render over an old picture replaces it",
       .args = {"zv-render", "a.jww", "t.png"},
       .before = {{"a.jww", "A 0644"}, {"t.png", "oldpng 0644"}},
       .after = {{"a.jww", "A 0644"}, {"t.png", "png 0644"}}},
      {.what = "zv-render says a picture without its carried image is incomplete",
       .args = {"zv-render", "c.jww", "t.png", "--size", "200x100"},
       .before = {{"c.jww", "C 0644"}},
       .after = {{"c.jww", "C 0644"}, {"t.png", "png 0644"}},
       .exit = 3,
       .said = "1 carried file of c.jww could not be written or unpacked "
               "(first: big.png: File too large)",
       .limit = kBelowImage},
      {.what = "zv-render says a picture of a drawing that stopped early is incomplete",
       .args = {"zv-render", "cut.jww", "t.png", "--size", "200x100"},
       .before = {{"cut.jww", "cut 0644"}},
       .after = {{"cut.jww", "cut 0644"}, {"t.png", "png 0644"}},
       .exit = 3, .said = "cut.jww is damaged"},
      {.what = "the window neither waits on nor replaces a settings file that is a pipe",
       .args = {"zemlovar"},
       .before = {{"zemlovar.ini", "fifo"}},
       .after = {{"zemlovar.ini", "fifo"}, {"~/.config/QtProject.conf", "qt 0644"}},
       .said = "cannot read the settings file"},
      {.what = "the window keeps its settings file whole when it cannot write",
       .args = {"zemlovar"},
       .before = {{"zemlovar.ini", "ini 0644"}},
       .after = {{"zemlovar.ini", "ini 0644"}},
       .said = "cannot write the settings file", .limit = 0, .times = 2},
      {.what = "a file saved over keeps its owner and group",
       .args = {"zv-save", "a.jww", "t.jww"},
       .before = {{"a.jww", "A 0644"}, {"t.jww", "old 0640 nobody"}},
       .after = {{"a.jww", "A 0644"}, {"t.jww", "RA 0640 nobody"}},
       .asRoot = true},
      {.what = "zv-save takes a version no format has for a usage error",
       .args = {"zv-save", "a.jww", "t.jww", "--version", "999"},
       .before = {{"a.jww", "A 0644"}},
       .after = {{"a.jww", "A 0644"}},
       .exit = 2, .said = "version 999 is no version of this format"},
      {.what = "zv-render says carried files refused for their names are missing",
       .args = {"zv-render", "d.jww", "t.png", "--size", "200x100"},
       .before = {{"d.jww", "D 0644"}},
       .after = {{"d.jww", "D 0644"}, {"t.png", "png 0644"}},
       .exit = 3, .said = "2 carried files of d.jww were left out: their names were refused "
                          "(first: %temp%sub/img0.bmp)"},
      {.what = "settings another user owns in a sticky folder are written in place",
       .args = {"zemlovar"},
       .before = {{".", "dir 1777"}, {"zemlovar.ini", "ini 0666"}},
       .after = {{".", "dir 1777"}, {"zemlovar.ini", "settings 0666"},
                 {"~/.config/QtProject.conf", "qt 0644 nobody"}},
       .unprivileged = true, .asRoot = true},
      {.what = "settings in a folder closed to new files are written in place",
       .args = {"zemlovar"},
       .before = ClosedConfig("ini 0666"),
       .after = ClosedConfig("settings 0666"),
       .unprivileged = true, .asRoot = true},
      {.what = "settings written in place keep their old bytes when the write fails",
       .args = {"zemlovar"},
       .before = ClosedConfig("ini 0666"),
       .after = ClosedConfig("ini 0666"),
       .said = "cannot write the settings file", .limit = kBelowSettings,
       .unprivileged = true, .asRoot = true},
      {.what = "zv-save refuses an input too big to hold",
       .args = {"zv-save", "big.jww", "t.jww"},
       .before = {{"big.jww", "jwwbig 0644"}, {"t.jww", "old 0644"}},
       .after = {{"big.jww", "jwwbig 0644"}, {"t.jww", "old 0644"}},
       .exit = 2, .said = "cannot read big.jww: too big to hold in memory"},
      {.what = "the window leaves a settings file above the limit as it is",
       .args = {"zemlovar"},
       .before = {{"zemlovar.ini", "bigini 0644"}},
       .after = {{"zemlovar.ini", "bigini 0644"}, {"~/.config/QtProject.conf", "qt 0644"}},
       .said = "cannot read the settings file"},
      {.what = "zv-save ended mid-write leaves nothing behind",
       .args = {"zv-save", "huge.jww", "t.jww"},
       .before = {{"huge.jww", "HUGE 0644"}, {"t.jww", "old 0644"}},
       .after = {{"huge.jww", "HUGE 0644"}, {"t.jww", "old 0644"}},
       .exit = 128 + SIGTERM, .signal = SIGTERM, .holdAt = "rename:t.jww"},
      {.what = "zv-render cannot reach an OUT under a plain file",
       .args = {"zv-render", "a.jww", "notes.txt/x.png"},
       .before = {{"a.jww", "A 0644"}, {"notes.txt", "text 0644"}},
       .after = {{"a.jww", "A 0644"}, {"notes.txt", "text 0644"}},
       .exit = 1, .said = "cannot write notes.txt/x.png: Not a directory"},
      {.what = "zv-save takes a version no JWS part has for a usage error",
       .args = {"zv-save", "p.jws", "t.jws", "--version", "0"},
       .before = {{"p.jws", "P 0644"}},
       .after = {{"p.jws", "P 0644"}},
       .exit = 2, .said = "version 0 is no version of this format"},
      {.what = "zv-save writes nothing when a carried file goes from the temporary folder before "
               "it is copied",
       .args = {"zv-save", "many.jww", "t.jww"},
       .before = {{"many.jww", "MANY 0644"}, {"t.jww", "old 0644"}},
       .after = {{"many.jww", "MANY 0644"}, {"t.jww", "old 0644"}},
       .exit = 1,
       .said = "cannot write t.jww: Cannot open carried file: img7.bmp (No such file or directory)",
       .env = Shim({"ZV_SHIM_FAIL_OPEN=img7.bmp"}), .plain = true},
      {.what = "zv-info names no format for a text file",
       .args = {"zv-info", "notes.txt"},
       .before = {{"notes.txt", "text 0644"}},
       .after = {{"notes.txt", "text 0644"}},
       .exit = 1, .printed = R"({"format": null, "ok": false)"},
  };
  return cases;
}

// Good manners around the tools: signals as Unix tools take them, settings
// kept byte for byte, reads that look before they hold, clear answers.
const std::vector<ToolCase>& MannersCases() {
  // The signal comes while the written file is not yet in place.
  static const std::vector<ToolCase> cases = {
      {.what = "zv-gen started under nohup finishes when sent SIGHUP",
       .args = {"zv-gen", "plan", "2000", "t.jww"},
       .before = {},
       .after = {{"t.jww", "jww 0644"}},
       .signal = SIGHUP, .ignored = SIGHUP, .plain = true, .holdAt = "rename:t.jww"},
      {.what = "zv-save started with SIGINT ignored finishes when sent SIGINT",
       .args = {"zv-save", "a.jww", "t.jww"},
       .before = {{"a.jww", "A 0644"}},
       .after = {{"a.jww", "A 0644"}, {"t.jww", "RA 0644"}},
       .signal = SIGINT, .ignored = SIGINT, .plain = true, .holdAt = "rename:t.jww"},
      {.what = "zv-render ended while its picture is being put in place leaves nothing",
       .args = {"zv-render", "a.jww", "t.png"},
       .before = {{"a.jww", "A 0644"}},
       .after = {{"a.jww", "A 0644"}},
       .exit = 128 + SIGTERM, .signal = SIGTERM, .plain = true, .holdAt = "rename:t.png"},
      {.what = "the window keeps Shift-JIS bytes and drops CR in its settings",
       .args = {"zemlovar"},
       .before = {{"zemlovar.ini", "sjisini 0644"}},
       .after = {{"zemlovar.ini", "sjissettings 0644"}, {"~/.config/QtProject.conf", "qt 0644"}}},
      {.what = "the window leaves a settings file it may not read as it is",
       .args = {"zemlovar"},
       .before = {{"zemlovar.ini", "ini 0222"}},
       .after = {{"zemlovar.ini", "ini 0222"}, {"~/.config/QtProject.conf", "qt 0644 nobody"}},
       .said = "cannot read the settings file", .unprivileged = true, .asRoot = true},
      {.what = "zv-info of a 4 GiB file with a failing header holds only the header",
       .args = {"zv-info", "f.jww"},
       .before = {{"f.jww", "jwwhole 0644"}},
       .after = {{"f.jww", "jwwhole 0644"}},
       .exit = 1, .printed = R"("ok": false, "message": "JWW-Version Error")", .peakMiB = 300,
       .holdAt = "exit"},
      {.what = "zv-render of a 4 GiB file with a failing header holds only the header",
       .args = {"zv-render", "f.jww", "t.png"},
       .before = {{"f.jww", "jwwhole 0644"}},
       .after = {{"f.jww", "jwwhole 0644"}},
       .exit = 1, .said = "f.jww cannot be read (JWW-Version Error)", .peakMiB = 300,
       .holdAt = "exit"},
      {.what = "zv-render of a JWC drawing too big to hold",
       .args = {"zv-render", "x.jwc", "t.png"},
       .before = {{"x.jwc", "jwchole 0644"}},
       .after = {{"x.jwc", "jwchole 0644"}},
       .exit = 1, .said = "cannot read x.jwc: too big to hold in memory"},
      {.what = "zv-render of a missing drawing says it is missing",
       .args = {"zv-render", "missing.jww", "t.png"},
       .before = {},
       .after = {},
       .exit = 1, .said = "cannot read missing.jww: No such file or directory"},
      {.what = "zv-render names a colour it does not know",
       .args = {"zv-render", "a.jww", "t.png", "--color1", "notacolour"},
       .before = {{"a.jww", "A 0644"}},
       .after = {{"a.jww", "A 0644"}},
       .exit = 2, .said = "--color1 notacolour: unknown colour"},
      {.what = "zv-info --help", .args = {"zv-info", "--help"}, .printed = "usage: zv-info FILE"},
      {.what = "zv-save --help", .args = {"zv-save", "--help"}, .printed = "usage: zv-save IN OUT"},
      {.what = "zv-gen --help", .args = {"zv-gen", "--help"}, .printed = "usage: zv-gen plan|deep"},
      {.what = "zv-render --help lists the colours",
       .args = {"zv-render", "--help"},
       .printed = " Darkgreen "},
      {.what = "zv-render without XDG_RUNTIME_DIR says nothing and leaves nothing",
       .args = {"zv-render", "a.jww", "t.png"},
       .before = {{"a.jww", "A 0644"}},
       .after = {{"a.jww", "A 0644"}, {"t.png", "png 0644"}},
       .runtimeDir = false, .quiet = true},
      {.what = "the window without a display says so in one line and leaves nothing",
       .args = {"zemlovar"},
       .exit = 1, .said = "zemlovar: needs a display (X11 or Wayland), and none could be opened",
       .env = {"QT_QPA_PLATFORM=", "DISPLAY=", "WAYLAND_DISPLAY="}, .runtimeDir = false},
      {.what = "the window without XDG_RUNTIME_DIR says nothing and leaves nothing",
       .args = {"zemlovar"},
       .before = {},
       .after = {{"zemlovar.ini", "settings 0644"}, {"~/.config/QtProject.conf", "qt 0644"}},
       .runtimeDir = false, .quiet = true},
  };
  return cases;
}

// What a user meets on a real system: a signal while other threads work,
// an unusable TMPDIR, low memory, a full disk, usage and write messages
// that name the right thing, a settings file at its size limit.
const std::vector<ToolCase>& RealSystemCases() {
  static const std::string kNoSpace = "cannot write to standard output: No space left on device";
  static const std::vector<ToolCase> cases = {
      {.what = "zv-save ended while it unpacks many carried files leaves nothing and says nothing",
       .args = {"zv-save", "many.jww", "t.jww", "--version", "700"},
       .before = {{"many.jww", "MANY 0644"}},
       .after = {{"many.jww", "MANY 0644"}},
       .exit = 128 + SIGTERM, .signal = SIGTERM, .quiet = true, .holdAt = "create:img99.bmp"},
      {.what = "zv-render ended while it deletes the carried files leaves nothing and says nothing",
       .args = {"zv-render", "many.jww", "t.png", "--size", "200x100"},
       .before = {{"many.jww", "MANY 0644"}},
       .after = {{"many.jww", "MANY 0644"}, {"t.png", "png 0644"}},
       .exit = 128 + SIGTERM, .signal = SIGTERM, .quiet = true, .holdAt = "remove:100"},
      {.what = "zv-render ended as it starts without XDG_RUNTIME_DIR leaves nothing",
       .args = {"zv-render", "a.jww", "t.png"},
       .before = {{"a.jww", "A 0644"}},
       .after = {{"a.jww", "A 0644"}},
       .exit = 128 + SIGTERM, .signal = SIGTERM, .runtimeDir = false, .quiet = true,
       .holdAt = "mkdtemp:1"},
      {.what = "zv-save of a JWS part works where TMPDIR names no folder",
       .args = {"zv-save", "p.jws", "t.jws"},
       .before = {{"p.jws", "P 0644"}},
       .after = {{"p.jws", "P 0644"}, {"t.jws", "P 0644"}},  // written as it was read
       .noTmpdir = true},
      {.what = "zv-render where TMPDIR names no folder says nothing and leaves nothing",
       .args = {"zv-render", "a.jww", "t.png"},
       .before = {{"a.jww", "A 0644"}},
       .after = {{"a.jww", "A 0644"}, {"t.png", "png 0644"}},
       .runtimeDir = false, .quiet = true, .noTmpdir = true},
      // Only TMPDIR names the temporary folder: TMP, TEMP and TEMPDIR change
      // nothing, whether they name a missing folder or one of their own (here
      // closed to the tool, so that using it would show).
      {.what = "zv-save without TMPDIR takes no TMP naming a missing folder",
       .args = {"zv-save", "many.jww", "t.jww"},
       .before = {{"many.jww", "MANY 0644"}},
       .after = {{"many.jww", "MANY 0644"}, {"t.jww", "jww 0644"}},
       .env = {"TMP=missing"}, .noTmpdir = true},
      {.what = "zv-render without TMPDIR takes no TEMP naming a missing folder",
       .args = {"zv-render", "c.jww", "t.png", "--size", "200x100"},
       .before = {{"c.jww", "C 0644"}},
       .after = {{"c.jww", "C 0644"}, {"t.png", "png 0644"}},
       .env = {"TEMP=missing"}, .noTmpdir = true},
      {.what = "zv-save without TMPDIR takes no TEMPDIR naming a missing folder",
       .args = {"zv-save", "many.jww", "t.jww"},
       .before = {{"many.jww", "MANY 0644"}},
       .after = {{"many.jww", "MANY 0644"}, {"t.jww", "jww 0644"}},
       .env = {"TEMPDIR=missing"}, .noTmpdir = true},
      {.what = "zv-save without TMPDIR takes no TMP naming a folder of its own",
       .args = {"zv-save", "many.jww", "t.jww"},
       .before = {{"many.jww", "MANY 0644"}, {"own", "dir 0555"}},
       .after = {{"many.jww", "MANY 0644"}, {"own", "dir 0555"}, {"t.jww", "jww 0644 nobody"}},
       .unprivileged = true, .asRoot = true, .env = {"TMP=own"}, .noTmpdir = true},
      {.what = "zv-render without TMPDIR takes no TEMP naming a folder of its own",
       .args = {"zv-render", "c.jww", "t.png", "--size", "200x100"},
       .before = {{"c.jww", "C 0644"}, {"own", "dir 0555"}},
       .after = {{"c.jww", "C 0644"}, {"own", "dir 0555"}, {"t.png", "png 0644 nobody"}},
       .unprivileged = true, .asRoot = true, .env = {"TEMP=own"}, .noTmpdir = true},
      {.what = "zv-save without TMPDIR takes no TEMPDIR naming a folder of its own",
       .args = {"zv-save", "many.jww", "t.jww"},
       .before = {{"many.jww", "MANY 0644"}, {"own", "dir 0555"}},
       .after = {{"many.jww", "MANY 0644"}, {"own", "dir 0555"}, {"t.jww", "jww 0644 nobody"}},
       .unprivileged = true, .asRoot = true, .env = {"TEMPDIR=own"}, .noTmpdir = true},
      {.what = "zv-gen refuses a COUNT it cannot hold",
       .args = {"zv-gen", "plan", "2147483648", "t.jww"},
       .exit = 1, .said = "COUNT 2147483648: too big to hold in memory"},
      {.what = "zv-gen takes a deep COUNT by what a deep drawing holds",
       .args = {"zv-gen", "deep", "200000000", "t.jww"},
       .after = {{"t.jww", "jww 0644"}}},
      {.what = "zv-gen refuses a deep COUNT it cannot hold",
       .args = {"zv-gen", "deep", "9000000000000000000", "t.jww"},
       .exit = 1, .said = "COUNT 9000000000000000000: too big to hold in memory"},
      {.what = "zv-render under a low address-space limit refuses a drawing it cannot hold",
       .args = {"zv-render", "huge.jww", "t.png"},
       .before = {{"huge.jww", "HUGE 0644"}},
       .after = {{"huge.jww", "HUGE 0644"}},
       .exit = 1, .said = "cannot read huge.jww: too big to hold in memory", .plain = true,
       .memory = rlim_t{210} << 20},
      {.what = "zv-render under a lower address-space limit refuses to start drawing",
       .args = {"zv-render", "huge.jww", "t.png"},
       .before = {{"huge.jww", "HUGE 0644"}},
       .after = {{"huge.jww", "HUGE 0644"}},
       .exit = 1, .said = "too little memory to start drawing", .plain = true,
       .memory = rlim_t{120} << 20},
      {.what = "zv-gen under a low address-space limit refuses or says it ran out of memory",
       .args = {"zv-gen", "plan", "3000000", "t.jww"},
       .exit = 1, .said = "memory", .plain = true, .memory = rlim_t{400} << 20},
      {.what = "zv-info in a small memory group refuses a drawing it cannot hold",
       .args = {"zv-info", "huge.jww"},
       .before = {{"huge.jww", "HUGE 0644"}},
       .after = {{"huge.jww", "HUGE 0644"}},
       .exit = 1, .printed = R"("message": "cannot read: too big to hold in memory")",
       .groupMiB = 80},
      {.what = "zv-info to a full disk says so", .args = {"zv-info", "a.jww"},
       .before = {{"a.jww", "A 0644"}}, .after = {{"a.jww", "A 0644"}},
       .exit = 1, .said = kNoSpace, .stdoutTo = "/dev/full"},
      {.what = "zv-info --help to a full disk", .args = {"zv-info", "--help"},
       .exit = 1, .said = kNoSpace, .stdoutTo = "/dev/full"},
      {.what = "zv-save --help to a full disk", .args = {"zv-save", "--help"},
       .exit = 1, .said = kNoSpace, .stdoutTo = "/dev/full"},
      {.what = "zv-render --help to a full disk", .args = {"zv-render", "--help"},
       .exit = 1, .said = kNoSpace, .stdoutTo = "/dev/full"},
      {.what = "zv-gen --help to a full disk", .args = {"zv-gen", "--help"},
       .exit = 1, .said = kNoSpace, .stdoutTo = "/dev/full"},
      {.what = "zv-render calls an option after OUT unknown",
       .args = {"zv-render", "a.jww", "t.png", "--bogus"},
       .before = {{"a.jww", "A 0644"}}, .after = {{"a.jww", "A 0644"}},
       .exit = 2, .said = "unknown option --bogus"},
      {.what = "zv-render calls a short option unknown",
       .args = {"zv-render", "a.jww", "t.png", "-s", "10x10"},
       .before = {{"a.jww", "A 0644"}}, .after = {{"a.jww", "A 0644"}},
       .exit = 2, .said = "unknown option -s"},
      {.what = "zv-render takes --size=WxH",
       .args = {"zv-render", "a.jww", "t.png", "--size=10x10"},
       .before = {{"a.jww", "A 0644"}}, .after = {{"a.jww", "A 0644"}, {"t.png", "png 0644"}}},
      // Option values: an empty one and one out of range named as such; a
      // value taken whatever it starts with; --help taking none.
      {.what = "zv-render names an empty value",
       .args = {"zv-render", "a.jww", "t.png", "--size="},
       .before = {{"a.jww", "A 0644"}}, .after = {{"a.jww", "A 0644"}},
       .exit = 2, .said = "--size: empty value"},
      {.what = "zv-save names an empty value given apart",
       .args = {"zv-save", "a.jww", "t.jww", "--version", ""},
       .before = {{"a.jww", "A 0644"}}, .after = {{"a.jww", "A 0644"}},
       .exit = 2, .said = "--version: empty value"},
      {.what = "zv-save names a version out of range",
       .args = {"zv-save", "a.jww", "t.jww", "--version", "99999999999"},
       .before = {{"a.jww", "A 0644"}}, .after = {{"a.jww", "A 0644"}},
       .exit = 2, .said = "--version 99999999999: out of range"},
      {.what = "zv-render names a size out of range",
       .args = {"zv-render", "a.jww", "t.png", "--size", "99999999999x10"},
       .before = {{"a.jww", "A 0644"}}, .after = {{"a.jww", "A 0644"}},
       .exit = 2, .said = "--size 99999999999x10: out of range (each from 1 to 20000)"},
      {.what = "zv-render names an opacity out of range",
       .args = {"zv-render", "a.jww", "t.png", "--opacity2=1.5"},
       .before = {{"a.jww", "A 0644"}}, .after = {{"a.jww", "A 0644"}},
       .exit = 2, .said = "--opacity2 1.5: out of range (from 0 to 1)"},
      {.what = "zv-gen names a COUNT out of range",
       .args = {"zv-gen", "plan", "99999999999999999999", "t.jww"},
       .exit = 2, .said = "COUNT 99999999999999999999: out of range"},
      {.what = "zv-render takes a value that starts with -",
       .args = {"zv-render", "a.jww", "t.png", "--color1", "-h"},
       .before = {{"a.jww", "A 0644"}}, .after = {{"a.jww", "A 0644"}},
       .exit = 2, .said = "--color1 -h: unknown colour"},
      {.what = "zv-render says --help takes no value",
       .args = {"zv-render", "a.jww", "t.png", "--help=1"},
       .before = {{"a.jww", "A 0644"}}, .after = {{"a.jww", "A 0644"}},
       .exit = 2, .said = "--help takes no value"},
      {.what = "zv-save names an argument too many",
       .args = {"zv-save", "a.jww", "t.jww", "extra"},
       .before = {{"a.jww", "A 0644"}}, .after = {{"a.jww", "A 0644"}},
       .exit = 2, .said = "unexpected argument extra"},
      {.what = "zv-save calls -v unknown",
       .args = {"zv-save", "a.jww", "t.jww", "-v", "600"},
       .before = {{"a.jww", "A 0644"}}, .after = {{"a.jww", "A 0644"}},
       .exit = 2, .said = "unknown option -v"},
      {.what = "zv-gen takes no unknown option for a file name",
       .args = {"zv-gen", "plan", "10", "--bogus"},
       .exit = 2, .said = "unknown option --bogus"},
      {.what = "zv-save takes files named like options after --",
       .args = {"zv-save", "--", "--x.jww", "-h"},
       .before = {{"--x.jww", "A 0644"}},
       .after = {{"--x.jww", "A 0644"}, {"-h", "RA 0644"}}},
      {.what = "zv-info reads a file named -h after --",
       .args = {"zv-info", "--", "-h"},
       .before = {{"-h", "A 0644"}}, .after = {{"-h", "A 0644"}},
       .printed = R"({"format": "JWW")"},
      {.what = "zv-render names the file and the reason of a failed write",
       .args = {"zv-render", "a.jww", "nodir/x.png"},
       .before = {{"a.jww", "A 0644"}}, .after = {{"a.jww", "A 0644"}},
       .exit = 1, .said = "cannot write nodir/x.png: No such file or directory"},
      {.what = "zv-save names the file and the reason of a failed write",
       .args = {"zv-save", "a.jww", "nodir/x.jww"},
       .before = {{"a.jww", "A 0644"}}, .after = {{"a.jww", "A 0644"}},
       .exit = 1, .said = "cannot write nodir/x.jww: Cannot create file (No such file or directory)"},
      {.what = "the window takes a 16 MiB settings file at start and at close",
       .args = {"zemlovar"},
       .before = {{"zemlovar.ini", "ini16 0644"}},
       .after = {{"zemlovar.ini", "settings 0644"}, {"~/.config/QtProject.conf", "qt 0644"}}},
  };
  return cases;
}

// Where the system pushes back: output to a pipe whose reader has gone, a
// drawing named like one of Qt's options, no thread to be had, too few
// descriptors. Each ends whole or says why on one line, and leaves nothing.
const std::vector<ToolCase>& PressureCases() {
  static const std::vector<ToolCase> cases = {
      {.what = "zv-save with stderr a closed pipe ends as SIGPIPE ends it and leaves nothing",
       .args = {"zv-save", "many.jww", "t.jww", "--version", "600"},
       .before = {{"many.jww", "MANY 0644"}},
       .after = {{"many.jww", "MANY 0644"}, {"t.jww", "jww 0644"}},  // its note comes last
       .exit = 128 + SIGPIPE, .quiet = true, .closedPipe = 2},
      {.what = "zv-render with stderr a closed pipe ends as SIGPIPE ends it and leaves nothing",
       .args = {"zv-render", "many.jww", "cut.jww", "t.png"},
       .before = {{"many.jww", "MANY 0644"}, {"cut.jww", "cut 0644"}},
       // what the picture lacks is said once it is in place
       .after = {{"many.jww", "MANY 0644"}, {"cut.jww", "cut 0644"}, {"t.png", "png 0644"}},
       .exit = 128 + SIGPIPE, .runtimeDir = false, .quiet = true, .closedPipe = 2},
      {.what = "zv-info with stdout a closed pipe ends as SIGPIPE ends it",
       .args = {"zv-info", "a.jww"},
       .before = {{"a.jww", "A 0644"}}, .after = {{"a.jww", "A 0644"}},
       .exit = 128 + SIGPIPE, .quiet = true, .closedPipe = 1},
      {.what = "zv-info with stdout a closed pipe and SIGPIPE ignored says so",
       .args = {"zv-info", "a.jww"},
       .before = {{"a.jww", "A 0644"}}, .after = {{"a.jww", "A 0644"}},
       .exit = 1, .said = "cannot write to standard output: Broken pipe", .ignored = SIGPIPE,
       .closedPipe = 1},
      {.what = "zv-render given a runtime folder Qt would not take says nothing and leaves nothing",
       .args = {"zv-render", "a.jww", "t.png"},
       .before = {{"a.jww", "A 0644"}}, .after = {{"a.jww", "A 0644"}, {"t.png", "png 0644"}},
       .env = {"XDG_RUNTIME_DIR=."}, .runtimeDir = false, .quiet = true},
      {.what = "the window given a runtime folder Qt would not take says nothing and leaves nothing",
       .args = {"zemlovar"},
       .after = {{"zemlovar.ini", "settings 0644"}, {"~/.config/QtProject.conf", "qt 0644"}},
       .env = {"XDG_RUNTIME_DIR=."}, .runtimeDir = false, .quiet = true},
      {.what = "zv-render draws a drawing named -platform given after --",
       .args = {"zv-render", "--", "-platform", "t.png"},
       .before = {{"-platform", "A 0644"}},
       .after = {{"-platform", "A 0644"}, {"t.png", "png 0644"}}},
      {.what = "zv-info reads where no thread can be started",
       .args = {"zv-info", "a.jww"},
       .before = {{"a.jww", "A 0644"}}, .after = {{"a.jww", "A 0644"}},
       .printed = R"("ok": true)", .asRoot = true, .processes = 1},
      {.what = "zv-save writes every carried file where no thread can be started",
       .args = {"zv-save", "many.jww", "t.jww"},
       .before = {{"many.jww", "MANY 0644"}},
       .after = {{"many.jww", "MANY 0644"}, {"t.jww", "jww 0644"}},
       .asRoot = true, .processes = 1},
      {.what = "zv-render says it has no thread to draw with",
       .args = {"zv-render", "a.jww", "t.png"},
       .before = {{"a.jww", "A 0644"}}, .after = {{"a.jww", "A 0644"}},
       .exit = 1, .said = "no thread could be started to draw with", .asRoot = true,
       .runtimeDir = false, .processes = 1},
      {.what = "zv-render draws on threads that run only once it reads its drawing",
       .args = {"zv-render", "a.jww", "t.png"},
       .before = {{"a.jww", "A 0644"}}, .after = {{"a.jww", "A 0644"}, {"t.png", "png 0644"}},
       .env = Shim({"ZV_SHIM_LATE_THREADS=a.jww"}), .quiet = true, .plain = true},
      {.what = "zv-render draws on the one thread it can have beside its own",
       .args = {"zv-render", "many.jww", "t.png"},
       .before = {{"many.jww", "MANY 0644"}},
       .after = {{"many.jww", "MANY 0644"}, {"t.png", "png 0644"}},
       .asRoot = true, .processes = 3},
      {.what = "zv-save refuses an open-file limit that leaves too few descriptors",
       .args = {"zv-save", "many.jww", "t.jww"},
       .before = {{"many.jww", "MANY 0644"}}, .after = {{"many.jww", "MANY 0644"}},
       .exit = 2, .said = "descriptors free; 3 are needed", .plain = true, .files = 5},
      {.what = "zv-render refuses an open-file limit that leaves too few descriptors",
       .args = {"zv-render", "many.jww", "t.png"},
       .before = {{"many.jww", "MANY 0644"}}, .after = {{"many.jww", "MANY 0644"}},
       .exit = 1, .said = "the open-file limit (11) leaves", .plain = true, .files = 11},
      {.what = "zv-render draws with as many of Qt's threads as descriptors are left",
       .args = {"zv-render", "many.jww", "t.png"},
       .before = {{"many.jww", "MANY 0644"}},
       .after = {{"many.jww", "MANY 0644"}, {"t.png", "png 0644"}},
       .runtimeDir = false, .plain = true, .files = 13},
      // Without /proc (a chroot, a bare container) every tool works.
      {.what = "zv-info works without /proc",
       .args = {"zv-info", "a.jww"},
       .before = {{"a.jww", "A 0644"}}, .after = {{"a.jww", "A 0644"}},
       .printed = R"("ok": true)", .plain = true, .noProc = true},
      {.what = "zv-save works without /proc",
       .args = {"zv-save", "many.jww", "t.jww"},
       .before = {{"many.jww", "MANY 0644"}},
       .after = {{"many.jww", "MANY 0644"}, {"t.jww", "jww 0644"}}, .plain = true, .noProc = true},
      {.what = "zv-render works without /proc",
       .args = {"zv-render", "images.jww", "t.png", "--size", "300x200"},
       .before = {{"images.jww", "IMAGES 0644"}},
       .after = {{"images.jww", "IMAGES 0644"}, {"t.png", "png 0644"}},
       .runtimeDir = false, .quiet = true, .plain = true, .noProc = true},
      {.what = "zv-gen works without /proc",
       .args = {"zv-gen", "plan", "200", "t.jww"},
       .after = {{"t.jww", "jww 0644"}}, .plain = true, .noProc = true},
      // Qt's logging settings change nothing: the tool knows from the threads
      // themselves which of them started.
      {.what = "zv-render with Qt's log off draws on the one thread it can have",
       .args = {"zv-render", "many.jww", "t.png"},
       .before = {{"many.jww", "MANY 0644"}},
       .after = {{"many.jww", "MANY 0644"}, {"t.png", "png 0644"}},
       .asRoot = true, .env = {"QT_LOGGING_RULES=*=false"}, .processes = 3},
      {.what = "zv-render with Qt's log off says it has no thread to draw with",
       .args = {"zv-render", "a.jww", "t.png"},
       .before = {{"a.jww", "A 0644"}}, .after = {{"a.jww", "A 0644"}},
       .exit = 1, .said = "no thread could be started to draw with", .asRoot = true,
       .env = {"QT_LOGGING_RULES=*=false"}, .runtimeDir = false, .processes = 1},
      // A tool needs no display: whatever platform QT_QPA_PLATFORM names, it draws.
      {.what = "zv-render draws when QT_QPA_PLATFORM names xcb and there is no display",
       .args = {"zv-render", "a.jww", "t.png"},
       .before = {{"a.jww", "A 0644"}}, .after = {{"a.jww", "A 0644"}, {"t.png", "png 0644"}},
       .env = {"QT_QPA_PLATFORM=xcb", "DISPLAY=", "WAYLAND_DISPLAY="}, .quiet = true},
      {.what = "zv-render draws when QT_QPA_PLATFORM names no platform",
       .args = {"zv-render", "a.jww", "t.png"},
       .before = {{"a.jww", "A 0644"}}, .after = {{"a.jww", "A 0644"}, {"t.png", "png 0644"}},
       .env = {"QT_QPA_PLATFORM=offscren"}, .quiet = true},
      // A damaged image is left out, as the window leaves it out: the picture
      // is complete without it, also under an address-space limit that
      // leaves room for what its header promises.
      {.what = "zv-render draws a drawing carrying a damaged image without it",
       .args = {"zv-render", "d.jww", "t.png"},
       .before = {{"d.jww", "DAMAGED 0644"}},
       .after = {{"d.jww", "DAMAGED 0644"}, {"t.png", "png 0644"}}},
      {.what = "zv-render under an address-space limit draws a drawing carrying a damaged image",
       .args = {"zv-render", "d.jww", "t.png"},
       .before = {{"d.jww", "DAMAGED20K 0644"}},
       .after = {{"d.jww", "DAMAGED20K 0644"}, {"t.png", "png 0644"}},
       .plain = true, .memory = rlim_t{2500} << 20},
      {.what = "zv-render says a carried image it could not open when drawing is missing",
       .args = {"zv-render", "images.jww", "t.png", "--size", "300x200"},
       .before = {{"images.jww", "IMAGES 0644"}},
       .after = {{"images.jww", "IMAGES 0644"}, {"t.png", "png 0644"}},
       .exit = 3,
       .said = "carried file pic3.png of images.jww could not be opened (No such file or "
               "directory); drawn without it",
       .env = Shim({"ZV_SHIM_FAIL_OPEN=pic3.png"}), .plain = true},
  };
  return cases;
}

// Every signal whose default ends a process and that no older row sends,
// sent while zv-render unpacks the files a drawing carries, and a few while
// zv-save does: the tool ends by that very signal, says nothing and leaves
// nothing. The real-time signals the tools once kept for themselves are
// among them.
const std::vector<ToolCase>& SignalCases() {
  static const std::vector<std::pair<int, std::string>> enders = {
      {SIGQUIT, "SIGQUIT"},       {SIGALRM, "SIGALRM"},       {SIGUSR1, "SIGUSR1"},
      {SIGUSR2, "SIGUSR2"},       {SIGXCPU, "SIGXCPU"},       {SIGXFSZ, "SIGXFSZ"},
      {SIGVTALRM, "SIGVTALRM"},   {SIGPROF, "SIGPROF"},       {SIGPWR, "SIGPWR"},
      {SIGRTMIN, "SIGRTMIN"},     {SIGRTMAX - 3, "SIGRTMAX-3"}, {SIGRTMAX - 2, "SIGRTMAX-2"},
      {SIGRTMAX, "SIGRTMAX"}};
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const auto& [sig, name] : enders) out.push_back("zv-render ended by " + name);
    for (const auto& [sig, name] : enders)
      if (sig == SIGQUIT || sig == SIGXCPU || sig == SIGRTMIN) out.push_back("zv-save ended by " + name);
    return out;
  }();
  static const std::vector<ToolCase> cases = [] {
    std::vector<ToolCase> out;
    size_t n = 0;
    for (const bool save : {false, true})
      for (const auto& [sig, name] : enders) {
        if (save && sig != SIGQUIT && sig != SIGXCPU && sig != SIGRTMIN) continue;
        out.push_back({.what = names[n++].c_str(),
                       .args = save ? std::vector<std::string>{"zv-save", "many.jww", "t.jww"}
                                    : std::vector<std::string>{"zv-render", "many.jww", "t.png"},
                       .before = {{"many.jww", "MANY 0644"}},
                       .after = {{"many.jww", "MANY 0644"}},
                       .exit = 128 + sig, .signal = sig, .runtimeDir = false, .quiet = true,
                       .holdAt = "create:img99.bmp"});
      }
    return out;
  }();
  return cases;
}

fs::path ToolPath(const std::string& name) { return fs::path(QT_TESTCASE_BUILDDIR "/../bin") / name; }

// The tools built without sanitizers (which cannot run under an
// address-space limit), where the build names them.
fs::path PlainToolPath(const std::string& name) { return fs::path(ZV_PLAIN_TOOLS_DIR) / name; }

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void Spit(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string Bytes(const std::vector<uint8_t>& v) { return {v.begin(), v.end()}; }

// The contents a row's folder entries can have, by tag.
std::map<std::string, std::string>& Contents() {
  static std::map<std::string, std::string> contents;
  return contents;
}

const std::string kPngSignature = "\x89PNG\r\n\x1a\n";

// Sparse files by tag: their first bytes, then zeros up to their size.
// The first that matches names a file.
struct Sparse {
  const char* tag;
  std::string head;
  off_t size;
};
const Sparse kSparse[] = {
    {"jwwhole", "JwwData.", off_t{4} << 30},
    {"jwwbig", std::string("JwwData.\x58\x02\0\0", 12), off_t{1} << 40},  // version 600
    {"jwchole", "jw_cad(c)data.......", off_t{1} << 40},
    {"bigini", "[Form]\nF1_X=40\n", (off_t{16} << 20) + 1},
};

const std::string kSjisFolder = "ZFold=/data/\x90}\x96\xca/";

std::string FirstBytes(const fs::path& p, size_t n) {
  std::string head(n, '\0');
  std::ifstream(p, std::ios::binary).read(head.data(), static_cast<std::streamsize>(n));
  return head;
}

std::string TagOf(const fs::path& p, const struct stat& st) {
  for (const Sparse& s : kSparse)
    if (st.st_size == s.size && FirstBytes(p, s.head.size()) == s.head) return s.tag;
  // Qt keeps the file dialogs' history there, which holds the row's paths.
  if (p.filename() == "QtProject.conf") return "qt";
  const std::string bytes = Slurp(p);
  for (const auto& [tag, known] : Contents())
    if (known == bytes) return tag;
  if (bytes.starts_with(kPngSignature)) return "png";
  if (bytes.starts_with("JwwData.")) return "jww";
  if (bytes.find("\n" + kSjisFolder + "\n") != std::string::npos && bytes.find('\r') == std::string::npos)
    return "sjissettings";
  if (bytes.starts_with("[Form]\n")) return "settings";
  return std::to_string(bytes.size()) + " other bytes";
}

std::string Octal(unsigned mode) {
  return QString::number(mode, 8).rightJustified(4, QLatin1Char('0')).toStdString();
}

std::string Entry(const fs::path& p, const std::string& name) {
  struct stat st {};
  ::lstat(p.c_str(), &st);
  const unsigned mode = st.st_mode & 07777;
  if (S_ISLNK(st.st_mode)) return "-> " + fs::read_symlink(p).native();
  if (S_ISFIFO(st.st_mode)) return "fifo";
  if (S_ISDIR(st.st_mode)) return mode == (name == "." ? 0777u : 0755u) ? "" : "dir " + Octal(mode);
  return TagOf(p, st) + " " + Octal(mode) +
         (st.st_uid == kNobody && st.st_gid == kNobody ? " nobody" : "");
}

// A folder outside /tmp, for a tool that gets a /tmp of its own: the
// test's temporary folder where it lies elsewhere, else /var/tmp.
fs::path OutsideTmp() {
  const fs::path tmp = fs::temp_directory_path();
  const fs::path within = fs::weakly_canonical(tmp).lexically_relative(fs::weakly_canonical("/tmp"));
  return within.empty() || *within.begin() == ".." ? tmp : fs::path("/var/tmp");
}

// Where a row runs: the folder it works in, its home folder, the temporary
// folder and the runtime folder the tool is given, and a copy of the tools
// an unprivileged user may run.
struct Places {
  zv::test::TempDir base;  // Qt's cannot remove names that are no UTF-8
  fs::path work, home, tmp, run, bin, slashTmp;
  explicit Places(bool outsideTmp = false)
      : base(outsideTmp ? OutsideTmp() : fs::temp_directory_path()) {
    const fs::path& b = base.path();
    work = b / "work", home = b / "home", tmp = b / "tmp", run = b / "run", bin = b / "bin";
    slashTmp = b / "slash-tmp";  // mounted on /tmp for a tool without TMPDIR
    for (const fs::path& p : {work, home, tmp, run, bin, slashTmp}) fs::create_directories(p);
    // An unprivileged tool must reach its files and write into these.
    fs::permissions(b, fs::perms(0755));
    for (const fs::path& p : {work, home, tmp}) fs::permissions(p, fs::perms(0777));
    fs::permissions(slashTmp, fs::perms(01777));
    fs::permissions(run, fs::perms(0700));
  }
  // An entry's path: "~/" in the home folder, else in the work folder.
  fs::path Of(const std::string& name) const {
    return name.starts_with("~/") ? home / name.substr(2) : work / name;
  }
};

Folder Describe(const fs::path& dir, const std::string& prefix = "") {
  Folder out;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().lexically_relative(dir).native();
    if (std::string what = Entry(it->path(), name); !what.empty()) out[prefix + name] = what;
  }
  return out;
}

Folder Describe(const Places& at) {
  Folder out = Describe(at.work);
  out.merge(Describe(at.home, "~/"));
  if (std::string self = Entry(at.work, "."); !self.empty()) out["."] = self;
  return out;
}

const Sparse* SparseOf(const std::string& what) {
  for (const Sparse& s : kSparse)
    if (what.starts_with(std::string(s.tag) + " ")) return &s;
  return nullptr;
}

// Folder modes are set last, so that a folder closed to writing is filled first.
void Make(const Places& at, const Folder& folder) {
  std::vector<std::pair<fs::path, mode_t>> folders;
  auto modeOf = [](const std::string& what) {
    return static_cast<mode_t>(std::stoul(what.substr(what.find(' ') + 1), nullptr, 8));
  };
  for (const auto& [name, what] : folder) {
    const fs::path p = at.Of(name);
    fs::create_directories(p.parent_path());
    if (what.starts_with("dir ")) {
      fs::create_directories(p);
      folders.emplace_back(p, modeOf(what));
      continue;
    }
    if (const Sparse* s = SparseOf(what)) {
      Spit(p, s->head);
      (void)::truncate(p.c_str(), s->size);
      ::chmod(p.c_str(), modeOf(what));
      continue;
    }
    if (what.starts_with("-> ")) {
      fs::create_symlink(what.substr(3), p);
      continue;
    }
    if (what == "fifo") {
      ::mkfifo(p.c_str(), 0644);
      continue;
    }
    const size_t space = what.find(' ');
    Spit(p, Contents().at(what.substr(0, space)));
    ::chmod(p.c_str(), static_cast<mode_t>(std::stoul(what.substr(space + 1), nullptr, 8)));
    if (what.ends_with(" nobody")) (void)::chown(p.c_str(), kNobody, kNobody);
  }
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) ::chmod(it->first.c_str(), it->second);
}

// Bytes that are not printable ASCII as \xNN, so that a difference shows.
QString Shown(const std::string& s) {
  QString out;
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    out += c >= 0x20 && c < 0x7F ? QString(QChar(c)) : QStringLiteral("\\x%1").arg(c, 2, 16, QChar('0'));
  }
  return out;
}

QStringList Shown(const Folder& f) {
  QStringList out;
  for (const auto& [name, what] : f) out << Shown(name) + QStringLiteral(": ") + Shown(what);
  return out;
}

struct Outcome {
  int exit = -1;
  std::string out, err;
  long peakKiB = 0;  // the tool's largest resident memory, where it was held as it exits
  bool held = false;  // it was held where the row holds it
};

// In the child before exec (async-signal-safe calls only): every signal at
// its default, or ignored where the row says, and only then let through. The
// child starts with every signal held back (see Run), so that one sent at
// once never meets the test's own handlers.
void SetSignals(const ToolCase& c) {
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  for (int sig = 1; sig < NSIG; ++sig) {
    sa.sa_handler = c.ignored == sig ? SIG_IGN : SIG_DFL;
    ::sigaction(sig, &sa, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

// The environment of the tool: this one with its own home, temporary and
// runtime folders and no screen; no leak check for a tool run as another user.
std::vector<std::string> Environment(const Places& at, const ToolCase& c, bool otherUser) {
  std::vector<std::string> env;
  auto rowSets = [&](std::string_view v) {
    return std::any_of(c.env.begin(), c.env.end(), [&](const std::string& mine) {
      return v.substr(0, v.find('=') + 1) == mine.substr(0, mine.find('=') + 1);
    });
  };
  for (char** e = environ; *e; ++e) {
    const std::string_view v(*e);
    if (rowSets(v)) continue;
    if (v.starts_with("TMPDIR=") || v.starts_with("XDG_RUNTIME_DIR=") ||
        v.starts_with("QT_QPA_PLATFORM=") || v.starts_with("HOME=") ||
        v.starts_with("XDG_CONFIG_HOME=") || v.starts_with("XDG_CACHE_HOME="))
      continue;
    if (otherUser && (v.starts_with("ASAN_OPTIONS=") || v.starts_with("LSAN_OPTIONS="))) continue;
    env.emplace_back(v);
  }
  env.push_back("TMPDIR=" + (c.noTmpdir ? at.base.path() / "missing" : at.tmp).native());
  if (c.runtimeDir) env.push_back("XDG_RUNTIME_DIR=" + at.run.native());
  if (!rowSets("QT_QPA_PLATFORM=")) env.push_back("QT_QPA_PLATFORM=offscreen");
  env.push_back("HOME=" + at.home.native());
  env.push_back("XDG_CONFIG_HOME=" + (at.home / ".config").native());
  env.push_back("XDG_CACHE_HOME=" + (at.home / ".cache").native());
  if (otherUser) env.push_back("ASAN_OPTIONS=detect_leaks=0");
  env.insert(env.end(), c.env.begin(), c.env.end());
  return env;
}

std::vector<char*> Pointers(std::vector<std::string>& v) {
  std::vector<char*> out;
  for (auto& s : v) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// The largest resident memory of a running tool (VmHWM, which starts anew
// at exec; the rusage of a child counts the memory of the process it was
// forked from), read while it is held; 0 where it cannot be read.
long PeakKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  return 0;
}

// Reads both pipes to their end.
void Drain(int outFd, int errFd, Outcome& o) {
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* into[2] = {&o.out, &o.err};
  for (int open = 2; open > 0;) {
    if (::poll(fds, 2, -1) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !fds[i].revents) continue;
      char buf[4096];
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        into[i]->append(buf, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

// Where the shim holds the tool: its peak memory is read, the signal (and
// thenSignal) sent, and the tool let go on where it goes on (see holdAt).
// Whether it was held.
bool AtTheHold(pid_t pid, const ToolCase& c, const zv::test::HoldLine& line, Outcome& o) {
  if (!line.WaitHeld()) return false;
  if (c.peakMiB) o.peakKiB = PeakKiB(pid);
  const std::optional<int> signal = IsWindow(c) && !c.signal ? SIGTERM : c.signal;
  if (signal) ::kill(pid, *signal);
  if (c.thenSignal) ::kill(pid, *c.thenSignal);
  if (!signal || c.ignored == signal || c.holdAt.starts_with("mkdtemp") || IsWindow(c)) line.Go();
  return true;
}

// A child memory group of the test's own, limited to mib MiB, removed with
// the object once the tool in it has ended. The limit is read back: where
// the group or its limit cannot be made (no cgroup file system, not root,
// no memory controller for the group) there is no group, and Why() says why.
// On cgroup v2 the memory controller is enabled for the children of the
// test's group where it was not, and disabled again once the group is gone;
// test programs at once take turns at that parent (a lock on its folder),
// so that none disables it under another's group.
class MemoryGroup {
 public:
  explicit MemoryGroup(long mib) {
    std::ifstream in("/proc/self/cgroup");
    for (std::string line; std::getline(in, line);) {
      const bool v1 = line.find(":memory:") != std::string::npos;
      const bool v2 = line.starts_with("0::") && fs::exists("/sys/fs/cgroup/cgroup.controllers");
      if (!v1 && !v2) continue;
      const std::string own = line.substr(line.find(':', line.find(':') + 1) + 1);
      made_ = Make(fs::path(v1 ? "/sys/fs/cgroup/memory" : "/sys/fs/cgroup") / own.substr(1), v1, mib);
      return;
    }
    why_ = "no cgroup memory controller in /proc/self/cgroup";
  }
  ~MemoryGroup() {
    // The group is busy for a moment after its last process has ended (the
    // tool, collected by now), however long the system takes.
    while (!path_.empty() && ::rmdir(path_.c_str()) != 0 && errno == EBUSY)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (added_ && (path_.empty() || !fs::exists(path_))) Control(parent_ / "cgroup.subtree_control", "-memory");
    if (lock_ >= 0) ::close(lock_);
  }
  MemoryGroup(const MemoryGroup&) = delete;
  MemoryGroup& operator=(const MemoryGroup&) = delete;
  // Where the tool writes its process number to join the group; "" when
  // there is none.
  std::string Procs() const { return made_ ? (path_ / "cgroup.procs").native() : ""; }
  const std::string& Why() const { return why_; }

 private:
  // Writes text to a control file: "" or the system's reason.
  static std::string Control(const fs::path& file, const std::string& text) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    const bool written = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const int error = errno;
    if (fd >= 0) ::close(fd);
    return written ? "" : file.native() + ": " + std::strerror(error);
  }
  static bool MemoryEnabled(const fs::path& parent) {
    std::istringstream on(Slurp(parent / "cgroup.subtree_control"));
    for (std::string controller; on >> controller;)
      if (controller == "memory") return true;
    return false;
  }
  bool Make(const fs::path& parent, bool v1, long mib) {
    if (!v1) {
      lock_ = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (lock_ >= 0) ::flock(lock_, LOCK_EX);
      if (!MemoryEnabled(parent)) {
        parent_ = parent;
        why_ = Control(parent / "cgroup.subtree_control", "+memory");
        if (!(added_ = why_.empty())) return false;
      }
    }
    std::string name = (parent / "zv-test-XXXXXX").native();
    if (::mkdtemp(name.data()) == nullptr) {
      why_ = "cannot make a group in " + parent.native() + ": " + std::strerror(errno);
      return false;
    }
    path_ = name;
    const std::string bytes = std::to_string(mib << 20);
    const fs::path limit = path_ / (v1 ? "memory.limit_in_bytes" : "memory.max");
    why_ = Control(limit, bytes);
    if (v1) Control(path_ / "memory.memsw.limit_in_bytes", bytes);  // where swap is counted
    if (const std::string set = Slurp(limit); why_.empty() && set != bytes + "\n")
      why_ = limit.native() + " reads " + set.substr(0, set.find('\n')) + ", not " + bytes;
    return why_.empty();
  }
  fs::path path_, parent_;
  bool made_ = false, added_ = false;
  int lock_ = -1;
  std::string why_;
};

// In the child before exec: a mount namespace of its own in which the
// folder own is /tmp (unless own is null) and, with noProc, /proc an empty
// folder.
bool OwnMounts(const char* own, bool noProc) {
  if (!own && !noProc) return true;
  return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         (!own || ::mount(own, "/tmp", nullptr, MS_BIND, nullptr) == 0) &&
         (!noProc || ::mount("none", "/proc", "tmpfs", MS_NOSUID | MS_NODEV, nullptr) == 0);
}

// In the child before exec: joins the group whose cgroup.procs is procs
// (async-signal-safe: the process number written by hand).
bool JoinGroup(const char* procs) {
  if (!*procs) return true;
  char digits[24];
  int n = 0;
  for (pid_t pid = ::getpid(); pid > 0; pid /= 10) digits[n++] = static_cast<char>('0' + pid % 10);
  char text[24];
  for (int i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
  const int fd = ::open(procs, O_WRONLY | O_CLOEXEC);
  const bool joined = fd >= 0 && ::write(fd, text, static_cast<size_t>(n)) == n;
  if (fd >= 0) ::close(fd);
  return joined;
}

// The program a row runs: the tool, a copy an unprivileged user may run,
// or the window's copy in the row's folder.
fs::path ProgramFor(const ToolCase& c, const Places& at, bool asNobody) {
  const fs::path tool = c.plain ? PlainToolPath(c.args[0]) : ToolPath(c.args[0]);
  if (!asNobody && !IsWindow(c)) return tool;
  const fs::path copy = (IsWindow(c) ? at.work : at.bin) / c.args[0];
  fs::copy_file(tool, copy, fs::copy_options::overwrite_existing);
  return copy;
}

// The user a row under a process limit runs as: one of this test run's own,
// so that no other process counts against the limit.
uid_t OwnUser() { return 0x7ff00000u + static_cast<uid_t>(::getpid() % 0x10000); }

Outcome Run(const ToolCase& c, const Places& at, const std::string& groupProcs = {}) {
  const bool asOwnUser = c.processes && ::geteuid() == 0;
  const bool asNobody = c.unprivileged && ::geteuid() == 0 && !asOwnUser;
  const uid_t user = asOwnUser ? OwnUser() : kNobody;
  std::vector<std::string> args = c.args;
  args[0] = ProgramFor(c, at, asNobody || asOwnUser).native();
  std::vector<std::string> env = Environment(at, c, asNobody || asOwnUser);
  zv::test::HoldLine line;
  const std::string holdAt = !c.holdAt.empty() || !IsWindow(c) || c.signalOnce ? c.holdAt : "mkdir:TEMP2";
  if (!holdAt.empty()) {
    const std::vector<std::string> hold = line.Environment(holdAt);
    env.insert(env.end(), hold.begin(), hold.end());
    if (std::ranges::none_of(c.env, [](const std::string& e) { return e.starts_with("LD_PRELOAD="); }))
      env.push_back(Shim({}).front());
  }
  PreloadBesideSanitizer(env);
  std::vector<char*> argv = Pointers(args), envp = Pointers(env);
  int out[2], err[2], closed[2] = {-1, -1};
  if (::pipe(out) != 0 || ::pipe(err) != 0 || (c.closedPipe && ::pipe(closed) != 0)) return {};
  if (c.closedPipe) ::close(closed[0]);
  const auto bound = [](std::optional<rlim_t> v) {
    return rlimit{v.value_or(RLIM_INFINITY), v.value_or(RLIM_INFINITY)};
  };
  const rlimit limit = bound(c.limit), memory = bound(c.memory), files = bound(c.files),
               processes = bound(c.processes);
  const int stdoutFd = c.stdoutTo.empty() ? out[1] : ::open(c.stdoutTo.c_str(), O_WRONLY | O_CLOEXEC);
  // Run from an open file, wherever it lies, where /tmp is replaced.
  const int program = c.noTmpdir ? ::open(args[0].c_str(), O_RDONLY | O_CLOEXEC) : -1;
  if (asNobody || asOwnUser) (void)::chown(at.run.c_str(), user, user);  // Qt wants its own
  sigset_t all, before;
  sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, &before);
  const pid_t pid = ::fork();
  if (pid != 0) ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (pid == 0) {  // only async-signal-safe calls from here to exec
    ::dup2(stdoutFd, 1);
    ::dup2(err[1], 2);
    if (c.closedPipe) ::dup2(closed[1], c.closedPipe);
    for (const int fd : {out[0], out[1], err[0], err[1], closed[1]})
      if (fd >= 0) ::close(fd);
    zv::test::CloseAboveStdioAtExec();  // nothing the test's caller left open
    if (!holdAt.empty()) line.KeepAcrossExec();
    ::umask(022);
    SetSignals(c);
    const bool ready = ::chdir(at.work.c_str()) == 0 &&
                       (!c.limit || ::setrlimit(RLIMIT_FSIZE, &limit) == 0) &&
                       (!c.memory || ::setrlimit(RLIMIT_AS, &memory) == 0) &&
                       (!c.files || ::setrlimit(RLIMIT_NOFILE, &files) == 0) &&
                       OwnMounts(c.noTmpdir ? at.slashTmp.c_str() : nullptr, c.noProc) &&
                       JoinGroup(groupProcs.c_str()) &&
                       (!(asNobody || asOwnUser) ||
                        (::setgroups(0, nullptr) == 0 && ::setgid(user) == 0 && ::setuid(user) == 0)) &&
                       (!c.processes || ::setrlimit(RLIMIT_NPROC, &processes) == 0);
    if (ready && program >= 0) ::fexecve(program, argv.data(), envp.data());
    if (ready) ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  if (closed[1] >= 0) ::close(closed[1]);
  if (stdoutFd != out[1] && stdoutFd >= 0) ::close(stdoutFd);
  if (program >= 0) ::close(program);
  line.Started();
  Outcome o;
  if (pid > 0 && !holdAt.empty()) {
    o.held = AtTheHold(pid, c, line, o);
  } else if (pid > 0 && c.signal && c.signalOnce) {
    c.signalOnce();
    ::kill(pid, *c.signal);
  }
  Drain(out[0], err[0], o);
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid)
    o.exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (IsWindow(c)) fs::remove(args[0]);
  return o;
}

// The lines the tool itself wrote on stderr (not the libraries' warnings).
QStringList ToolLines(const std::string& err, const std::string& tool) {
  QStringList lines;
  size_t at = 0;
  while (at < err.size()) {
    const size_t end = std::min(err.find('\n', at), err.size());
    const std::string line = err.substr(at, end - at);
    if (line.starts_with(tool + ":")) lines << Shown(line);
    at = end + 1;
  }
  return lines;
}

}  // namespace

Q_DECLARE_METATYPE(const ToolCase*)

class ToolFilesTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void touchesTheFileNamedOnly_data();
  void touchesTheFileNamedOnly();
  void neverLosesAUsersFile_data();
  void neverLosesAUsersFile();
  void keepsGoodManners_data();
  void keepsGoodManners();
  void endsWellOnARealSystem_data();
  void endsWellOnARealSystem();
  void holdsUnderPressure_data();
  void holdsUnderPressure();
  void endsByAnySignalLeavingNothing_data();
  void endsByAnySignalLeavingNothing();
  void drawsWholeOrSaysWhyUnderLimits_data();
  void drawsWholeOrSaysWhyUnderLimits();
  void needsNoDisplayAndEndsWhileOneNeverAnswers();
  void windowLeavesNoRuntimeFolderOnAnySignal();
};

namespace {

// A PNG picture of w x h pixels, its colours made from seed.
std::vector<uint8_t> Png(int w, int h, int seed) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb((x * 7 + seed * 40) & 255, (y * 5) & 255, (x ^ y) & 255));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  img.save(&buffer, "PNG");
  return {bytes.begin(), bytes.end()};
}

// A settings file of exactly the size limit (16 MiB).
std::string Ini16() {
  const std::string head = "[Form]\nF1_X=40\n[File]\nZFold=";
  return head + std::string((16 << 20) - head.size() - 1, 'a') + "\n";
}

}  // namespace

// The drawings the rows use, and what zv-save writes of them.
void ToolFilesTest::initTestCase() {
  for (const char* tool : {"zv-save", "zv-info", "zv-render", "zv-gen", "zemlovar"})
    if (!fs::exists(ToolPath(tool))) QSKIP("the tools are not built");
  zv::test::JwwBuilder a(600), b(600);
  a.line({.att = {}, .end_x = 10});
  b.line({.att = {}, .end_x = 20}).line({.att = {}, .end_y = 30});
  zv::test::JwwBuilder c(700);  // carries an image larger than kBelowImage
  c.line({.att = {}, .end_x = 10}).carried(u"big.png", std::vector<uint8_t>(200 << 10, 0x42));
  zv::test::JwwBuilder d(700);  // two image texts naming carried files no folder takes
  d.line({.att = {}, .end_x = 10});
  for (const std::u16string name : {u"%temp%sub/img0.bmp", u"%temp%sub/img1.bmp"}) {
    zv::TEntJwwMoji text{};
    text.str = u"^@BM" + name + u",40,40";
    d.text(text).carried(name, std::vector<uint8_t>(20, 1));
  }
  zv::test::JwwBuilder huge(zv::test::kPlanVersion);  // long enough to be ended mid-write
  zv::test::BuildPlan(huge, 400000, 1, {1, 2, 3});
  zv::test::JwwBuilder many(700);  // 600 carried files, each shown by an image text
  many.line({.att = {}, .end_x = 10});
  for (int i = 0; i < 600; ++i) {
    const std::u16string name = u"img" + QString::number(i).toStdU16String() + u".bmp";
    zv::TEntJwwMoji text{};
    text.str = u"^@BM%temp%" + name + u",4,4";
    many.text(text).carried(name, std::vector<uint8_t>(64, static_cast<uint8_t>(i)));
  }
  zv::test::JwwBuilder images(zv::test::kPlanVersion);  // texts, and carried images shown
  zv::test::BuildPlan(images, 3000, 1, Png(64, 48, 0));
  for (int i = 0; i < 30; ++i) {
    const std::u16string name = u"pic" + QString::number(i).toStdU16String() + u".png";
    zv::TEntJwwMoji text{};
    text.att.nLayer = 4, text.att.nPenColor = 1, text.att.nPenStyle = 1;
    text.start_x = 400.0 * (i % 6), text.start_y = 400.0 * (i / 6);
    text.str = u"^@BM%temp%" + name + u",300,300";
    images.text(text).carried(name, Png(160, 120, i));
  }
  // A line and a carried PNG cut after its first data chunk, whose header
  // says 60000 x 60000 (DAMAGED) or 20000 x 20000 (DAMAGED20K).
  const auto damaged = [](uint32_t side) {
    zv::test::JwwBuilder drawing(700);
    zv::TEntJwwMoji text{};
    text.start_x = -40, text.start_y = -20;
    text.str = u"^@BM%temp%cut.png,80,40";
    drawing.line({.att = {}, .end_x = 100}).text(text).carried(u"cut.png", zv::test::CutPngBytes({side, side}));
    return drawing.build();
  };
  zv::test::JwwBuilder deep(zv::test::kPlanVersion);  // a block tree too big to read whole
  zv::test::BuildDeep(deep, 10'000'000'000, 1);
  zv::test::JwsBuilder part(600), good(600);
  part.header.hd.jwVer = 229;
  auto& contents = Contents();
  contents = {{"old", "old"},
              {"A", Bytes(a.build())},
              {"B", Bytes(b.build())},
              {"C", Bytes(c.build())},
              {"cut", Bytes(a.build()).substr(0, a.build().size() - 8)},
              {"V229", Bytes(part.build())},
              {"P", Bytes(good.build())},
              {"D", Bytes(d.build())},
              {"HUGE", Bytes(huge.build())},
              {"MANY", Bytes(many.build())},
              {"IMAGES", Bytes(images.build())},
              {"DEEP", Bytes(deep.build())},
              {"DAMAGED", Bytes(damaged(60000))},
              {"DAMAGED20K", Bytes(damaged(20000))},
              {"ini16", Ini16()},
              {"oldpng", kPngSignature + "an old picture"},
              {"text", "notes\n"},
              {"ini", "[Form]\nF1_X=40\nF1_Y=30\n\n[Disp]\nOpa1=0.25\n\n"},
              {"sjisini", "[File]\r\n" + kSjisFolder + "\r\n[Form]\r\nF1_X=40\r\n"}};
  for (const char* tag : {"A", "B"}) {
    Places at;
    Make(at, {{"in.jww", std::string(tag) + " 0644"}});
    const Outcome o = Run({"reference", {"zv-save", "in.jww", "out.jww"}, {}, {}}, at);
    QCOMPARE(o.exit, 0);
    const std::string written = Slurp(at.work / "out.jww");
    QVERIFY(written.size() > kSizeLimit);
    contents[std::string("R") + tag] = written;
  }
}

namespace {

void AddRows(const std::vector<ToolCase>& cases) {
  QTest::addColumn<const ToolCase*>("row");
  for (const ToolCase& c : cases) QTest::newRow(c.what) << &c;
}

// What Qt may make at the root of the file system when it has no
// temporary folder.
std::vector<std::string> RuntimeFoldersAtTheRoot() {
  std::vector<std::string> made;
  for (const auto& e : fs::directory_iterator("/"))
    if (e.path().filename().native().starts_with("runtime-")) made.push_back(e.path().native());
  return made;
}

void Check(const ToolCase& c) {
  if (c.asRoot && ::geteuid() != 0)
    QSKIP(c.processes      ? "needs root: it runs the tool as a user of its own under a process limit"
          : c.unprivileged ? "needs root: it runs the tool as another user"
                           : "needs root: a file of the row belongs to another user");
  if (c.plain && !fs::exists(PlainToolPath(c.args[0])))
    QSKIP("needs the tools built without sanitizers (./test.sh builds them in build/release)");
  std::optional<MemoryGroup> group;
  if (c.groupMiB && group.emplace(*c.groupMiB).Procs().empty())
    QSKIP(qPrintable("needs a child memory group with its limit, which cannot be made here: " +
                     QString::fromStdString(group->Why())));
  if (c.noTmpdir && ::geteuid() != 0) QSKIP("needs root: the tool gets a /tmp of its own");
  if (c.noProc && ::geteuid() != 0) QSKIP("needs root: the tool gets an empty /proc");
  const std::vector<std::string> atRoot = RuntimeFoldersAtTheRoot();
  Places at(c.noTmpdir);
  Make(at, c.before);
  const Outcome o = Run(c, at, group ? group->Procs() : std::string());
  QCOMPARE(RuntimeFoldersAtTheRoot(), atRoot);
  QCOMPARE(Shown(Describe(at.slashTmp)), QStringList());  // what the tool had for /tmp
  if (!c.holdAt.empty()) QVERIFY2(o.held, qPrintable("never held at " + QString::fromStdString(c.holdAt)));
  QCOMPARE(o.exit, c.exit);
  const QStringList said = ToolLines(o.err, c.args[0]);
  QCOMPARE(said.size(), c.said.empty() ? 0 : c.times);
  for (const QString& line : said) QVERIFY2(line.contains(Shown(c.said)), qPrintable(line));
  QVERIFY2(o.out.find(c.printed) != std::string::npos, o.out.c_str());
  if (c.quiet) QCOMPARE(Shown(o.err), QString());
  if (c.peakMiB) {
    QVERIFY2(o.peakKiB > 0, "the tool's memory could not be read");
    QVERIFY2(o.peakKiB < *c.peakMiB * 1024, qPrintable(QString::number(o.peakKiB)));
  }
  QCOMPARE(Shown(Describe(at)), Shown(c.after));
  QCOMPARE(Shown(Describe(at.tmp)), QStringList());
  QVERIFY2(fs::is_empty(at.tmp), "a folder is left in the temporary folder");
}

// The row of the running test function.
void CheckRow() {
  QFETCH(const ToolCase*, row);
  Check(*row);
}

}  // namespace

void ToolFilesTest::touchesTheFileNamedOnly_data() { AddRows(Cases()); }

void ToolFilesTest::touchesTheFileNamedOnly() { CheckRow(); }

void ToolFilesTest::neverLosesAUsersFile_data() { AddRows(UserFileCases()); }

void ToolFilesTest::neverLosesAUsersFile() { CheckRow(); }

void ToolFilesTest::keepsGoodManners_data() { AddRows(MannersCases()); }

void ToolFilesTest::keepsGoodManners() { CheckRow(); }

void ToolFilesTest::endsWellOnARealSystem_data() { AddRows(RealSystemCases()); }

void ToolFilesTest::endsWellOnARealSystem() { CheckRow(); }

void ToolFilesTest::holdsUnderPressure_data() { AddRows(PressureCases()); }

void ToolFilesTest::holdsUnderPressure() { CheckRow(); }

void ToolFilesTest::endsByAnySignalLeavingNothing_data() { AddRows(SignalCases()); }

void ToolFilesTest::endsByAnySignalLeavingNothing() { CheckRow(); }

namespace {

// What zv-render writes and says of a drawing without any limit, by tag.
struct Reference {
  int exit = -1;
  std::string said, picture;
};

const Reference& ReferenceOf(const ToolCase& c, const std::string& tag) {
  static std::map<std::string, Reference> references;
  if (const auto it = references.find(tag); it != references.end()) return it->second;
  Places at;
  Make(at, c.before);
  const Outcome o = Run(c, at);
  return references[tag] = {o.exit, o.err, Slurp(at.work / "t.png")};
}

}  // namespace

// Drawings drawn by the tools built without sanitizers under a table of
// address-space and open-file limits: a drawing with texts and carried
// images, and a damaged one whose block tree is too deep to read whole
// (drawn as far as it reads, exit 3). Each run writes the very picture it
// writes without a limit and says the same, or says on one line that
// memory ran out or what is too big or too few (exit 1, OUT as it was); it
// never ends by a signal or hangs, and leaves nothing. Under limits well
// above what a run needs (an address space several times its peak, 24
// descriptors) it draws whole.
void ToolFilesTest::drawsWholeOrSaysWhyUnderLimits_data() {
  QTest::addColumn<QString>("drawing");
  QTest::addColumn<int>("memoryMiB");
  QTest::addColumn<int>("files");
  QTest::addColumn<bool>("whole");
  for (const int mib : {80, 120, 160, 200, 240, 280, 320, 400, 600})
    QTest::newRow(qPrintable(QStringLiteral("address space %1 MiB").arg(mib)))
        << "images" << mib << 0 << false;
  for (const int n : {4, 6, 8, 10, 12, 14, 16})
    QTest::newRow(qPrintable(QStringLiteral("%1 descriptors").arg(n))) << "images" << 0 << n << false;
  QTest::newRow("address space 3000 MiB draws whole") << "images" << 3000 << 0 << true;
  QTest::newRow("24 descriptors draw whole") << "images" << 0 << 24 << true;
  for (const int mib : {300, 450, 600})
    QTest::newRow(qPrintable(QStringLiteral("damaged, address space %1 MiB").arg(mib)))
        << "deep" << mib << 0 << false;
  QTest::newRow("damaged, address space 3000 MiB draws whole") << "deep" << 3000 << 0 << true;
}

void ToolFilesTest::drawsWholeOrSaysWhyUnderLimits() {
  QFETCH(QString, drawing);
  QFETCH(int, memoryMiB);
  QFETCH(int, files);
  QFETCH(bool, whole);
  if (!fs::exists(PlainToolPath("zv-render")))
    QSKIP("needs the tools built without sanitizers (./test.sh builds them in build/release)");
  const std::string tag = drawing.toStdString();
  const std::string in = tag + ".jww";
  ToolCase c{.what = "", .args = {"zv-render", in, "t.png", "--size", "600x400"},
             .before = {{in, tag == "deep" ? "DEEP 0644" : "IMAGES 0644"}}, .runtimeDir = false,
             .plain = true};
  const Reference& reference = ReferenceOf(c, tag);
  QVERIFY(reference.picture.starts_with(kPngSignature));
  if (memoryMiB) c.memory = rlim_t(memoryMiB) << 20;
  if (files) c.files = files;
  Places at;
  Make(at, c.before);
  const Outcome o = Run(c, at);
  if (o.exit == reference.exit) {
    QCOMPARE(Shown(o.err), Shown(reference.said));
    QVERIFY2(Slurp(at.work / "t.png") == reference.picture, "another picture than without a limit");
  } else {
    QVERIFY2(!whole, qPrintable("exit " + QString::number(o.exit) + ": " + Shown(o.err)));
    QCOMPARE(o.exit, 1);
    const std::string& said = o.err;
    QVERIFY2(said.starts_with("zv-render: ") && said.find('\n') == said.size() - 1,
             qPrintable(Shown(said)));
    QVERIFY2(said.find("memory") != said.npos || said.find("too big") != said.npos ||
                 said.find("open-file limit") != said.npos,
             qPrintable(Shown(said)));
    QCOMPARE(Shown(Describe(at)), Shown(c.before));
  }
  QVERIFY2(fs::is_empty(at.tmp), "something is left in the temporary folder");
}

namespace {

// A display that takes connections and never answers them (an abstract
// socket, so that nothing is made on disk); its number is Number().
class SilentDisplay {
 public:
  SilentDisplay() : number_(3000 + ::getpid() % 20000) {
    listening_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const int len = std::snprintf(address.sun_path + 1, sizeof address.sun_path - 1,
                                  "/tmp/.X11-unix/X%d", number_);
    const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + len);
    ok_ = listening_ >= 0 && ::bind(listening_, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
          ::listen(listening_, 8) == 0;
    taker_ = std::thread([this] {
      std::vector<int> taken;
      pollfd fd{listening_, POLLIN, 0};
      while (!done_) {
        if (::poll(&fd, 1, 50) <= 0) continue;
        taken.push_back(::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC));
        const std::lock_guard lock(mutex_);
        ++connections_;
        connected_.notify_all();
      }
      for (const int t : taken) ::close(t);
    });
  }
  ~SilentDisplay() {
    done_ = true;
    taker_.join();
    if (listening_ >= 0) ::close(listening_);
  }
  bool Ok() const { return ok_; }
  std::vector<std::string> Environment() const {
    return {"QT_QPA_PLATFORM=xcb", "DISPLAY=:" + std::to_string(number_)};
  }
  // Waits until a program has connected, to wait for an answer for ever.
  void WaitForConnection() {
    std::unique_lock lock(mutex_);
    connected_.wait(lock, [this] { return connections_ > 0; });
  }

 private:
  int number_;
  int listening_ = -1;
  bool ok_ = false;
  std::atomic<bool> done_ = false;
  std::mutex mutex_;
  std::condition_variable connected_;
  int connections_ = 0;
  std::thread taker_;
};

bool HasXcb() {
  return QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms/libqxcb.so");
}

}  // namespace

// A display that never answers: zv-render needs none and draws; the window
// waits on it while Qt starts, and SIGTERM, sent once it has connected,
// still ends it at once, leaving nothing.
void ToolFilesTest::needsNoDisplayAndEndsWhileOneNeverAnswers() {
  if (!HasXcb()) QSKIP("needs Qt's xcb platform plug-in");
  SilentDisplay display;
  QVERIFY(display.Ok());
  Check({.what = "", .args = {"zv-render", "a.jww", "t.png"},
         .before = {{"a.jww", "A 0644"}}, .after = {{"a.jww", "A 0644"}, {"t.png", "png 0644"}},
         .env = display.Environment(), .runtimeDir = false, .quiet = true});
  Check({.what = "", .args = {"zemlovar"}, .exit = 128 + SIGTERM, .signal = SIGTERM,
         .env = display.Environment(), .runtimeDir = false,
         .signalOnce = [&] { display.WaitForConnection(); }});
}

// The window started without a runtime folder and sent SIGTERM where it is
// held in its start (its runtime folder just made, its settings written
// back, each image folder made), or SIGTERM and SIGHUP at once when it is
// up (as a logout sends them): each run ends by a signal or closes, and
// leaves no runtime folder, no temporary file and no settings but whole ones.
void ToolFilesTest::windowLeavesNoRuntimeFolderOnAnySignal() {
  std::vector<ToolCase> runs;
  for (const char* at : {"mkdtemp:1", "rename:zemlovar.ini", "mkdir:TEMP1", "mkdir:TEMP2"})
    runs.push_back({.what = "early", .args = {"zemlovar"}, .signal = SIGTERM, .runtimeDir = false,
                    .holdAt = at});
  for (int i = 0; i < 6; ++i)
    runs.push_back({.what = "twice", .args = {"zemlovar"}, .runtimeDir = false, .thenSignal = SIGHUP});
  const Folder whole = {{"zemlovar.ini", "settings 0644"}, {"~/.config/QtProject.conf", "qt 0644"}};
  for (const ToolCase& c : runs) {
    const std::vector<std::string> atRoot = RuntimeFoldersAtTheRoot();
    Places at;
    const Outcome o = Run(c, at);
    const std::string when = std::string(c.what) + " " + c.holdAt;
    QVERIFY2(o.held, qPrintable(QString::fromStdString(when) + ": never held"));
    QVERIFY2(o.exit == 0 || o.exit == 128 + SIGTERM || o.exit == 128 + SIGHUP,
             qPrintable(QString::fromStdString(when) + ": exit " + QString::number(o.exit)));
    QVERIFY2(fs::is_empty(at.tmp), qPrintable(QString::fromStdString(when) + ": " +
                                              Shown(Describe(at.tmp)).join(", ")));
    QCOMPARE(RuntimeFoldersAtTheRoot(), atRoot);
    for (const auto& [name, what] : Describe(at))
      QVERIFY2(whole.contains(name) && whole.at(name) == what,
               qPrintable(QString::fromStdString(when) + ": " + Shown(name) + " " + Shown(what)));
  }
}

QTEST_MAIN(ToolFilesTest)
#include "tool_files_test.moc"
