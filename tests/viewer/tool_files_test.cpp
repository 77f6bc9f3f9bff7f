// The tools touch the files they are named and no others, and report what
// they could not do. Each row runs one tool in a fresh folder (under a
// file-size limit, or as an ordinary user, where the row says so: as root
// the tool runs as nobody), with its arguments as raw bytes, and compares
// the exit status, what the tool said and every entry of the folder
// afterwards: contents, mode, links. The temporary folder the tool is given
// must be empty afterwards.
// First: the builder has a member named emit, which Qt's headers define away.
#include "support/JwsBuilder.h"
#include "support/TempDir.h"

#include <QtTest>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr rlim_t kSizeLimit = 512;  // bytes; every output of the rows is larger
constexpr uid_t kNobody = 65534;

// Two names in Shift-JIS bytes, no UTF-8, differing in their first byte.
const std::string kSjis1 = "\x90}\x96\xca.jww";
const std::string kSjis2 = "\x8c}\x96\xca.jww";
// "\x83e.jww" as a program that replaces bad bytes with U+FFFD would name it.
const std::string kNamesake = "\xEF\xBF\xBD" "e.jww";
const std::string kLongName = std::string(246, 'n') + ".jww";  // 250 bytes

// A folder's entries: name (relative, as bytes) -> "TAG MODE" for a file,
// where TAG names its contents, or "-> TARGET" for a symbolic link.
using Folder = std::map<std::string, std::string>;

struct ToolCase {
  const char* what;
  std::vector<std::string> args;  // the tool, then its arguments
  Folder before;
  Folder after;
  int exit = 0;
  std::string said = {};  // the tool's one line on stderr holds this; "" when silent
  std::string printed = {};
  bool limited = false;       // run under the file-size limit
  bool unprivileged = false;  // run as an ordinary user
};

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
       1, "Cannot create file", {}, false, true},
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
       1, "File I/O Error", {}, true},
      {"zv-render past the file-size limit",
       {"zv-render", "a.jww", "t.png"},
       {{"a.jww", "A 0644"}, {"t.png", "old 0644"}},
       {{"a.jww", "A 0644"}, {"t.png", "old 0644"}},
       1, "cannot write t.png", {}, true},
      {"zv-gen past the file-size limit",
       {"zv-gen", "plan", "200", "t.jww"},
       {{"t.jww", "old 0644"}},
       {{"t.jww", "old 0644"}},
       1, "cannot write t.jww", {}, true},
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
       2, "cannot read: JWS-Version Error"},
  };
  return cases;
}

fs::path ToolPath(const std::string& name) { return fs::path(QT_TESTCASE_BUILDDIR "/../bin") / name; }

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

std::string TagOf(const std::string& bytes) {
  for (const auto& [tag, known] : Contents())
    if (known == bytes) return tag;
  return std::to_string(bytes.size()) + " other bytes";
}

std::string Octal(unsigned mode) {
  return QString::number(mode, 8).rightJustified(4, QLatin1Char('0')).toStdString();
}

Folder Describe(const fs::path& dir) {
  Folder out;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().lexically_relative(dir).native();
    struct stat st {};
    ::lstat(it->path().c_str(), &st);
    if (S_ISLNK(st.st_mode))
      out[name] = "-> " + fs::read_symlink(it->path()).native();
    else if (!S_ISDIR(st.st_mode))
      out[name] = TagOf(Slurp(it->path())) + " " + Octal(st.st_mode & 07777);
  }
  return out;
}

void Make(const fs::path& dir, const Folder& folder) {
  for (const auto& [name, what] : folder) {
    const fs::path p = dir / name;
    fs::create_directories(p.parent_path());
    if (what.starts_with("-> ")) {
      fs::create_symlink(what.substr(3), p);
      continue;
    }
    const size_t space = what.find(' ');
    Spit(p, Contents().at(what.substr(0, space)));
    ::chmod(p.c_str(), static_cast<mode_t>(std::stoul(what.substr(space + 1), nullptr, 8)));
  }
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

// Where a row runs: the folder it works in, the temporary folder and the
// runtime folder the tool is given, and a copy of the tools an unprivileged
// user may run.
struct Places {
  zv::test::TempDir base;  // Qt's cannot remove names that are no UTF-8
  fs::path work, tmp, run, bin;
  Places() {
    const fs::path& b = base.path();
    work = b / "work", tmp = b / "tmp", run = b / "run", bin = b / "bin";
    for (const fs::path& p : {work, tmp, run, bin}) fs::create_directories(p);
    // An unprivileged tool must reach its files and write into these.
    fs::permissions(b, fs::perms(0755));
    fs::permissions(work, fs::perms(0777));
    fs::permissions(tmp, fs::perms(0777));
    fs::permissions(run, fs::perms(0700));
  }
};

struct Outcome {
  int exit = -1;
  std::string out, err;
};

// The environment of the tool: this one with its own temporary and runtime
// folders; no leak check for a tool run as another user.
std::vector<std::string> Environment(const Places& at, bool otherUser) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string_view v(*e);
    if (v.starts_with("TMPDIR=") || v.starts_with("XDG_RUNTIME_DIR=")) continue;
    if (otherUser && (v.starts_with("ASAN_OPTIONS=") || v.starts_with("LSAN_OPTIONS="))) continue;
    env.emplace_back(v);
  }
  env.push_back("TMPDIR=" + at.tmp.native());
  env.push_back("XDG_RUNTIME_DIR=" + at.run.native());
  if (otherUser) env.push_back("ASAN_OPTIONS=detect_leaks=0");
  return env;
}

std::vector<char*> Pointers(std::vector<std::string>& v) {
  std::vector<char*> out;
  for (auto& s : v) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Reads both pipes to their end.
void Drain(int outFd, int errFd, Outcome& o) {
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* into[2] = {&o.out, &o.err};
  int open = 2;
  while (open > 0 && ::poll(fds, 2, 60000) > 0) {
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !fds[i].revents) continue;
      char buf[4096];
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        into[i]->append(buf, static_cast<size_t>(n));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

Outcome Run(const ToolCase& c, const Places& at) {
  const bool asNobody = c.unprivileged && ::geteuid() == 0;
  fs::path tool = ToolPath(c.args[0]);
  if (asNobody) {  // the build folder may be closed to other users
    fs::copy_file(tool, at.bin / c.args[0], fs::copy_options::overwrite_existing);
    tool = at.bin / c.args[0];
  }
  std::vector<std::string> args = c.args;
  args[0] = tool.native();
  std::vector<std::string> env = Environment(at, asNobody);
  std::vector<char*> argv = Pointers(args), envp = Pointers(env);
  int out[2], err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {  // only async-signal-safe calls from here to exec
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    for (const int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
    ::umask(022);
    const rlimit limit{kSizeLimit, kSizeLimit};
    const bool ready = ::chdir(at.work.c_str()) == 0 &&
                       (!c.limited || ::setrlimit(RLIMIT_FSIZE, &limit) == 0) &&
                       (!asNobody || (::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 &&
                                      ::setuid(kNobody) == 0));
    if (ready) ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  Outcome o;
  Drain(out[0], err[0], o);
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid)
    o.exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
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

class ToolFilesTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void touchesTheFileNamedOnly_data();
  void touchesTheFileNamedOnly();
};

// The drawings the rows use, and what zv-save writes of them.
void ToolFilesTest::initTestCase() {
  for (const char* tool : {"zv-save", "zv-info", "zv-render", "zv-gen"})
    if (!fs::exists(ToolPath(tool))) QSKIP("the tools are not built");
  zv::test::JwwBuilder a(600), b(600);
  a.line({.att = {}, .end_x = 10});
  b.line({.att = {}, .end_x = 20}).line({.att = {}, .end_y = 30});
  zv::test::JwsBuilder part(600);
  part.header.hd.jwVer = 229;
  auto& contents = Contents();
  contents = {{"old", "old"}, {"A", Bytes(a.build())}, {"B", Bytes(b.build())},
              {"V229", Bytes(part.build())}};
  for (const char* tag : {"A", "B"}) {
    Places at;
    Make(at.work, {{"in.jww", std::string(tag) + " 0644"}});
    const Outcome o = Run({"reference", {"zv-save", "in.jww", "out.jww"}, {}, {}}, at);
    QCOMPARE(o.exit, 0);
    const std::string written = Slurp(at.work / "out.jww");
    QVERIFY(written.size() > kSizeLimit);
    contents[std::string("R") + tag] = written;
  }
}

void ToolFilesTest::touchesTheFileNamedOnly_data() {
  QTest::addColumn<int>("row");
  for (size_t i = 0; i < Cases().size(); ++i)
    QTest::newRow(Cases()[i].what) << static_cast<int>(i);
}

void ToolFilesTest::touchesTheFileNamedOnly() {
  QFETCH(int, row);
  const ToolCase& c = Cases()[static_cast<size_t>(row)];
  Places at;
  Make(at.work, c.before);
  const Outcome o = Run(c, at);
  QCOMPARE(o.exit, c.exit);
  const QStringList said = ToolLines(o.err, c.args[0]);
  if (c.said.empty()) {
    QCOMPARE(said, QStringList());
  } else {
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.front().contains(Shown(c.said)), qPrintable(said.front()));
  }
  QVERIFY2(o.out.find(c.printed) != std::string::npos, o.out.c_str());
  QCOMPARE(Shown(Describe(at.work)), Shown(c.after));
  QCOMPARE(Shown(Describe(at.tmp)), QStringList());
  QVERIFY2(fs::is_empty(at.tmp), "a folder is left in the temporary folder");
}

QTEST_MAIN(ToolFilesTest)
#include "tool_files_test.moc"
