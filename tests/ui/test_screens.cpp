// The window's start size and its logo on small and scaled screens. CTest runs this program once
// per screen of tests/ui/screens/ (Qt's offscreen platform, its logical DPI as Windows sets it
// for 125, 150 and 200 %); each run checks the window against the row of its own screen.
#include <QtGlobal>
#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include "tests/support/window.h"
#include "ui/start_geometry.h"

using namespace orvasta;
using namespace orvasta::testing;

namespace {

struct ScreenCase {
  QSize available;  // logical pixels
  qreal ratio;
  QSize window;  // the window's inside at start
};

// The offscreen platform frames a window with 2 device pixels on each side, which Qt gives in
// whole logical pixels.
const ScreenCase screen_cases[] = {
    {{1920, 1080}, 1.0, {1000, 700}},  // the one every other test runs on
    {{1366, 768}, 1.0, {1000, 700}},
    {{1280, 720}, 1.5, {1000, 700}},  // 1920 × 1080 at 150 %: 702 px fit in 720
    {{1280, 660}, 1.5, {1000, 658}},  // the same with a taskbar of 90 px
    {{960, 540}, 2.0, {958, 538}},
    {{640, 480}, 1.25, {636, 476}},  // 2 device px are 1.6 px, taken as 2
};

const ScreenCase* case_of(const QScreen& screen) {
  for (const ScreenCase& c : screen_cases)
    if (c.available == screen.availableGeometry().size() &&
        qFuzzyCompare(c.ratio, screen.devicePixelRatio()))
      return &c;
  return nullptr;
}

QImage filled(int side_px, Qt::GlobalColor colour) {
  QImage image(side_px, side_px, QImage::Format_ARGB32);
  image.fill(colour);
  return image;
}

// Builds and shows the window in `folder` as the working directory.
std::unique_ptr<WindowFixture> window_started_in(const QString& folder) {
  const QString previous = QDir::currentPath();
  QDir::setCurrent(folder);
  auto win = std::make_unique<WindowFixture>();
  const bool shown = win->show();
  QDir::setCurrent(previous);
  if (!shown) qFatal("the window never showed");
  return win;
}

}  // namespace

class TestScreens : public QObject {
  Q_OBJECT

 private slots:
  void fitted_start_geometry_data() {
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<std::optional<QRect>>("expected");
    const QMargins windows_frame(8, 31, 8, 8);
    QTest::newRow("room to spare")
        << QRect(0, 0, 1920, 1040) << windows_frame << std::optional<QRect>();
    QTest::newRow("exactly enough")
        << QRect(0, 0, 1016, 739) << windows_frame << std::optional<QRect>();
    QTest::newRow("one pixel short in height")
        << QRect(0, 0, 1016, 738) << windows_frame << std::optional(QRect(8, 31, 1000, 699));
    // 1920 × 1080 at 150 % with the taskbar below.
    QTest::newRow("150 %") << QRect(0, 0, 1280, 688) << windows_frame
                           << std::optional(QRect(140, 31, 1000, 649));
    QTest::newRow("too narrow, centred in height")
        << QRect(0, 0, 900, 1000) << windows_frame << std::optional(QRect(8, 161, 884, 700));
    // A taskbar at the left or top moves the available area's corner.
    QTest::newRow("taskbar at the top left")
        << QRect(60, 40, 800, 600) << windows_frame << std::optional(QRect(68, 71, 784, 561));
    QTest::newRow("a second screen to the left") << QRect(-1366, 0, 1366, 728) << windows_frame
                                                 << std::optional(QRect(-1183, 31, 1000, 689));
  }
  void fitted_start_geometry() {
    QFETCH(QRect, available);
    QFETCH(QMargins, frame);
    QFETCH(std::optional<QRect>, expected);
    QCOMPARE(orvasta::fitted_start_geometry(QSize(1000, 700), available, frame), expected);
  }

  // The window keeps 1000 × 700 where they fit and else fills the screen's available area,
  // its frame and title bar inside it.
  void window_starts_inside_the_screen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    const ScreenCase* expected = case_of(*screen);
    QVERIFY2(expected, qPrintable(QStringLiteral("no row for the screen %1 × %2 at %3")
                                      .arg(screen->availableGeometry().width())
                                      .arg(screen->availableGeometry().height())
                                      .arg(screen->devicePixelRatio())));
    QTemporaryDir empty;
    const auto win = window_started_in(empty.path());
    QCOMPARE(win->w->size(), expected->window);
    QVERIFY(!win->w->windowHandle()->frameMargins().isNull());
    QVERIFY(screen->availableGeometry().contains(win->w->frameGeometry()));
  }

  // logo2.png beside its @2x: the @2x is drawn on a scaled screen, the 1x at 100 %, always at
  // the 1x's size on screen; a @2x that cannot be used falls back to the 1x.
  void logo_for_the_screen_data() {
    QTest::addColumn<QString>("two_x");
    QTest::addColumn<bool>("two_x_usable");
    QTest::newRow("@2x") << "image" << true;
    QTest::newRow("no @2x") << "none" << false;
    QTest::newRow("@2x of another size") << "wrong size" << false;
    QTest::newRow("@2x not an image") << "text" << false;
    QTest::newRow("@2x a FIFO") << "fifo" << false;
  }
  void logo_for_the_screen() {
    QFETCH(QString, two_x);
    QFETCH(bool, two_x_usable);
    QTemporaryDir folder;
    const QDir dir(folder.path());
    QVERIFY(filled(40, Qt::blue).save(dir.filePath(QStringLiteral("logo2.png"))));
    const QString two_x_path = dir.filePath(QStringLiteral("logo2@2x.png"));
    if (two_x == "image") QVERIFY(filled(80, Qt::red).save(two_x_path));
    if (two_x == "wrong size") QVERIFY(filled(96, Qt::red).save(two_x_path));
#ifdef Q_OS_WIN
    if (two_x == "fifo") QSKIP("Windows has no FIFOs that a folder could hold");
#else
    if (two_x == "fifo") QCOMPARE(::mkfifo(two_x_path.toLocal8Bit().constData(), 0600), 0);
    ::alarm(20);  // a read that blocks ends the test instead of hanging it
#endif
    if (two_x == "text") {
      QFile text(two_x_path);
      QVERIFY(text.open(QIODevice::WriteOnly) && text.write("not a picture") > 0);
    }
    const auto win = window_started_in(folder.path());
#ifndef Q_OS_WIN
    ::alarm(0);
#endif

    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    const QPixmap logo = win->in_window<QLabel>("logo_label")->pixmap();
    QCOMPARE(logo.devicePixelRatio(), ratio);
    QCOMPARE(logo.size(), (QSizeF(40, 40) * ratio).toSize());
    QCOMPARE(logo.deviceIndependentSize(), QSizeF(40, 40));
    const QColor expected = ratio > 1 && two_x_usable ? Qt::red : Qt::blue;
    QCOMPARE(logo.toImage().pixelColor(logo.width() / 2, logo.height() / 2), expected);

    const QList<QSize> icon_sizes = win->w->windowIcon().availableSizes();
    QCOMPARE(icon_sizes.contains(QSize(80, 80)), two_x_usable);
    QVERIFY(icon_sizes.contains(QSize(40, 40)));
  }

  // Moved to a screen of another scale, the window shows the logo at that screen's.
  void logo_follows_the_window_to_another_screen() {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.size() < 2) QSKIP("a single screen");
    QTemporaryDir empty;
    const auto win = window_started_in(empty.path());
    const QLabel* label = win->in_window<QLabel>("logo_label");
    QCOMPARE(label->pixmap().devicePixelRatio(), screens[0]->devicePixelRatio());
    win->w->move(screens[1]->geometry().topLeft() + QPoint(50, 50));
    QTRY_COMPARE(win->w->windowHandle()->screen(), screens[1]);
    QCOMPARE(label->pixmap().devicePixelRatio(), screens[1]->devicePixelRatio());
    QCOMPARE(label->pixmap().deviceIndependentSize(), QSizeF(48, 48));
  }

  // Without a logo of one's own the built-in one is shown, its @2x on a scaled screen.
  void built_in_logo_for_the_screen() {
    QTemporaryDir empty;
    const auto win = window_started_in(empty.path());
    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    const QPixmap logo = win->in_window<QLabel>("logo_label")->pixmap();
    QCOMPARE(logo.deviceIndependentSize(), QSizeF(48, 48));
    QCOMPARE(logo.size(), (QSizeF(48, 48) * ratio).toSize());
    if (ratio == 2) {
      QImage two_x(QStringLiteral(":/orvasta/logo2@2x.png"));
      two_x.setDevicePixelRatio(2);
      QCOMPARE(logo.toImage().convertToFormat(two_x.format()), two_x);
    }
    QCOMPARE(win->w->windowIcon().availableSizes(), (QList<QSize>{{48, 48}, {96, 96}}));
  }
};

ORVASTA_GUI_TEST_MAIN(TestScreens)
#include "test_screens.moc"
