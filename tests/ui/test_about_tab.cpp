// The "Sobre" tab: its texts, the citation built from the maker's table, the wrap lengths and
// where each piece stands on the page.
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QTabWidget>
#include <QtTest>
#include <memory>
#include <optional>

#include "tests/support/window.h"
#include "ui/about_texts.h"
#include "ui/main_window.h"
#include "ui/maker.h"
#include "ui/wrap_length.h"

using namespace orvasta;
using orvasta::testing::rect_in_window;

namespace {

// The height of `lines` drawn one below the other, without wrapping.
int height_of_lines(const QStringList& lines, const QFont& font) {
  return QFontMetrics(font)
      .boundingRect(QRect(0, 0, 100000, 100000), 0, lines.join(u'\n'))
      .height();
}

// The width a line takes on screen: its trailing spaces take none.
int drawn_width_px(const QString& line, const QFont& font) {
  qsizetype end = line.size();
  while (end > 0 && line[end - 1] == u' ') --end;
  return qCeil(QFontMetricsF(font).horizontalAdvance(line.left(end)));
}

struct Person {
  const char* full_name;
  const char* email;
};

}  // namespace

class TestAboutTab : public QObject {
  Q_OBJECT

  std::optional<testing::WindowFixture> fixture_;
  MainWindow* window_ = nullptr;

  template <typename T>
  T* find(const QString& name) {
    return testing::find_in<T>(window_->about_tab, name);
  }

 private slots:
  void initTestCase() {
    fixture_.emplace();
    window_ = fixture_->w.get();
    QVERIFY(fixture_->show(&MainWindow::about_tab));
  }

  // The three paragraphs texts: their lines, the empty lines between them, the spaces at the
  // end of lines whose sentence runs on, and the final line break.
  void paragraph_texts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QList<int>>("empty_lines");
    QTest::addColumn<QList<int>>("trailing_space_lines");
    QTest::addColumn<QString>("first_line");
    QTest::addColumn<QString>("last_line");
    QTest::newRow("intro") << intro_text() << 5 << QList<int>{2, 4} << QList<int>{1, 3}
                           << QString::fromUtf8(
                                  "O OrvASTA é uma ferramenta inovadora desenvolvida para simular "
                                  "a concentração de dióxido de carbono (CO₂) em ambientes "
                                  "internos. Baseado em um conjunto de equações que consideram a "
                                  "renovação do ar (ACH) e a geração de CO₂ pelos ocupantes, ")
                           << QString::fromUtf8(
                                  "Esta ferramenta é útil para fins educativos, de pesquisa e "
                                  "análise técnica, auxiliando na compreensão dos processos de "
                                  "ventilação e seu impacto na saúde dos ocupantes.");
    QTest::newRow("factors") << factors_text() << 8 << QList<int>{3, 6} << QList<int>{}
                             << QString::fromUtf8("1. Geração de CO₂ pelos Ocupantes:")
                             << QString::fromUtf8(
                                    "   - Valor de referência para comparação com a qualidade do "
                                    "ar interno.");
    QTest::newRow("objective") << objective_text() << 5 << QList<int>{2, 4} << QList<int>{1, 3}
                               << QString::fromUtf8(
                                      "O principal objetivo do OrvASTA é proporcionar uma "
                                      "compreensão prática dos efeitos da ventilação na "
                                      "qualidade do ar. ")
                               << QString::fromUtf8(
                                      "e a quantidade de ocupantes influenciam a concentração de "
                                      "CO₂ no ambiente, auxiliando na tomada de decisões para "
                                      "melhoria do conforto e da saúde.");
  }

  void paragraph_texts() {
    QFETCH(QString, text);
    QFETCH(int, lines);
    QFETCH(QList<int>, empty_lines);
    QFETCH(QList<int>, trailing_space_lines);
    QFETCH(QString, first_line);
    QFETCH(QString, last_line);
    QVERIFY(text.endsWith(QLatin1Char('\n')) && !text.endsWith(QStringLiteral("\n\n")));
    QStringList parts = text.split(QLatin1Char('\n'));
    parts.removeLast();  // after the final line break
    QCOMPARE(parts.size(), lines);
    QCOMPARE(parts.first(), first_line);
    QCOMPARE(parts.last(), last_line);
    for (int n = 1; n <= lines; ++n) {
      const QString& line = parts[n - 1];
      QCOMPARE(line.isEmpty(), empty_lines.contains(n));
      QCOMPARE(line.endsWith(QLatin1Char(' ')), trailing_space_lines.contains(n));
      QVERIFY(!line.endsWith(QStringLiteral("  ")));
    }
    QVERIFY(text == text.normalized(QString::NormalizationForm_C));
  }

  void factors_items() {
    const QStringList lines = factors_text().split(QLatin1Char('\n'));
    for (int n : {2, 5, 8}) QVERIFY(lines[n - 1].startsWith(QStringLiteral("   - ")));
    QCOMPARE(lines[3], QStringLiteral("2. Renovação de Ar (ACH - Trocas de Ar por Hora):"));
    QCOMPARE(lines[6], QString::fromUtf8("3. Concentração Externa de CO₂:"));
    QCOMPARE(factors_text().count(QChar(0x2082)), 2);
    QCOMPARE(intro_text().count(QChar(0x2082)), 2);
    QCOMPARE(objective_text().count(QChar(0x2082)), 1);
  }

  // The author form of one name. Guards against a particle counted as a name, a further name
  // written out, a first name abbreviated, more than the last surname in capitals.
  void citation_author_data() {
    QTest::addColumn<QString>("full_name");
    QTest::addColumn<QString>("author");
    const auto row = [](const char* name, const char* author) {
      QTest::newRow(name) << QString::fromUtf8(name) << QString::fromUtf8(author);
    };
    row("Maria Souza", "SOUZA, Maria");
    row("Ana Lima Rocha", "ROCHA, Ana L.");
    row("Ana Maria Clara Lima Rocha", "ROCHA, Ana M. C. L.");
    row("Fulano de Tal da Silva", "SILVA, Fulano T.");
    row("Beltrano Augusto dos Santos Souza", "SOUZA, Beltrano A. S.");
    row("Pedro das Neves e Castro", "CASTRO, Pedro N.");
    row("Luísa do Carmo", "CARMO, Luísa");
    row("João da Conceição", "CONCEIÇÃO, João");
    row("Élida Ávila Ramos", "RAMOS, Élida Á.");
    row("  Rita  Dos Anjos   Prado ", "PRADO, Rita A.");
  }

  void citation_author() {
    QFETCH(QString, full_name);
    QFETCH(QString, author);
    QCOMPARE(orvasta::citation_author(full_name), author);
  }

  // The list separates authors by "; " and always ends with one point.
  void citation_authors_data() {
    QTest::addColumn<QList<Person>>("people");
    QTest::addColumn<QString>("authors");
    QTest::newRow("one, no further name")
        << QList<Person>{{"Maria Souza", "m@example.org"}} << QStringLiteral("SOUZA, Maria.");
    QTest::newRow("last with initials")
        << QList<Person>{{"Maria Souza", "m@example.org"}, {"Ana Lima Rocha", "a@example.org"}}
        << QStringLiteral("SOUZA, Maria; ROCHA, Ana L.");
    QTest::newRow("last without initials")
        << QList<Person>{{"Ana Lima Rocha", "a@example.org"}, {"Maria Souza", "m@example.org"}}
        << QStringLiteral("ROCHA, Ana L.; SOUZA, Maria.");
  }

  void citation_authors() {
    QFETCH(QList<Person>, people);
    QFETCH(QString, authors);
    std::vector<Developer> developers;
    for (const Person& person : people) developers.push_back({person.full_name, person.email});
    QCOMPARE(orvasta::citation_authors(developers), authors);
    QCOMPARE(abnt_citation_text(developers, QStringLiteral("https://example.org/x")),
             authors + QString::fromUtf8(" OrvASTA: Simulador de Concentração de CO₂. Versão: "
                                         "1.5, 21/10/2025. Disponível em: https://example.org/x."));
  }

  // The citation names the version the build gives the program, so the two cannot drift apart.
  void citation_names_the_project_version() {
    QVERIFY2(abnt_citation_text().contains(QStringLiteral("Versão: " ORVASTA_PROJECT_VERSION ", ")),
             qPrintable(abnt_citation_text()));
  }

  // Both the developers' list and the citation come from the maker's one table: the same
  // persons in the same order.
  void texts_follow_the_maker_table() {
    const QStringList lines = devs_text().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), int(2 * developers.size() - 1));
    QStringList authors;
    for (qsizetype i = 0; i < qsizetype(developers.size()); ++i) {
      const QString name = QString::fromUtf8(developers[i].full_name);
      QCOMPARE(lines[2 * i], name + QStringLiteral(": ") + QString::fromUtf8(developers[i].email));
      if (i > 0) QVERIFY(lines[2 * i - 1].isEmpty());
      authors.append(orvasta::citation_author(name));
    }
    QString author_list = authors.join(QStringLiteral("; "));
    if (!author_list.endsWith(QLatin1Char('.'))) author_list += QLatin1Char('.');
    const QString citation = abnt_citation_text();
    QVERIFY(!citation.contains(QLatin1Char('\n')));
    QVERIFY(citation.startsWith(author_list + QLatin1Char(' ')));
    QVERIFY(citation.endsWith(QStringLiteral(" Disponível em: ") +
                              QString::fromUtf8(project_address) + QLatin1Char('.')));
    QVERIFY(citation.contains(QString::fromUtf8(
        ". OrvASTA: Simulador de Concentração de CO₂. Versão: 1.5, 21/10/2025. Disponível em: ")));
  }

  // Each label shows its text unchanged, as plain text, in its own font (never the label
  // style's "Arial" 10 bold) and with its line justification.
  void labels_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("point_size");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<int>("justification");
    QTest::newRow("title") << "title_label" << QString() << QString() << "SOBRE O SIMULADOR"
                           << "Helvetica" << 12 << true << int(Qt::AlignLeft);
    QTest::newRow("intro") << "intro_label" << QString() << QString() << intro_text() << "Verdana"
                           << 10 << false << int(Qt::AlignLeft);
    QTest::newRow("factors") << "factors_label"
                             << "factors_frame"
                             << "Fatores Considerados" << factors_text() << "Verdana" << 10 << false
                             << int(Qt::AlignLeft);
    QTest::newRow("objective") << "objective_label"
                               << "objective_frame"
                               << "Objetivo do Projeto" << objective_text() << "Verdana" << 10
                               << false << int(Qt::AlignLeft);
    QTest::newRow("devs") << "devs_label"
                          << "devs_frame"
                          << "Desenvolvedores" << devs_text() << "Verdana" << 10 << false
                          << int(Qt::AlignHCenter);
    QTest::newRow("authors") << "authors_label"
                             << "authors_frame" << QString::fromUtf8("Citação do OrvASTA")
                             << abnt_citation_text() << "Verdana" << 10 << false
                             << int(Qt::AlignLeft);
  }

  void labels() {
    QFETCH(QString, name);
    QFETCH(QString, box);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(QString, family);
    QFETCH(int, point_size);
    QFETCH(bool, bold);
    QFETCH(int, justification);
    auto* label = find<QLabel>(name);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->font().family(), family);
    QCOMPARE(label->font().pointSize(), point_size);
    QCOMPARE(label->font().bold(), bold);
    QCOMPARE(int(label->alignment() & Qt::AlignHorizontal_Mask), justification);
    if (box.isEmpty()) {
      QCOMPARE(label->parentWidget(), find<QFrame>(QStringLiteral("scrollable_frame")));
    } else {
      auto* group = find<QGroupBox>(box);
      QCOMPARE(label->parentWidget(), group);
      QCOMPARE(group->title(), caption);
      // The boxes keep the toolkit's look and have a 10 px inner margin.
      QVERIFY(group->styleSheet().isEmpty());
      QCOMPARE(group->layout()->contentsMargins(), QMargins(10, 10, 10, 10));
    }
  }

  void every_label_is_plain_text() {
    QCOMPARE(testing::labels_not_plain_text(window_->about_tab), QStringList());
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
    // The citation wraps at 650 px, not at the 1000 px of the other texts.
    QTest::newRow("authors") << "authors_label" << 650 << true;
  }

  void wrap_lengths() {
    QFETCH(QString, name);
    QFETCH(int, wrap_px);
    QFETCH(bool, wraps);
    auto* label = find<QLabel>(name);
    QVERIFY(label->wordWrap());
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

  // Stacked from the top of the inner frame with no margin around the content; boxes across
  // the full width, 20 px apart; the developers and the citation centred in their boxes.
  void placement() {
    const QWidget* inner = find<QFrame>(QStringLiteral("scrollable_frame"));
    QCOMPARE(inner->layout()->contentsMargins(), QMargins());
    QCOMPARE(find<QScrollArea>(QStringLiteral("canvas"))->widget(), inner);
    QVERIFY(find<QScrollArea>(QStringLiteral("canvas"))->styleSheet().isEmpty());
    const QRect frame = rect_in_window(inner);
    const QRect title = rect_in_window(find<QWidget>(QStringLiteral("title_label")));
    const QRect intro = rect_in_window(find<QWidget>(QStringLiteral("intro_label")));
    QCOMPARE(title.top() - frame.top(), 10);
    QCOMPARE(title.left(), frame.left());
    QCOMPARE(intro.left(), frame.left());
    QCOMPARE(intro.top() - (title.bottom() + 1), 15);
    int bottom = intro.bottom();
    int gap = 15;
    for (const char* name : {"factors_frame", "objective_frame", "devs_frame", "authors_frame"}) {
      const QRect box = rect_in_window(find<QWidget>(QString::fromLatin1(name)));
      QCOMPARE(box.top() - (bottom + 1), gap);
      QCOMPARE(box.left(), frame.left());
      QCOMPARE(box.right(), frame.right());
      bottom = box.bottom();
      gap = 20;
    }
    QCOMPARE(frame.bottom() - bottom, 10);

    for (const char* name : {"factors_label", "objective_label", "devs_label", "authors_label"}) {
      const QWidget* label = find<QWidget>(QString::fromLatin1(name));
      const QRect inside = label->parentWidget()->contentsRect();
      const int left_gap = label->geometry().left() - inside.left();
      const int right_gap = inside.right() - label->geometry().right();
      QCOMPARE(label->geometry().top() - inside.top(), 15);
      QCOMPARE(inside.bottom() - label->geometry().bottom(), 15);
      if (label->objectName() == QLatin1String("devs_label") ||
          label->objectName() == QLatin1String("authors_label"))
        QVERIFY2(qAbs(left_gap - right_gap) <= 1, qPrintable(label->objectName()));
      else
        QCOMPARE(left_gap, 15);
    }
  }
};

ORVASTA_GUI_TEST_MAIN(TestAboutTab)
#include "test_about_tab.moc"
