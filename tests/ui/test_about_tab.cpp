// The "Sobre" tab: its texts against their golden files, the team's line and the citation built
// from the maker, the wrap lengths and where each piece stands on the page.
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QtTest>

#include "tests/support/tab_test.h"
#include "tests/support/window.h"
#include "ui/about_texts.h"
#include "ui/main_window.h"
#include "ui/maker.h"
#include "ui/wrap_length.h"

using namespace orvasta;
using orvasta::testing::rect_in_window;

namespace {

// The width a line takes on screen: its trailing spaces take none.
int drawn_width_px(const QString& line, const QFont& font) {
  qsizetype end = line.size();
  while (end > 0 && line[end - 1] == u' ') --end;
  return qCeil(QFontMetricsF(font).horizontalAdvance(line.left(end)));
}

}  // namespace

class TestAboutTab : public testing::TabTest {
  Q_OBJECT

 public:
  TestAboutTab() : TabTest("about_tab") {}

 protected:
  // The team's line and the citation are built from the maker: they are checked against it
  // (texts_follow_the_maker), which stays the one place that names them.
  void add_texts() override {
    const auto label = [this](const char* name) { return find<QLabel>(name)->text(); };
    const auto caption = [this](const char* name) { return find<QGroupBox>(name)->title(); };
    text_row("about/title.txt", label("title_label"));
    text_row("about/intro.txt", label("intro_label"));
    text_row("about/factors_caption.txt", caption("factors_frame"));
    text_row("about/factors.txt", label("factors_label"));
    text_row("about/objective_caption.txt", caption("objective_frame"));
    text_row("about/objective.txt", label("objective_label"));
    text_row("about/devs_caption.txt", caption("devs_frame"));
    text_row("about/authors_caption.txt", caption("authors_frame"));
  }

  // Every label but the title has a wrap length (wrap_lengths).
  void add_labels() override {
    label_row("title_label", "scrollable_frame", "Helvetica", 12, true, Qt::AlignLeft, false);
    label_row("intro_label", "scrollable_frame", "Verdana", 10, false, Qt::AlignLeft, true);
    label_row("factors_label", "factors_frame", "Verdana", 10, false, Qt::AlignLeft, true);
    label_row("objective_label", "objective_frame", "Verdana", 10, false, Qt::AlignLeft, true);
    label_row("devs_label", "devs_frame", "Verdana", 10, false, Qt::AlignHCenter, true);
    label_row("authors_label", "authors_frame", "Verdana", 10, false, Qt::AlignLeft, true);
  }

  // Stacked from the top of the inner frame, which has no margin: the title's own 10 px above
  // it, boxes 20 px apart, the last box's 10 px below it.
  void add_vertical_spaces() override {
    space_row("scrollable_frame", "title_label", 10);
    space_row("title_label", "intro_label", 15);
    space_row("intro_label", "factors_frame", 15);
    space_row("factors_frame", "objective_frame", 20);
    space_row("objective_frame", "devs_frame", 20);
    space_row("devs_frame", "authors_frame", 20);
    space_row("authors_frame", "scrollable_frame", 10);
  }

 private slots:
  // The team stands alone where no contact address was given, and the citation names the web
  // address only where one was. The version cited is the version without its release number,
  // with that version's date.
  void maker_texts_data() {
    QTest::addColumn<QString>("contact");
    QTest::addColumn<QString>("homepage");
    QTest::addColumn<QString>("devs");
    QTest::addColumn<QString>("citation");
    const QString cited = QString::fromUtf8(
        "EQUIPE ORVASTA. OrvASTA: Simulador de Concentração de CO₂. "
        "Versão: 1.5, 21/10/2025.");
    QTest::newRow("neither") << ""
                             << ""
                             << "Equipe OrvASTA" << cited;
    QTest::newRow("a contact") << "equipe@orvasta.br"
                               << ""
                               << "Equipe OrvASTA: equipe@orvasta.br" << cited;
    QTest::newRow("a homepage") << ""
                                << "https://orvasta.br"
                                << "Equipe OrvASTA"
                                << cited + " Disponível em: https://orvasta.br.";
  }
  void maker_texts() {
    QFETCH(QString, contact);
    QFETCH(QString, homepage);
    QFETCH(QString, devs);
    QFETCH(QString, citation);
    const QByteArray contact_bytes = contact.toUtf8();
    const QByteArray homepage_bytes = homepage.toUtf8();
    const Maker who{"Equipe OrvASTA", contact_bytes.constData(), homepage_bytes.constData()};
    QCOMPARE(devs_text(who), devs);
    QCOMPARE(abnt_citation_text(who), citation);
  }

  // The tab shows the maker's texts as the build configured them; a build given no addresses
  // names no one but the team.
  void texts_follow_the_maker() {
    QCOMPARE(find<QLabel>("devs_label")->text(), devs_text(maker));
    QCOMPARE(find<QLabel>("authors_label")->text(), abnt_citation_text(maker));
    if (!*maker.contact && !*maker.homepage) {
      QCOMPARE(find<QLabel>("devs_label")->text(), QStringLiteral("Equipe OrvASTA"));
      QVERIFY(!find<QLabel>("authors_label")->text().contains(QStringLiteral("Disponível")));
    }
  }

  // Each wrapping label breaks its lines at spaces within its wrap length, no wider, and is
  // exactly as tall as those lines. Guards against Qt choosing its own width (a plain word-wrap
  // label came out at about half the width) and against a label cut off or padded below.
  void wrap_lengths_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("wrap_px");
    QTest::addColumn<bool>("wraps");
    QTest::newRow("intro") << "intro_label" << 1000 << true;
    QTest::newRow("factors") << "factors_label" << 1000 << false;
    QTest::newRow("objective") << "objective_label" << 1000 << false;
    QTest::newRow("devs") << "devs_label" << 1000 << false;
    // The citation wraps at 650 px, not at the 1000 px of the other texts; with no web address
    // it fits one line.
    QTest::newRow("authors") << "authors_label" << 650 << (*maker.homepage != '\0');
  }

  void wrap_lengths() {
    QFETCH(QString, name);
    QFETCH(int, wrap_px);
    QFETCH(bool, wraps);
    auto* label = find<QLabel>(name);
    QVERIFY(label->width() <= wrap_px);
    const QStringList stored = label->text().split(QLatin1Char('\n'));
    const QStringList expected = wrap_at_spaces(label->text(), label->font(), wrap_px);
    QCOMPARE(expected.size() > stored.size(), wraps);
    QCOMPARE(label_lines(label->text(), label->font(), label->width()), expected);
    // As wide as its widest line, with a pixel of slack for a glyph's overhang.
    int widest_px = 0;
    for (const QString& line : expected)
      widest_px = std::max(widest_px, drawn_width_px(line, label->font()));
    QVERIFY2(label->width() - widest_px >= 0 && label->width() - widest_px <= 1,
             qPrintable(QStringLiteral("%1 for %2").arg(label->width()).arg(widest_px)));
    QCOMPARE(label->height(), height_of_lines(expected, label->font()));
    QCOMPARE(label->height(), label->heightForWidth(label->width()));
  }

  // On a label of its own: a long line is broken at spaces within the wrap length and the
  // label is as wide as its widest line; a short text keeps its natural width in one line.
  void set_wrap_length_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("measure");  // the text whose width is the wrap length
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("long line") << "abc abc abc abc abc abc abc"
                               << "abc abc abc"
                               << QStringList{"abc abc abc ", "abc abc abc ", "abc"};
    QTest::newRow("short text") << "kurz"
                                << "kurz und gut" << QStringList{"kurz"};
    QTest::newRow("stored breaks kept") << "ab cd\nef"
                                        << "ab cd ef" << QStringList{"ab cd", "ef"};
    QTest::newRow("indent is no break") << "      abcdefgh"
                                        << "abc" << QStringList{"      abcdefgh"};
    QTest::newRow("long word alone") << "a abcdefghij b"
                                     << "a abc" << QStringList{"a ", "abcdefghij ", "b"};
    // At the wrap length itself Qt would break after the hyphen; at the label's width it
    // breaks at the space.
    QTest::newRow("break at the space, not the hyphen")
        << "abcdefghijklmnopq xx ar-condicionado"
        << "abcdefghijklmnopq xx ar-c" << QStringList{"abcdefghijklmnopq xx ", "ar-condicionado"};
  }

  void set_wrap_length() {
    QFETCH(QString, text);
    QFETCH(QString, measure);
    QFETCH(QStringList, lines);
    QLabel label;
    label.setTextFormat(Qt::PlainText);
    label.setText(text);
    label.setFont(QFont(QStringLiteral("Verdana"), 10, QFont::Normal));
    const QFontMetricsF metrics(label.font());
    const int wrap_px = qCeil(metrics.horizontalAdvance(measure));
    QCOMPARE(wrap_at_spaces(text, label.font(), wrap_px), lines);
    orvasta::set_wrap_length(&label, wrap_px);
    QCOMPARE(label.text(), text);
    QVERIFY(label.wordWrap());
    int widest_px = 0;
    for (const QString& line : lines)
      widest_px = std::max(widest_px, drawn_width_px(line, label.font()));
    if (widest_px <= wrap_px) {
      QVERIFY(label.width() <= wrap_px);
      // A pixel of slack at most: Qt's layout may need it for a glyph's overhang.
      QVERIFY(label.width() - widest_px <= 1);
    }
    QCOMPARE(label_lines(text, label.font(), label.width()), lines);
    QCOMPARE(label.heightForWidth(label.width()), height_of_lines(lines, label.font()));
  }

  // From the drawing area's left edge: boxes across the full width, their labels 15 px inside
  // them (the box's 10 px margin and their own 5 px); the developers and the citation centred.
  void horizontal_placement() {
    const QRect frame = rect_in_window(find<QFrame>("scrollable_frame"));
    for (const char* name : {"title_label", "intro_label"})
      QCOMPARE(rect_in_window(find<QWidget>(name)).left(), frame.left());
    for (const char* name : {"factors_frame", "objective_frame", "devs_frame", "authors_frame"}) {
      const QRect box = rect_in_window(find<QWidget>(name));
      QCOMPARE(box.left(), frame.left());
      QCOMPARE(box.right(), frame.right());
    }
    for (const char* name : {"factors_label", "objective_label", "devs_label", "authors_label"}) {
      const QMargins space = space_in_parent(find<QWidget>(name));
      QCOMPARE(space.top(), 15);
      QCOMPARE(space.bottom(), 15);
      if (qstrcmp(name, "devs_label") == 0 || qstrcmp(name, "authors_label") == 0)
        QVERIFY2(qAbs(space.left() - space.right()) <= 1, name);
      else
        QCOMPARE(space.left(), 15);
    }
  }
};

ORVASTA_GUI_TEST_MAIN(TestAboutTab)
#include "test_about_tab.moc"
