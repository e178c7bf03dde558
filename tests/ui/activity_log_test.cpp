// The activity log: lines from the real server arrive in order; the list's extent and view.
#include <QFontMetrics>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>
#include <atomic>
#include <thread>

#include "ui/activity_list.h"
#include "window_fixture.h"

using namespace quillbox;
using namespace quillbox::test;

namespace {

// A window serving a send folder that holds file-0.txt ... file-(count-1).txt.
struct ServingWindow {
  // The config names both folders, so the window starts its own server; the check throws unless
  // that server listens on the chosen port, so later requests surely reach it.
  explicit ServingWindow(int count) {
    const std::string send = program.MakeFolder("send");
    for (int i = 0; i < count; ++i) WriteFile(send + "/file-" + std::to_string(i) + ".txt", "x");
    program.WriteConfig(send, program.MakeFolder("receive"));
    window = std::make_unique<WindowUnderTest>(WindowSetup{program.Dir(), port, "127.0.0.1", {}});
    if ((*window)->ServerThread() == nullptr ||
        (*window)->ServerThread()->Port() != port) {
      throw std::runtime_error("the server did not start");
    }
  }
  // Downloads run one at a time on the calling thread, so requests reach the server in the order
  // of i.
  void Download(int i) const { GetBody(port, "/download/file-" + std::to_string(i) + ".txt"); }
  // The file number a log line names, or -1.
  static int FileNumber(const QString& line) {
    const qsizetype at = line.lastIndexOf(QStringLiteral("file-"));
    // For example, "... DownLoad: file-12.txt" gives "12.txt" after the five characters of
    // "file-", then chopped(4) drops ".txt" and toInt gives 12.
    return at < 0 ? -1 : line.mid(at + 5).chopped(4).toInt();
  }
  std::vector<int> Listed() const {
    std::vector<int> numbers;
    for (int row = 0; row < (*window)->ListBox1->count(); ++row) {
      numbers.push_back(FileNumber((*window)->ListBox1->item(row)->text()));
    }
    return numbers;
  }

  ProgramFolder program;
  uint16_t port = FreePort();
  std::unique_ptr<WindowUnderTest> window;
};

// Half-open: Range(2, 5) is {2, 3, 4}.
std::vector<int> Range(int from, int to) {
  std::vector<int> numbers;
  for (int i = from; i < to; ++i) numbers.push_back(i);
  return numbers;
}

}  // namespace

class ActivityLogTest : public QObject {
  Q_OBJECT

 private slots:
  // Served while the window is still hidden (the splash is up): the lines are there, in order.
  void linesArriveInRequestOrder() {
    const int count = 40;
    ServingWindow serving(count);
    // The lines must reach the list while the window is hidden, not only after it is shown.
    QVERIFY(!(*serving.window)->isVisible());
    for (int i = 0; i < count; ++i) serving.Download(i);
    // Lines reach the list through the hand-off asynchronously, so the count is polled with events
    // processed for up to 10 s.
    QTRY_COMPARE_WITH_TIMEOUT((*serving.window)->ListBox1->count(), count, 10000);
    QCOMPARE(serving.Listed(), Range(0, count));
    // Adding lines must not select any of them.
    QVERIFY((*serving.window)->ListBox1->selectedItems().isEmpty());
  }

  // Clearing while a client keeps downloading: the list then holds the later lines, in order.
  // The client holds back its second half until the clear, so some lines surely follow it.
  void clearingWhileLinesArrive() {
    const int count = 30;
    const int firstHalf = 10;
    ServingWindow serving(count);
    std::atomic<bool> cleared{false};
    std::atomic<int> requested{0};
    std::jthread client([&] {
      for (int i = 0; i < count; ++i) {
        for (int wait = 0; i == firstHalf && !cleared && wait < 2000; ++wait) {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        serving.Download(i);
        requested = i + 1;
      }
    });
    QTRY_VERIFY_WITH_TIMEOUT((*serving.window)->ListBox1->count() >= 5, 10000);
    QTest::mouseClick((*serving.window)->Button1, Qt::LeftButton);
    cleared = true;
    QTRY_VERIFY_WITH_TIMEOUT(requested == count, 20000);
    // The last download's line is awaited so the list is complete before it is compared.
    QTRY_VERIFY_WITH_TIMEOUT(!serving.Listed().empty() && serving.Listed().back() == count - 1,
                             10000);
    const std::vector<int> listed = serving.Listed();
    QVERIFY(listed.front() >= 5 && listed.front() <= firstHalf);
    QCOMPARE(listed, Range(listed.front(), count));
  }

  void extentGrowsAndNeverShrinks() {
    const ProgramFolder program;
    WindowUnderTest window(WindowSetup{program.Dir(), FreePort(), "", {}});
    window->show();
    window->show();  // past the first show
    ui::TListBox* list = window->ListBox1;
    const QString longLine(300, QLatin1Char('W'));
    const QString shortLine = QStringLiteral("2024/01/01 10:00:00  127.0.0.1 DownLoad: a");
    // The list's extent is a line's width plus 20, as the comparisons below require.
    const int longWidth = list->fontMetrics().horizontalAdvance(longLine) + 20;

    window->AddToListBox(shortLine);
    QCOMPARE(list->ScrollWidth(), list->fontMetrics().horizontalAdvance(shortLine) + 20);
    window->AddToListBox(longLine);
    QCOMPARE(list->ScrollWidth(), longWidth);
    // The scroll bar's maximum is the extent less the viewport's width.
    QCOMPARE(list->horizontalScrollBar()->maximum(), longWidth - list->viewport()->width());
    window->AddToListBox(shortLine);
    QCOMPARE(list->ScrollWidth(), longWidth);
    // Clearing removes the lines but keeps the widest extent seen so far.
    QTest::mouseClick(window->Button1, Qt::LeftButton);
    QCOMPARE(list->count(), 0);
    QCOMPARE(list->ScrollWidth(), longWidth);
    window->AddToListBox(shortLine);
    QCOMPARE(list->ScrollWidth(), longWidth);
    QCOMPARE(list->horizontalScrollBar()->maximum(), longWidth - list->viewport()->width());
  }

  void viewFollowsNewestLine() {
    const ProgramFolder program;
    WindowUnderTest window(WindowSetup{program.Dir(), FreePort(), "", {}});
    window->show();
    window->show();
    ui::TListBox* list = window->ListBox1;
    for (int i = 0; i < 500; ++i) window->AddToListBox(QStringLiteral("line %1").arg(i));
    QCOMPARE(list->count(), 500);
    // After 500 additions the view has followed the newest line: it is fully visible and the first
    // one is scrolled out.
    const QRect newest = list->visualItemRect(list->item(499));
    QVERIFY(list->viewport()->rect().contains(newest));
    QVERIFY(!list->viewport()->rect().intersects(list->visualItemRect(list->item(0))));
    QVERIFY(list->selectedItems().isEmpty());
  }

  // The hand-off outlives the window; what is posted afterwards goes nowhere.
  void linesAfterTheWindowAreDropped() {
    const ProgramFolder program;
    auto window = std::make_unique<WindowUnderTest>(WindowSetup{program.Dir(), FreePort(), "", {}});
    // A separate owner of the hand-off, so it stays alive after the window is destroyed.
    const std::shared_ptr<ActivityLogHandOff> log = (*window)->ActivityLog();
    log->Post("before");
    window.reset();
    log->Post("after");
    // No events ran while the window lived, so "before" is still queued; "after" was posted with
    // no window and must not be kept.
    QCoreApplication::processEvents();
    QVERIFY(log->Drain() == std::vector<std::string>{"before"});
  }
};

QTEST_MAIN(ActivityLogTest)
#include "activity_log_test.moc"
