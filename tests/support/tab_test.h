#pragma once
// The base of the "Ajuda" and "Sobre" tab tests: the window shown with the tab in front, the
// tab's widgets by object name, each shown text against its golden file in tests/data, and the
// checks of the labels and of the scrolling page that both tabs are built the same way.
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringDecoder>
#include <QtTest>
#include <optional>

#include "tests/support/window.h"
#include "ui/main_window.h"

namespace orvasta::testing {

// `line` as a failure message shows it: a character one cannot see or tell from a plain space
// (em space, narrow no-break space, tab, carriage return, zero-width ones) as <U+XXXX>, and so
// is each space at the end of the line.
inline QString visible(QStringView line) {
  qsizetype end = line.size();
  while (end > 0 && line[end - 1] == u' ') --end;
  QString shown;
  for (qsizetype i = 0; i < line.size(); ++i) {
    const QChar c = line[i];
    const bool plain = c == u' ' ? i < end : c.isSurrogate() || (c.isPrint() && !c.isSpace());
    if (plain)
      shown += c;
    else
      shown += QStringLiteral("<U+%1>").arg(
          QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0'));
  }
  return shown;
}

// The character at `column` of `line` by its code point, and as itself when it is visible.
inline QString describe_character(QStringView line, qsizetype column) {
  if (column >= line.size()) return QStringLiteral("the end of the line");
  const QString code = visible(line.mid(column, 1));
  if (code.startsWith(QStringLiteral("<U+"))) return code.mid(1, code.size() - 2);
  return QStringLiteral("U+%1 \"%2\"")
      .arg(QString::number(line[column].unicode(), 16).toUpper().rightJustified(4, u'0'), code);
}

// Empty when the texts are equal; else the first line where they differ, with its number, the
// column and both characters there, and both lines with their invisible characters shown.
inline QString text_difference(const QString& name, const QString& expected,
                               const QString& actual) {
  if (expected == actual) return {};
  const QStringList want = expected.split(u'\n');
  const QStringList got = actual.split(u'\n');
  qsizetype n = 0;
  while (n < want.size() && n < got.size() && want[n] == got[n]) ++n;
  // split() gives one line more than there are line breaks: a text that runs out of lines
  // ended with its last one, without a line break after it.
  const auto shown = [](const QStringList& lines, qsizetype at) {
    if (at < lines.size()) return QLatin1Char('"') + visible(lines[at]) + QLatin1Char('"');
    return QStringLiteral("<no such line: the text ends with line %1, without a line break>")
        .arg(lines.size());
  };
  QString where = QStringLiteral("%1 differs from line %2").arg(name).arg(n + 1);
  if (n < want.size() && n < got.size()) {
    const QString& a = want[n];
    const QString& b = got[n];
    qsizetype column = 0;
    while (column < a.size() && column < b.size() && a[column] == b[column]) ++column;
    where += QStringLiteral(", column %1 (expected %2, actual %3)")
                 .arg(column + 1)
                 .arg(describe_character(a, column), describe_character(b, column));
  }
  return QStringLiteral("%1; %2 characters expected, %3 shown\n   expected: %4\n   actual:   %5")
      .arg(where)
      .arg(expected.size())
      .arg(actual.size())
      .arg(shown(want, n), shown(got, n));
}

// A golden file's text, byte for byte as UTF-8: no line-end translation, and a byte order mark
// or a malformed sequence is an error rather than quietly dropped or replaced.
struct Golden {
  QString text;
  QString error;  // empty when the file was read
};

inline Golden read_golden(const QString& name) {
  // Relative to the test's working folder (the test sources, also under Wine) or to this file.
  const QString path = QFINDTESTDATA(QStringLiteral("../data/") + name);
  QFile file(path);
  if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
    return {{}, QStringLiteral("no golden file tests/data/%1").arg(name)};
  QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
  const QString text = decoder(file.readAll());
  if (decoder.hasError()) return {{}, QStringLiteral("%1 is not UTF-8").arg(path)};
  return {text, {}};
}

// With ORVASTA_WRITE_GOLDEN_DIR set, a text that differs from its golden file (or has none) is
// written under that folder by the golden file's name, to be looked at and copied over it.
inline void write_for_review(const QString& name, const QString& text) {
  const QString folder = qEnvironmentVariable("ORVASTA_WRITE_GOLDEN_DIR");
  if (folder.isEmpty()) return;
  const QString path = QDir(folder).filePath(name);
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(text.toUtf8());
}

class TabTest : public QObject {
  Q_OBJECT

 public:
  // `page`: the tab page's object name.
  explicit TabTest(const char* page) : page_(page) {}

 protected:
  QFrame* tab_page() const { return fixture_->in_window<QFrame>(page_); }

  // Every widget of the tab is reached this way: by its object name.
  template <typename T>
  T* find(const QString& name) const {
    return find_in<T>(tab_page(), name);
  }
  template <typename T>
  T* find(const char* name) const {
    return find<T>(QString::fromLatin1(name));
  }

  // The rows of texts_data: a golden file under tests/data and the text the tab shows.
  virtual void add_texts() = 0;
  // The rows of labels_data (label_row).
  virtual void add_labels() = 0;
  // The rows of vertical_spaces_data (space_row).
  virtual void add_vertical_spaces() = 0;

  static void text_row(const char* golden, const QString& shown) {
    QTest::newRow(golden) << QString::fromLatin1(golden) << shown;
  }
  static void label_row(const char* name, const char* parent, const char* family, int point_size,
                        bool bold, Qt::Alignment justification, bool wraps) {
    QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(parent)
                        << QString::fromLatin1(family) << point_size << bold << int(justification)
                        << wraps;
  }
  static void space_row(const char* upper, const char* lower, int gap) {
    QTest::addRow("%s to %s", upper, lower)
        << QString::fromLatin1(upper) << QString::fromLatin1(lower) << gap;
  }

  // The space between `widget` and the inside of its parent (its contents rectangle) on each
  // side.
  static QMargins space_in_parent(const QWidget* widget) {
    const QRect inside = widget->parentWidget()->contentsRect();
    const QRect at = widget->geometry();
    return {at.left() - inside.left(), at.top() - inside.top(), inside.right() - at.right(),
            inside.bottom() - at.bottom()};
  }

  // The height of `lines` drawn one below the other in `font`, without wrapping.
  static int height_of_lines(const QStringList& lines, const QFont& font) {
    return QFontMetrics(font)
        .boundingRect(QRect(0, 0, 100000, 100000), 0, lines.join(u'\n'))
        .height();
  }

 private slots:
  void initTestCase() {
    fixture_.emplace();
    QVERIFY(fixture_->show(page_));
  }

  // Each text as the tab shows it, whole, against its golden file: a lost, doubled or
  // look-alike character, a changed indent or line break fails.
  void texts_data() {
    QTest::addColumn<QString>("golden");
    QTest::addColumn<QString>("shown");
    add_texts();
  }

  void texts() {
    QFETCH(QString, golden);
    QFETCH(QString, shown);
    const Golden file = read_golden(golden);
    if (!file.error.isEmpty() || file.text != shown) write_for_review(golden, shown);
    QVERIFY2(file.error.isEmpty(), qUtf8Printable(file.error));
    QVERIFY2(file.text == shown, qUtf8Printable(text_difference(golden, file.text, shown)));
    // Accented letters are single precomposed characters, also in a text changed together with
    // its golden file.
    QVERIFY(shown == shown.normalized(QString::NormalizationForm_C));
  }

  // Each label in its own font (never the label style's "Arial" 10 bold) with its line
  // justification, in its frame or box. A label without a wrap length shows every stored line
  // as one screen line, however long.
  void labels_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("point_size");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<int>("justification");
    QTest::addColumn<bool>("wraps");
    add_labels();
  }

  void labels() {
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QString, family);
    QFETCH(int, point_size);
    QFETCH(bool, bold);
    QFETCH(int, justification);
    QFETCH(bool, wraps);
    auto* label = find<QLabel>(name);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->font().family(), family);
    QCOMPARE(label->font().pointSize(), point_size);
    QCOMPARE(label->font().bold(), bold);
    QCOMPARE(int(label->alignment() & Qt::AlignHorizontal_Mask), justification);
    QCOMPARE(label->parentWidget(), find<QWidget>(parent));
    if (auto* box = qobject_cast<QGroupBox*>(label->parentWidget())) {
      // The boxes keep the toolkit's look and have a 10 px inner margin.
      QVERIFY(box->styleSheet().isEmpty());
      QCOMPARE(box->layout()->contentsMargins(), QMargins(10, 10, 10, 10));
    }
    QCOMPARE(label->wordWrap(), wraps);
    if (!wraps) QCOMPARE(label->size(), label->sizeHint());
  }

  void every_label_is_plain_text() { QCOMPARE(labels_not_plain_text(tab_page()), QStringList()); }

  // Space outside each widget, on the sides the layout names; neighbours' spaces add up. An
  // enclosing frame as "upper" measures from its top, as "lower" to its bottom.
  void vertical_spaces_data() {
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("lower");
    QTest::addColumn<int>("gap");
    add_vertical_spaces();
  }

  void vertical_spaces() {
    QFETCH(QString, upper);
    QFETCH(QString, lower);
    QFETCH(int, gap);
    const QWidget* a = find<QWidget>(upper);
    const QWidget* b = find<QWidget>(lower);
    const QRect ra = rect_in_window(a);
    const QRect rb = rect_in_window(b);
    if (b->isAncestorOf(a))
      QCOMPARE(rb.bottom() - ra.bottom(), gap);
    else if (a->isAncestorOf(b))
      QCOMPARE(rb.top() - ra.top(), gap);
    else
      QCOMPARE(rb.top() - (ra.bottom() + 1), gap);
  }

  // The page: a drawing area with the default background and no horizontal scroll bar, the
  // inner frame without margin in it; the vertical scroll bar reaches the whole content.
  void page() {
    auto* area = find<QScrollArea>("canvas");
    QVERIFY(area->styleSheet().isEmpty());
    QCOMPARE(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    auto* inner = find<QFrame>("scrollable_frame");
    QCOMPARE(area->widget(), inner);
    QCOMPARE(inner->layout()->contentsMargins(), QMargins());
    QCOMPARE(area->verticalScrollBar()->maximum(),
             std::max(0, inner->height() - area->viewport()->height()));
  }

 private:
  const char* page_;
  std::optional<WindowFixture> fixture_;
};

}  // namespace orvasta::testing
