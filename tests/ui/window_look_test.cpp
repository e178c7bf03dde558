// The main window as laid out: controls, sizes, texts, colours, fonts, keyboard, frame, and the
// first show.
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRawFont>
#include <QScreen>
#include <QTextLayout>
#include <QtTest>

#include "ui/activity_list.h"
#include "ui/look.h"
#include "ui/panel.h"
#include "window_fixture.h"

using namespace quillbox;
using namespace quillbox::test;

namespace {

// Valid folders, no address: no server, both fields in their normal colour.
struct QuietWindow {
  // Valid folders with an empty local IP keep the server off, and the resulting box goes into the
  // fixture's record. show is called twice because the first call only marks the window started
  // and leaves it hidden; the second makes it visible, so geometry and focus are real.
  QuietWindow() {
    program.WriteConfig(program.MakeFolder("send"), program.MakeFolder("receive"));
    window = std::make_unique<WindowUnderTest>(WindowSetup{program.Dir(), FreePort(), "", {}});
    (*window)->show();
    (*window)->show();
  }
  // Dereferences twice, through the unique_ptr and then WindowUnderTest, to reach the TForm1.
  ui::TForm1& operator*() { return **window; }
  ProgramFolder program;
  std::unique_ptr<WindowUnderTest> window;
};

// QFontInfo reports the family actually matched, not the one requested, so this fails whenever the
// system substitutes a face outside the two accepted Mincho names.
bool IsMincho(const QFont& font) {
  const QString family = QFontInfo(font).family();
  return family == QStringLiteral("ＭＳ 明朝") || family == QStringLiteral("IPAMincho");
}

}  // namespace

class WindowLookTest : public QObject {
  Q_OBJECT

 private slots:
  // Where each control lands in the window's client area, at 96 dpi.
  void controlGeometry_data() {
    // rect is in the window's client coordinates; container, when given, must be an ancestor of
    // the control.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QString>("container");
    // Panel1 starts at y 220 with height 23, so it ends at 243, the full window height checked in
    // frameOfTheWindow.
    QTest::newRow("Panel1") << "Panel1" << QRect(0, 220, 710, 23) << "";
    QTest::newRow("Panel2") << "Panel2" << QRect(0, 0, 710, 26) << "";
    // Panel5, Edit2 and Panel3 fill Panel2 edge to edge: 1+111=112, 112+516=628 and 628+81=709,
    // leaving the one-pixel border up to 710.
    QTest::newRow("Panel5") << "Panel5" << QRect(1, 1, 111, 24) << "Panel2";
    QTest::newRow("Edit2") << "Edit2" << QRect(112, 1, 516, 24) << "Panel2";
    QTest::newRow("Panel3") << "Panel3" << QRect(628, 1, 81, 24) << "Panel2";
    QTest::newRow("Panel4") << "Panel4" << QRect(0, 26, 710, 56) << "";
    QTest::newRow("Panel9") << "Panel9" << QRect(1, 27, 708, 27) << "Panel4";
    QTest::newRow("Edit1") << "Edit1" << QRect(113, 29, 516, 23) << "Panel9";
    QTest::newRow("Button3") << "Button3" << QRect(629, 29, 78, 23) << "Panel9";
    QTest::newRow("Panel11") << "Panel11" << QRect(3, 29, 110, 23) << "Panel9";
    QTest::newRow("Panel10") << "Panel10" << QRect(1, 54, 708, 27) << "Panel4";
    QTest::newRow("Edit3") << "Edit3" << QRect(113, 56, 516, 23) << "Panel10";
    QTest::newRow("Button4") << "Button4" << QRect(629, 56, 78, 23) << "Panel10";
    QTest::newRow("Panel12") << "Panel12" << QRect(3, 56, 110, 23) << "Panel10";
    QTest::newRow("ListBox1") << "ListBox1" << QRect(112, 82, 516, 138) << "";
    QTest::newRow("Panel7") << "Panel7" << QRect(0, 82, 112, 138) << "";
    QTest::newRow("Image1") << "Image1" << QRect(1, 83, 110, 113) << "Panel7";
    QTest::newRow("Panel8") << "Panel8" << QRect(1, 196, 110, 23) << "Panel7";
    QTest::newRow("Panel6") << "Panel6" << QRect(628, 82, 82, 138) << "";
    QTest::newRow("Button2") << "Button2" << QRect(629, 110, 80, 109) << "Panel6";
    // Button1 runs from y 83 to 110 (83+27), exactly where Button2 begins.
    QTest::newRow("Button1") << "Button1" << QRect(629, 83, 80, 27) << "Panel6";
  }

  void controlGeometry() {
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    QFETCH(QString, container);
    QuietWindow window;
    auto* control = (*window).findChild<QWidget*>(name);
    QVERIFY(control != nullptr);
    // mapTo adds up the offsets of every enclosing container, so nested controls are compared in
    // window coordinates.
    QCOMPARE(QRect(control->mapTo(&*window, QPoint(0, 0)), control->size()), rect);
    if (!container.isEmpty()) {
      // isAncestorOf accepts any depth, so a control two containers down still passes.
      QVERIFY((*window).findChild<QWidget*>(container)->isAncestorOf(control));
    }
  }

  void frameOfTheWindow() {
    QuietWindow window;
    ui::TForm1& form = *window;
    QCOMPARE(form.windowTitle(), QStringLiteral("Quillbox"));
    // Equal minimum and maximum sizes keep the window at this fixed size.
    QCOMPARE(form.size(), QSize(710, 243));
    QCOMPARE(form.minimumSize(), form.maximumSize());
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    // The window stays on top and can be minimised and closed, but not maximised.
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!form.windowIcon().isNull());
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // Placed before the frame is known: off by at most the frame's width.
    QVERIFY((form.frameGeometry().center() - screenCentre).manhattanLength() <= 8);
  }

  void textsColoursAndFonts() {
    QuietWindow window;
    ui::TForm1& form = *window;
    QCOMPARE(form.Panel1->Text(),
             QStringLiteral("共有先端末のブラウザに共有アドレスを入力または、ＱＲコードを読み取り "
                            "< QBX：Quillbox >に接続"));
    QCOMPARE(form.Panel5->Text(), QStringLiteral("共有アドレス"));
    QCOMPARE(form.Panel11->Text(), QStringLiteral("QBX→端末"));
    QCOMPARE(form.Panel12->Text(), QStringLiteral("QBX←端末"));
    QCOMPARE(form.Panel8->Text(), QStringLiteral("共有アドレスQR"));
    QCOMPARE(form.Button1->text(), QStringLiteral("リスト初期化"));
    QCOMPARE(form.Button2->text(), QStringLiteral("終了"));
    QCOMPARE(form.Button3->text(), QStringLiteral("送信フォルダ"));
    QCOMPARE(form.Button4->text(), QStringLiteral("受信フォルダ"));

    // Edit2 only shows the share address, while both folder fields accept typing.
    QVERIFY(form.Edit2->isReadOnly());
    QVERIFY(!form.Edit1->isReadOnly() && !form.Edit3->isReadOnly());
    QCOMPARE(form.Edit2->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(form.Edit2->palette().color(QPalette::Base), ui::kSkyBlue);
    QCOMPARE(form.Edit1->palette().color(QPalette::Base), ui::kSilver);
    QCOMPARE(form.Edit3->palette().color(QPalette::Base), ui::kSilver);
    QCOMPARE(form.ListBox1->palette().color(QPalette::Base), ui::kSilver);
    QCOMPARE(form.Panel3->Background(), ui::kRed);
    for (ui::TPanel* panel : {form.Panel6, form.Panel7, form.Panel8}) {
      QCOMPARE(panel->palette().color(QPalette::Light), ui::kSkyBlue);
      QCOMPARE(panel->palette().color(QPalette::Dark), ui::kSkyBlue);
    }
    QCOMPARE(form.Panel1->frameShadow(), QFrame::Raised);
    QCOMPARE(form.Panel1->lineWidth(), 1);
    // Panel1 has a raised outer frame around an inner body whose frameShadow property is sunken;
    // Panel2 returns itself as its body.
    QCOMPARE(form.Panel1->Body().property("frameShadow").toInt(), int(QFrame::Sunken));
    QCOMPARE(&form.Panel2->Body(), static_cast<QWidget*>(form.Panel2));  // no inner bevel

    // The three caption panels share one 13-pixel, fixed-pitch, non-bold Mincho face; the family
    // name goes into the failure text.
    for (ui::TPanel* label : {form.Panel5, form.Panel11, form.Panel12}) {
      const QFont font = label->TextFont();
      QVERIFY2(IsMincho(font), qPrintable(QFontInfo(font).family()));
      QCOMPARE(font.pixelSize(), 13);
      QVERIFY(font.fixedPitch());
      QVERIFY(!font.bold());
    }
    QVERIFY2(IsMincho(form.Edit2->font()), qPrintable(QFontInfo(form.Edit2->font()).family()));
    QCOMPARE(form.Edit2->font().pixelSize(), 15);
    QVERIFY(form.Edit2->font().bold());
    // The status indicator uses a 13-pixel font that must not resolve to Mincho.
    QCOMPARE(form.Panel3->TextFont().pixelSize(), 13);
    QVERIFY(!IsMincho(form.Panel3->TextFont()));
  }

  // The status line's "<" and ">" are drawn from one face that has them both. With the default
  // face, the Japanese before "<" pulled it into the Mincho fallback, where it looks like "く",
  // while ">" after "Quillbox" stayed in the default face.
  void statusLineBracketsMatch() {
    QuietWindow window;
    const ui::TPanel* status = (*window).Panel1;
    const QString text = status->Text();
    // A one-line layout in the panel's own font splits the text into glyph runs per face, so each
    // bracket's run shows the face chosen after fallback.
    QTextLayout layout(text, status->TextFont());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList faces;
    for (const QChar bracket : {QChar(u'<'), QChar(u'>')}) {
      // Each single-character range must come from one run, so one face.
      const QList<QGlyphRun> runs = layout.glyphRuns(int(text.indexOf(bracket)), 1);
      QCOMPARE(runs.size(), 1);
      const QRawFont face = runs[0].rawFont();
      QVERIFY2(face.supportsCharacter(bracket), qPrintable(face.familyName()));
      faces << face.familyName();
    }
    QVERIFY2(faces[0] == faces[1], qPrintable(faces.join(QStringLiteral(" / "))));
  }

  // Tab moves between ListBox1, Button2 and Button1 only, in that order.
  void tabOrder() {
    QuietWindow window;
    ui::TForm1& form = *window;
    std::vector<QWidget*> tabStops;
    QWidget* widget = form.ListBox1;
    // Walks the focus chain from ListBox1, collecting visible tab-focusable widgets until the
    // first one comes round again. The 1000-step bound ends the loop if the chain never returns to
    // it.
    for (int step = 0; step < 1000; ++step) {
      if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(&form)) {
        if (!tabStops.empty() && widget == tabStops.front()) break;
        tabStops.push_back(widget);
      }
      widget = widget->nextInFocusChain();
    }
    const std::vector<QWidget*> expected{form.ListBox1, form.Button2, form.Button1};
    QVERIFY(tabStops == expected);
  }

  // The first show is the event loop's, before the splash is over: the window stays hidden.
  void firstShowHidesLaterShowsStay() {
    const ProgramFolder program;
    WindowUnderTest window(WindowSetup{program.Dir(), FreePort(), "", {}});
    // Started() stays false until the first show, which sets it and keeps the window hidden. Every
    // later show, including one after hide, works normally.
    QVERIFY(!window->Started());
    window->show();
    QVERIFY(!window->isVisible());
    QVERIFY(window->Started());
    window->show();
    QVERIFY(window->isVisible());
    window->hide();
    window->show();
    QVERIFY(window->isVisible());
  }

  void exitEndsTheEventLoop_data() {
    // Both ways out must end the loop: clicking Button2 and closing the window.
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("Button2") << false;
    QTest::newRow("close box") << true;
  }

  void exitEndsTheEventLoop() {
    QFETCH(bool, closeBox);
    QuietWindow window;
    ui::TForm1& form = *window;
    // A zero-delay timer fires only once exec below is running, so the close or click happens
    // inside the event loop.
    QTimer::singleShot(0, &form, [&form, closeBox] {
      if (closeBox) {
        form.close();
      } else {
        QTest::mouseClick(form.Button2, Qt::LeftButton);
      }
    });
    // If the window never ends the loop, this timer makes exec return 1 after ten seconds and the
    // compare fails instead of hanging.
    QTimer::singleShot(10000, [] { QCoreApplication::exit(1); });  // bound, should it hang
    QCOMPARE(QCoreApplication::exec(), 0);
  }
};

// QTEST_MAIN supplies main, with the application object the widgets need.
QTEST_MAIN(WindowLookTest)
#include "window_look_test.moc"
