// Memory running out, made to happen: this program (one of its own, as it
// replaces the allocator) fails every allocation from a given size on while
// a FailingAllocations lives. A reader that runs out says so apart from
// damage; the window that runs out loading or drawing says so and goes on.
// First: the builders have a member named emit, which Qt's headers define away.
#include "support/JwcBuilder.h"
#include "support/JwsBuilder.h"

#include "ViewerHarness.h"

#include "formats/JwcUnit.h"
#include "formats/JwkUnit.h"
#include "formats/JwsUnit.h"
#include "platform/MemoryRoom.h"

#include <QFileInfo>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

std::atomic<size_t> failFrom{0};  // 0: every allocation is served

void* Allocate(size_t n) {
  const size_t from = failFrom.load(std::memory_order_relaxed);
  if (from != 0 && n >= from) throw std::bad_alloc();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(size_t n) { return Allocate(n); }
void* operator new[](size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

using zv::test::Drawing;
using zv::test::Line;
using zv::test::Viewer;

namespace {

// Allocations of at least `bytes` fail while it lives (or until Stop).
class FailingAllocations {
 public:
  explicit FailingAllocations(size_t bytes) { failFrom = bytes; }
  ~FailingAllocations() { Stop(); }
  FailingAllocations(const FailingAllocations&) = delete;
  FailingAllocations& operator=(const FailingAllocations&) = delete;
  static void Stop() { failFrom = 0; }
};

const QString kPartialLoad =
    QStringLiteral("メモリオーバー又はファイルが欠損しています。途中までのデータを開きます。");

constexpr int kObjects = 20000;
constexpr size_t kLarge = 64 << 10;  // each reader's lists of kObjects take more

// How a read ended.
struct Outcome {
  bool read;
  std::string message;
  bool outOfMemory;
};

template <class Doc>
Outcome Read(const std::vector<uint8_t>& bytes, size_t failingFrom) {
  Doc d;
  bool read;
  {
    const FailingAllocations failing(failingFrom);
    read = d.ReadFromMemory(bytes);
  }
  if constexpr (requires { d.LastError; })
    return {read, d.LastError, d.LastOutOfMemory};
  else
    return {read, d.LastLoad.message, d.LastLoad.outOfMemory};
}

std::vector<uint8_t> JwwLines() {
  auto b = Drawing();
  for (int i = 0; i < kObjects; ++i) b.line(Line(0, i, 100, i));
  return b.build();
}

std::vector<uint8_t> JwsLines() {
  zv::test::JwsBuilder b(700);
  for (int i = 0; i < kObjects; ++i) b.objects.line(Line(0, i, 100, i));
  return b.build();
}

template <class Builder>
std::vector<uint8_t> JwcLines() {
  Builder b;
  for (int i = 0; i < kObjects; ++i) b.line({0, float(i), 100, float(i)});
  return b.build();
}

// A drawing of texts, which take more memory than their bytes in the file.
zv::test::JwwBuilder Texts(int n) {
  auto b = Drawing();
  for (int i = 0; i < n; ++i) {
    zv::TEntJwwMoji m;
    m.att.nPenStyle = 1;
    m.att.nPenColor = 1;
    m.start_x = 0, m.start_y = i, m.end_x = 10, m.end_y = i;
    m.dSizeX = m.dSizeY = 2;
    m.strFontName = u"ＭＳ ゴシック";
    m.str = u"AB";
    b.text(m);
  }
  return b;
}

// Many lines on the same few rows: a band's list grows past a megabyte.
zv::test::JwwBuilder CrowdedLines() {
  auto b = Drawing();
  for (int i = 0; i < 100000; ++i) b.line(Line(-100, i % 2, 100, i % 2));
  return b;
}

}  // namespace

class OutOfMemoryTest : public QObject {
  Q_OBJECT
 private slots:
  void readersTellMemoryRunningOutFromDamage();
  void aLoadThatRunsOutSaysSoAndTheWindowGoesOn();
  void aDrawThatRunsOutEndsAndTheWindowGoesOn();
  void aLayerImageThatCannotBeHadKeepsTheLastView();
};

void OutOfMemoryTest::readersTellMemoryRunningOutFromDamage() {
  struct Row {
    const char* what;
    Outcome (*read)(const std::vector<uint8_t>&, size_t);
    std::vector<uint8_t> bytes;
  };
  const Row rows[] = {
      {"JWW", Read<zv::TJwwData>, JwwLines()},
      {"JWS", Read<zv::TJwsData>, JwsLines()},
      {"JWC", Read<zv::TJwcData>, JwcLines<zv::test::JwcBuilder>()},
      {"JWK", Read<zv::TJwkData>, JwcLines<zv::test::JwkBuilder>()},
  };
  for (const Row& r : rows) {
    const Outcome whole = r.read(r.bytes, 0);
    QVERIFY2(whole.read && !whole.outOfMemory, r.what);
    const Outcome failed = r.read(r.bytes, kLarge);
    QVERIFY2(!failed.read && failed.outOfMemory, r.what);
    QCOMPARE(failed.message, std::string("Out of memory"));
    const std::vector<uint8_t> cut(r.bytes.begin(), r.bytes.begin() + r.bytes.size() / 2);
    const Outcome damaged = r.read(cut, 0);
    QVERIFY2(!damaged.read && !damaged.outOfMemory && !damaged.message.empty(), r.what);
  }
}

// The read fails on the text list, which is larger than the file; the
// message box is where the allocations are served again.
void OutOfMemoryTest::aLoadThatRunsOutSaysSoAndTheWindowGoesOn() {
  Viewer v;
  const QString texts = v.Save("texts.jww", Texts(kObjects));
  QVERIFY(sizeof(zv::TEntJwwMoji) * kObjects > size_t(QFileInfo(texts).size()));
  v.form->ShowMessage = [&v](const QString& text) {
    FailingAllocations::Stop();
    v.messages << text;
  };
  {
    const FailingAllocations failing(QFileInfo(texts).size() + 1);
    v.Choose(1, texts);
  }
  QCOMPARE(v.messages, QStringList{kPartialLoad});
  QVERIFY(zv::JwwData1->LastLoad.outOfMemory);
  QVERIFY(v.Status().startsWith(QStringLiteral("描画完了：")));

  v.Choose(2, v.Save("line.jww", Drawing().line(Line(-100, 0, 100, 0))));
  QCOMPARE(v.messages.size(), 1);
  QCOMPARE(zv::JwwData2->EntLineN, 1);
  QVERIFY(!zv::JwwData2->LastLoad.outOfMemory);
}

void OutOfMemoryTest::aDrawThatRunsOutEndsAndTheWindowGoesOn() {
  Viewer v;
  v.Choose(1, v.Save("crowded.jww", CrowdedLines()));
  QVERIFY(v.messages.isEmpty());
  const QPointF onLine = Viewer::PixelOf(0, 0);
  QTest::ignoreMessage(QtWarningMsg, "zemlovar: the drawing stopped: std::bad_alloc");
  {
    const FailingAllocations failing(256 << 10);  // a band's run of lines, say
    v.form->dispDraw();
  }
  v.form->dispDraw();
  QVERIFY(v.Status().startsWith(QStringLiteral("描画完了：")));
  QVERIFY(v.Near(1, onLine, 0xFF000000));
}

// A full draw with room for one layer image and not for the other says the
// drawing stopped and shows the last good view, both layers of it; the
// next draw with room draws anew.
void OutOfMemoryTest::aLayerImageThatCannotBeHadKeepsTheLastView() {
  Viewer v;
  v.Choose(1, v.Save("crowded.jww", CrowdedLines()));
  const QPointF onLine = Viewer::PixelOf(0, 0);
  QVERIFY(v.Near(1, onLine, 0xFF000000));
  const QImage before = v.Layer(1);
  const uint64_t layer = uint64_t(before.width()) * uint64_t(before.height()) * 4;
  QTest::ignoreMessage(QtWarningMsg, "zemlovar: the drawing stopped: std::bad_alloc");
  zv::SetMemoryRoomCap(zv::kLibraryReserve + layer * 3 / 2);
  v.form->dispDraw();
  zv::SetMemoryRoomCap(UINT64_MAX);
  QVERIFY(v.Near(1, onLine, 0xFF000000));
  QCOMPARE(v.Layer(1), before);
  v.form->dispDraw();
  QVERIFY(v.Status().startsWith(QStringLiteral("描画完了：")));
  QVERIFY(v.Near(1, onLine, 0xFF000000));
}

QTEST_MAIN(OutOfMemoryTest)
#include "out_of_memory_test.moc"
