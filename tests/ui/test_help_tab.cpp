// The "Ajuda" tab: its texts as stored, the two lists, and where each piece stands on the page.
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>
#include <memory>
#include <optional>

#include "tests/support/window.h"
#include "ui/help_texts.h"
#include "ui/main_window.h"
#include "ui/wrap_length.h"

using namespace orvasta;
using orvasta::testing::rect_in_window;

namespace {

// The lines of example_text, block by block; valid once the block structure test passes.
QList<QStringList> example_blocks() {
  const QString text = example_text();
  QList<QStringList> blocks;
  for (const QString& block : text.mid(1, text.size() - 3).split(QStringLiteral("\n\n")))
    blocks.append(block.split(QLatin1Char('\n')));
  return blocks;
}

// A place in example_text: block and line, both counted from 1.
struct Place {
  int block;
  int line;
  bool operator<(const Place& other) const {
    return std::pair(block, line) < std::pair(other.block, other.line);
  }
  bool operator==(const Place& other) const = default;
};

QString describe(const QList<Place>& places) {
  QStringList parts;
  for (const Place& p : places) parts.append(QStringLiteral("%1:%2").arg(p.block).arg(p.line));
  return parts.join(QLatin1Char(' '));
}

QString leading_spaces(const QString& line) {
  qsizetype n = 0;
  while (n < line.size() && line[n].isSpace()) ++n;
  return line.left(n);
}

}  // namespace

class TestHelpTab : public QObject {
  Q_OBJECT

  std::optional<testing::WindowFixture> fixture_;
  MainWindow* window_ = nullptr;

  template <typename T>
  T* find(const QString& name) {
    return testing::find_in<T>(window_->help_tab, name);
  }

 private slots:
  void initTestCase() {
    fixture_.emplace();
    window_ = fixture_->w.get();
    QVERIFY(fixture_->show(&MainWindow::help_tab));
  }

  // Guards against a lost or doubled character in the texts whose length is fixed, and against
  // a changed indent (formula 1 goes on under its own start, 15 spaces in).
  void line_texts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length");  // -1: not fixed
    QTest::addColumn<QList<int>>("indents");
    QTest::addColumn<QString>("first_line");
    QTest::addColumn<QString>("last_line");
    // Indents per line, the empty line after the final line break included.
    QTest::newRow("guide") << guide_text() << 318 << QList<int>{0, 0, 0, 3, 3, 0, 0, 0, 3, 3, 0}
                           << QString::fromUtf8("1. CÁLCULO DE ÁREA E VOLUME:")
                           << QString::fromUtf8(
                                  "   - Percentual de abertura: Insira valores entre 0 e 100 "
                                  "(ex.: 50 para 50%).");
    QTest::newRow("formulas") << formulas_text() << 423
                              << QList<int>{0, 0, 3, 15, 0, 0, 3, 0, 0, 3, 0, 0, 3, 0}
                              << QString::fromUtf8("1. ACH Ajustado:")
                              << QString::fromUtf8(
                                     "   dC/dt = -(ACH_total * (CO2_atual - CO2_externo) / 60)");
    QTest::newRow("references")
        << references_text() << -1 << QList<int>{0, 0, 0, 0, 0}
        << QString::fromUtf8(
               "Persily A, de Jonge L. Carbon dioxide generation rates for building occupants. "
               "Indoor Air. 2017 Sep;27(5):868-879. doi: 10.1111/ina.12383. Epub 2017 Apr 27. "
               "PMID: 28321932; PMCID: PMC5666301.")
        << QString::fromUtf8(
               "ASHRAE. Dióxido de carbono em ambientes internos. Atlanta: ASHRAE, 2022. "
               "Disponível em: https://www.ashrae.org/file%20library/about/position%20documents/"
               "pd_indoorcarbondioxide_2022.pdf. Acesso em: 23 nov. 2024.");
  }

  void line_texts() {
    QFETCH(QString, text);
    QFETCH(int, length);
    QFETCH(QList<int>, indents);
    QFETCH(QString, first_line);
    QFETCH(QString, last_line);

    if (length >= 0) QCOMPARE(text.size(), length);
    // Each text begins and ends with a line break: an empty line above and below on screen.
    QVERIFY(text.startsWith(QStringLiteral("\n")) && !text.startsWith(QStringLiteral("\n\n")));
    QVERIFY(text.endsWith(QStringLiteral("\n")) && !text.endsWith(QStringLiteral("\n\n")));
    const QStringList lines = text.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), indents.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
      QCOMPARE(leading_spaces(lines[i]), QString(indents[i], QLatin1Char(' ')));
      QVERIFY2(!lines[i].endsWith(QLatin1Char(' ')), qPrintable(lines[i]));
    }
    QCOMPARE(lines[1], first_line);
    QCOMPARE(lines[lines.size() - 2], last_line);
  }

  // Guards against look-alike replacements (an "x" for "×", a hyphen for "–", an ordinary space
  // for the em space or the narrow no-break space) and against a character in the wrong place:
  // each context is a piece of the text as it must stand, and the count catches strays.
  void special_characters_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code_point");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("contexts");
    const QString ach_cells = [] {
      QStringList cells;
      for (const QStringList& row : ach_data()) cells += row;
      return cells.join(QLatin1Char('\n'));
    }();
    const QString ex = example_text();

    QTest::newRow("guide ×") << guide_text() << 0x00D7 << 3
                             << QStringList{QString::fromUtf8("Comprimento × Largura × Altura"),
                                            QString::fromUtf8("janela: Altura × Largura")};
    QTest::newRow("guide ²") << guide_text() << 0x00B2 << 1
                             << QStringList{QString::fromUtf8("(em m²).")};
    QTest::newRow("guide ³") << guide_text() << 0x00B3 << 1
                             << QStringList{QString::fromUtf8("(em m³).")};
    QTest::newRow("formulas ₂") << formulas_text() << 0x2082 << 1
                                << QStringList{QString::fromUtf8("2. Geração de CO₂:\n")};
    QTest::newRow("ach ≤") << ach_cells << 0x2264 << 1
                           << QStringList{QString::fromUtf8("\n≤ 0.5\n")};
    QTest::newRow("ach –") << ach_cells << 0x2013 << 9
                           << QStringList{QString::fromUtf8("\n1.2 – 1.5\n"),
                                          QString::fromUtf8("\n5.0 – 10.0\n")};
    QTest::newRow("ach ₂") << ach_cells << 0x2082 << 4
                           << QStringList{QString::fromUtf8("ar, CO₂ tende"),
                                          QString::fromUtf8("limitada, o CO₂ pode"),
                                          QString::fromUtf8("eficiente do CO₂"),
                                          QString::fromUtf8("produção de CO₂")};
    QTest::newRow("example em space")
        << ex << 0x2003 << 22
        << QStringList{QStringLiteral("janela:\u20030,5 × 6,0"),
                       QStringLiteral("\n\u2003\u2003ACH_total = 0,3 + 0,1"),
                       QStringLiteral("\n\u2003\u2003= (0,7 × 200) / 60\n"),
                       QStringLiteral("60 minutos:\u20039,34 ppm/min")};
    QTest::newRow("example narrow no-break space")
        << ex << 0x202F << 1 << QStringList{QStringLiteral("= 35\u202F000 / 50 =")};
    QTest::newRow("example ÷") << ex << 0x00F7 << 1
                               << QStringList{QString::fromUtf8("140 ppm/h ÷ 60 ≈ 2,33")};
    QTest::newRow("example ≈") << ex << 0x2248 << 9
                               << QStringList{QString::fromUtf8("700 / 60 ≈ 11,67 ppm/min"),
                                              QString::fromUtf8("* Variação média: ≈ 9,34"),
                                              QString::fromUtf8("60 min ≈ 560,4 ppm"),
                                              QString::fromUtf8("27,67 × 10 ≈ 277 ppm")};
    QTest::newRow("example –") << ex << 0x2013 << 8
                               << QStringList{QString::fromUtf8("(CO₂_atual – CO₂_externo)"),
                                              QString::fromUtf8("dC/dt = 11,67 – 2,33"),
                                              QString::fromUtf8("(1000 – 400)"),
                                              QString::fromUtf8("dC/dt = 2,33 – 30\n")};
    QTest::newRow("example ×") << ex << 0x00D7 << 21
                               << QStringList{QString::fromUtf8("0,5 × 2,0 × 0,1 = 0,1"),
                                              QString::fromUtf8("(7 × 5 × 1000)"),
                                              QString::fromUtf8("9,34 ppm/min × 60 min")};
    QTest::newRow("example ²") << ex << 0x00B2 << 2
                               << QStringList{QString::fromUtf8("\n* Área: 2,0 m²\n"),
                                              QString::fromUtf8("\n* Área: 6,0 m²\n")};
    QTest::newRow("example ³") << ex << 0x00B3 << 2
                               << QStringList{QString::fromUtf8("\n* Volume do ambiente: 50 m³"),
                                              QString::fromUtf8("\n* Volume: 50 m³\n")};
    // The one negative number and the emission ranges keep the ASCII hyphen-minus.
    QTest::newRow("example -") << ex << 0x002D << 3
                               << QStringList{QString::fromUtf8("dC/dt ≈ -27,67 ppm/min"),
                                              QString::fromUtf8("* Ar-condicionado:"),
                                              QString::fromUtf8("Se o ar-condicionado")};
  }

  void special_characters() {
    QFETCH(QString, text);
    QFETCH(int, code_point);
    QFETCH(int, count);
    QFETCH(QStringList, contexts);
    const QChar character(static_cast<char16_t>(code_point));
    QCOMPARE(text.count(character), count);
    for (const QString& context : contexts) {
      QVERIFY2(context.contains(character), qPrintable(context));
      QVERIFY2(text.contains(context), qPrintable(context));
    }
  }

  // Accented letters are single precomposed characters, and subtraction in the examples is
  // never a spaced hyphen.
  void texts_are_precomposed() {
    QList<QString> texts = {help_title_text(),    guide_text(),         formulas_title_text(),
                            formulas_text(),      example_title_text(), example_text(),
                            references_caption(), references_text(),    co2_caption(),
                            ach_caption()};
    for (const QList<QStringList>& table : {co2_data(), ach_data()})
      for (const QStringList& row : table) texts += row;
    texts += co2_headings();
    texts += ach_headings();
    for (const QString& text : texts)
      QVERIFY2(text == text.normalized(QString::NormalizationForm_C), qPrintable(text));
    QVERIFY(!example_text().contains(QStringLiteral(" - ")));
    QVERIFY(!example_text().contains(QStringLiteral("CO2")));
    // The formula lines write CO2 with the digit, seven times.
    QCOMPARE(formulas_text().count(QStringLiteral("CO2")), 7);
  }

  void example_blocks_structure() {
    const QString text = example_text();
    QVERIFY(text.startsWith(QStringLiteral("\n####")));
    QVERIFY(text.endsWith(QStringLiteral("\n\n")) && !text.endsWith(QStringLiteral("\n\n\n")));
    // Blocks are separated by exactly one empty line, never two.
    QVERIFY(!text.mid(1, text.size() - 3).contains(QStringLiteral("\n\n\n")));

    const QList<int> line_counts = {1, 1, 8, 1, 1, 1, 3, 1,                          // 1
                                    1, 1, 3, 1, 2, 2, 2,                             // 2
                                    2, 1, 4, 1, 1, 5, 2, 2,                          // 3
                                    2, 1, 2, 1, 2, 2,                                // 4
                                    1, 1, 1, 1, 1, 2, 1, 3, 1, 1, 2, 2, 2, 1, 2, 4,  // 5
                                    1, 2, 3, 4,                                      //
                                    3};                                              // end
    const QList<QStringList> blocks = example_blocks();
    QCOMPARE(blocks.size(), 50);
    for (qsizetype b = 0; b < blocks.size(); ++b) {
      QVERIFY2(blocks[b].size() == line_counts[b], qPrintable(QString::number(b + 1)));
      for (const QString& line : blocks[b]) QVERIFY2(!line.trimmed().isEmpty(), qPrintable(line));
    }
  }

  // Headings, sub-headings and remark blocks stand where the examples need them; every other
  // line starts at the margin. Guards against a lost or added indent.
  void example_indents_and_headings() {
    const QString em2 = QStringLiteral("\u2003\u2003");
    const QMap<Place, QString> indents = {
        {{2, 1}, QStringLiteral("   ")},
        {{4, 1}, QStringLiteral("   ")},
        {{7, 2}, em2},
        {{7, 3}, em2},
        {{8, 1}, QStringLiteral("     ")},
        {{10, 1}, QStringLiteral("   ")},
        {{12, 1}, QStringLiteral("   ")},
        {{13, 2}, em2},
        {{14, 2}, em2},
        {{15, 2}, em2},
        {{17, 1}, QStringLiteral("   ")},
        {{19, 1}, QStringLiteral("   ")},
        {{21, 2}, em2},
        {{21, 3}, em2},
        {{21, 4}, em2},
        {{21, 5}, em2},
        {{22, 2}, em2},
        {{25, 1}, QStringLiteral("   ")},
        {{27, 1}, QStringLiteral("   ")},
        {{31, 1}, QStringLiteral("   ")},
        {{38, 1}, QStringLiteral("   ")},
        {{49, 2}, QString(18, QLatin1Char(' '))},
        {{49, 3}, QString(18, QLatin1Char(' '))},
        {{49, 4}, QString(18, QLatin1Char(' '))},
    };
    const QMap<Place, QString> starts = {
        {{1, 1}, QString::fromUtf8("####  EXEMPLO 1: ")},
        {{9, 1}, QString::fromUtf8("#### EXEMPLO 2: ")},
        {{16, 1}, QString::fromUtf8("#### EXEMPLO 3: ")},
        {{24, 1}, QString::fromUtf8("#### EXEMPLO 4: ")},
        {{30, 1}, QString::fromUtf8("#### EXEMPLO 5: ")},
        {{29, 1}, QString::fromUtf8("## Observação: ")},
        {{49, 1}, QString::fromUtf8("## Interpretação: ")},
        {{33, 1}, QString::fromUtf8("* ACH_total: 3,0 trocas/h (")},
    };
    const QList<QStringList> blocks = example_blocks();
    for (qsizetype b = 0; b < blocks.size(); ++b) {
      for (qsizetype l = 0; l < blocks[b].size(); ++l) {
        const Place place{int(b + 1), int(l + 1)};
        const QString& line = blocks[b][l];
        const QString where = QStringLiteral("%1:%2 %3").arg(place.block).arg(place.line).arg(line);
        QVERIFY2(leading_spaces(line) == indents.value(place), qPrintable(where));
        QVERIFY2(line.startsWith(starts.value(place)), qPrintable(where));
        if (line.startsWith(QLatin1Char('#'))) QVERIFY2(starts.contains(place), qPrintable(where));
      }
    }
    // The remark in parentheses closes its line.
    QVERIFY(blocks[32][0].endsWith(QLatin1Char(')')));
  }

  // Exactly four prose lines run on into the next line with a comma and one space.
  void example_trailing_spaces() {
    QList<Place> found;
    const QList<QStringList> blocks = example_blocks();
    for (qsizetype b = 0; b < blocks.size(); ++b)
      for (qsizetype l = 0; l < blocks[b].size(); ++l)
        if (blocks[b][l].back().isSpace()) {
          found.append({int(b + 1), int(l + 1)});
          QVERIFY(blocks[b][l].endsWith(QStringLiteral(", ")) &&
                  !blocks[b][l].endsWith(QStringLiteral("  ")));
        }
    const QList<Place> expected = {{29, 1}, {49, 3}, {50, 1}, {50, 2}};
    QVERIFY2(found == expected, qPrintable(describe(found)));
  }

  // The fixed lines keep their exact form; the prose lines carry the figures of the examples.
  void example_lines_data() {
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("exact");
    QTest::addColumn<QStringList>("contains");
    const auto exact = [](int block, int line, const char* text) {
      QTest::addRow("%d:%d", block, line)
          << block << line << QString::fromUtf8(text) << QStringList();
    };
    const auto prose = [](int block, int line, QStringList figures) {
      QTest::addRow("%d:%d prose", block, line) << block << line << QString() << figures;
    };
    exact(1, 1, "####  EXEMPLO 1: Cálculo do ACH Ajustado");
    exact(3, 8, "* Ar-condicionado: Desligado (caso ligado, adiciona 0,1 ao resultado)");
    exact(5, 1, "Contribuição da porta: 0,5 × 2,0 × 0,1 = 0,1");
    exact(8, 1,
          "     Nota: Se o ar-condicionado estiver ligado, o ACH_total passa a ser 0,7 + 0,1 = "
          "0,8 trocas/h.");
    exact(14, 2,
          "\u2003\u2003CO₂_gerado (ppm/h) = (7 × 5 × 1000) / 50 = 35\u202F000 / 50 = 700 ppm/h");
    exact(16, 1, "#### EXEMPLO 3: Variação da Concentração de CO₂ (Acúmulo e Dispersão)");
    exact(21, 2, "\u2003\u2003(ACH_total × (CO₂_atual – CO₂_externo)) / 60");
    exact(28, 1, "* Aumento total em 60 minutos:\u20039,34 ppm/min × 60 min ≈ 560,4 ppm");
    exact(28, 2, "* Concentração final estimada: 600 ppm + 560,4 ppm ≈ 1160,4 ppm");
    exact(47, 2, "dC/dt = (CO₂ gerado (ppm/h) / 60) – (ACH_total × (C_atual – C_externo)) / 60");
    exact(48, 3, "dC/dt ≈ -27,67 ppm/min");
    prose(16, 2, {QString::fromUtf8("CO₂"), QStringLiteral("ACH")});
    prose(23, 2, {QStringLiteral("600 ppm"), QStringLiteral("609,34 ppm")});
    prose(29, 1, {QString::fromUtf8("CO₂")});
    prose(49, 2, {QStringLiteral("1000 ppm"), QStringLiteral("27,67 ppm")});
    prose(49, 3, {QStringLiteral("10 minutos"), QString::fromUtf8("27,67 × 10 ≈ 277 ppm, ")});
    prose(49, 4, {QStringLiteral("723 ppm")});
    prose(50, 1, {QString::fromUtf8("CO₂")});
    prose(50, 2, {QStringLiteral("ACH_total"), QStringLiteral("3,0 trocas/h")});
  }

  void example_lines() {
    QFETCH(int, block);
    QFETCH(int, line);
    QFETCH(QString, exact);
    QFETCH(QStringList, contains);
    const QString actual = example_blocks().at(block - 1).at(line - 1);
    if (!exact.isEmpty()) QCOMPARE(actual, exact);
    for (const QString& figure : contains) QVERIFY2(actual.contains(figure), qPrintable(figure));
  }

  // Each label shows its text unchanged, as plain text, in its own font (never the label
  // style's "Arial" 10 bold); only the references wrap.
  void labels_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("point_size");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("wraps");
    const auto row = [](const char* name, const QString& text, const char* family, int size,
                        bool bold, bool wraps) {
      QTest::newRow(name) << QString::fromLatin1(name) << text << QString::fromLatin1(family)
                          << size << bold << wraps;
    };
    row("title_label", QString::fromUtf8("GUIA DE REFERÊNCIA PARA O SIMULADOR"), "Helvetica", 12,
        true, false);
    row("guide_label", guide_text(), "Verdana", 10, false, false);
    row("formulas_title", QString::fromUtf8("Fórmulas Utilizadas"), "Helvetica", 14, true, false);
    row("formulas_label", formulas_text(), "Verdana", 10, false, false);
    row("example_title", QString::fromUtf8("Exemplo de Cálculo"), "Helvetica", 12, true, false);
    row("example_label", example_text(), "Verdana", 10, false, false);
    row("references_label", references_text(), "Verdana", 9, false, true);
  }

  void labels() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, family);
    QFETCH(int, point_size);
    QFETCH(bool, bold);
    QFETCH(bool, wraps);
    auto* label = find<QLabel>(name);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->font().family(), family);
    QCOMPARE(label->font().pointSize(), point_size);
    QCOMPARE(label->font().bold(), bold);
    QCOMPARE(label->wordWrap(), wraps);
    QVERIFY(label->alignment() & Qt::AlignLeft);
    if (!wraps) {
      // Without a wrap length every stored line is one screen line, however long.
      QCOMPARE(label->width(), label->sizeHint().width());
      QCOMPARE(label->height(), label->sizeHint().height());
    }
  }

  void every_label_is_plain_text() {
    QCOMPARE(testing::labels_not_plain_text(window_->help_tab), QStringList());
  }

  void lists_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<QList<int>>("alignments");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<int>("range_column");
    QTest::addColumn<QString>("range_pattern");
    const int centre = Qt::AlignCenter;
    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    QTest::newRow("co2_tree") << "co2_tree"
                              << "co2_frame"
                              << QString::fromUtf8("Tabela de Taxa de CO₂ (L/h) por Pessoa")
                              << QStringList{QString::fromUtf8("Faixa Etária"),
                                             QStringLiteral("Atividade"),
                                             QString::fromUtf8("Taxa de CO₂ (L/h)")}
                              << QList<int>{200, 200, 150} << QList<int>{centre, centre, centre}
                              << co2_data() << 2 << QStringLiteral("^\\d+\\.\\d - \\d+\\.\\d$");
    QTest::newRow("ach_tree") << "ach_tree"
                              << "ach_frame"
                              << QString::fromUtf8("Tabela de Trocas de Ar por Hora (ACH)")
                              << QStringList{QString::fromUtf8("Condições do Ambiente"),
                                             QStringLiteral("ACH Sugerido"),
                                             QString::fromUtf8("Observação")}
                              << QList<int>{450, 150, 450} << QList<int>{left, centre, left}
                              << ach_data() << 1
                              << QString::fromUtf8("^(≤ 0\\.5|\\d+\\.\\d – \\d+\\.\\d)$");
  }

  void lists() {
    QFETCH(QString, name);
    QFETCH(QString, box);
    QFETCH(QString, caption);
    QFETCH(QStringList, headings);
    QFETCH(QList<int>, widths);
    QFETCH(QList<int>, alignments);
    QFETCH(QList<QStringList>, rows);
    QFETCH(int, range_column);
    QFETCH(QString, range_pattern);

    auto* tree = find<QTreeWidget>(name);
    QCOMPARE(tree->parentWidget(), find<QGroupBox>(box));
    QCOMPARE(find<QGroupBox>(box)->title(), caption);
    QVERIFY(!tree->rootIsDecorated());
    QCOMPARE(tree->columnCount(), 3);
    QCOMPARE(tree->topLevelItemCount(), int(rows.size()));
    const QHeaderView* header = tree->header();
    QCOMPARE(header->defaultAlignment(), Qt::AlignCenter);
    QVERIFY(!header->stretchLastSection());
    for (int column = 0; column < 3; ++column) {
      QCOMPARE(tree->headerItem()->text(column), headings[column]);
      // The headings stay centred, also above left-aligned cells.
      const QVariant heading_alignment =
          tree->model()->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole);
      QVERIFY(!heading_alignment.isValid() || heading_alignment.toInt() == Qt::AlignCenter);
      // Shown, the list is wider than its columns; the last one still keeps its width.
      QCOMPARE(header->sectionSize(column), widths[column]);
    }
    const QRegularExpression range(range_pattern);
    for (int row = 0; row < tree->topLevelItemCount(); ++row) {
      const QTreeWidgetItem* item = tree->topLevelItem(row);
      QVERIFY(!(item->flags() & Qt::ItemIsEditable));
      QVERIFY2(range.match(item->text(range_column)).hasMatch(),
               qPrintable(item->text(range_column)));
      for (int column = 0; column < 3; ++column) {
        QCOMPARE(item->text(column), rows[row][column]);
        QCOMPARE(item->textAlignment(column), alignments[column]);
      }
    }
    QVERIFY(!tree->isSortingEnabled());
    QCOMPARE(tree->editTriggers(), QAbstractItemView::NoEditTriggers);
  }

  // Every row is on screen at once: no scroll bar, no scrolling inside the list, and no room
  // left for a further row either.
  void lists_show_all_rows_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("rows");
    QTest::newRow("co2_tree") << "co2_tree" << 6;
    QTest::newRow("ach_tree") << "ach_tree" << 10;
  }

  void lists_show_all_rows() {
    QFETCH(QString, name);
    QFETCH(int, rows);
    auto* tree = find<QTreeWidget>(name);
    QCOMPARE(tree->topLevelItemCount(), rows);
    QCOMPARE(tree->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(tree->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(tree->minimumHeight(), tree->maximumHeight());
    QCOMPARE(tree->verticalScrollBar()->maximum(), 0);
    const QRect viewport = tree->viewport()->rect();
    const QRect first = tree->visualItemRect(tree->topLevelItem(0));
    const QRect last = tree->visualItemRect(tree->topLevelItem(rows - 1));
    QCOMPARE(first.top(), 0);
    QVERIFY(viewport.contains(last));
    QVERIFY(viewport.bottom() - last.bottom() < last.height());
    // The columns are not squeezed to the box: the list is as wide as all of them.
    QVERIFY(tree->viewport()->width() >= tree->header()->length());
  }

  // Every cell shows its whole text at the fixed column widths: its width in the list's font
  // and the style's text margins on both sides fit the column (a wide default font cut off an
  // observation of the air-change list). Each row is as tall as a line of that font and 3 px
  // above and below.
  void list_cells_fit_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("co2_tree") << "co2_tree";
    QTest::newRow("ach_tree") << "ach_tree";
  }

  void list_cells_fit() {
    QFETCH(QString, name);
    auto* tree = find<QTreeWidget>(name);
    const QFontMetrics metrics(tree->font());
    const int margin_px =
        tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
    for (int row = 0; row < tree->topLevelItemCount(); ++row) {
      const QTreeWidgetItem* item = tree->topLevelItem(row);
      for (int column = 0; column < tree->columnCount(); ++column) {
        const int needed_px = metrics.horizontalAdvance(item->text(column)) + 2 * margin_px;
        QVERIFY2(needed_px <= tree->columnWidth(column),
                 qPrintable(QStringLiteral("%1: %2 px in %3")
                                .arg(item->text(column))
                                .arg(needed_px)
                                .arg(tree->columnWidth(column))));
      }
      QVERIFY(tree->visualItemRect(item).height() >= metrics.height() + 6);
    }
    const QHeaderView* header = tree->header();
    const int heading_margin_px =
        header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int column = 0; column < tree->columnCount(); ++column)
      QVERIFY(header->fontMetrics().horizontalAdvance(tree->headerItem()->text(column)) +
                  2 * heading_margin_px <=
              header->sectionSize(column));
  }

  // A click on a heading neither sorts nor moves a column.
  void heading_click_changes_nothing() {
    auto* tree = find<QTreeWidget>(QStringLiteral("co2_tree"));
    const QString first_before = tree->topLevelItem(0)->text(2);
    QHeaderView* header = tree->header();
    const QPoint in_third_heading(header->sectionViewportPosition(2) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, in_third_heading);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, in_third_heading);
    QCOMPARE(tree->topLevelItem(0)->text(2), first_before);
    QCOMPARE(header->logicalIndex(0), 0);
    QVERIFY(!header->sectionsMovable());
  }

  // Space outside each widget, on the sides the layout names; neighbours' spaces add up.
  void vertical_spaces_data() {
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("lower");
    QTest::addColumn<int>("gap");
    // The content frame's 10 px margin plus the title's 10 px.
    QTest::newRow("frame to title") << "left_frame"
                                    << "title_label" << 20;
    QTest::newRow("title to guide") << "title_label"
                                    << "guide_label" << 15;
    QTest::newRow("guide to co2 box") << "guide_label"
                                      << "co2_frame" << 15;
    QTest::newRow("co2 box to ach box") << "co2_frame"
                                        << "ach_frame" << 20;
    QTest::newRow("ach box to formulas") << "ach_frame"
                                         << "formulas_frame" << 20;
    QTest::newRow("formulas to references") << "formulas_frame"
                                            << "references_frame" << 30;
    QTest::newRow("references to frame end") << "references_frame"
                                             << "left_frame" << 30;
    QTest::newRow("formulas frame to title") << "formulas_frame"
                                             << "formulas_title" << 20;
    QTest::newRow("formulas title to text") << "formulas_title"
                                            << "formulas_label" << 15;
    QTest::newRow("formulas to example title") << "formulas_label"
                                               << "example_title" << 15;
    QTest::newRow("example title to text") << "example_title"
                                           << "example_label" << 15;
    QTest::newRow("example to frame end") << "example_label"
                                          << "formulas_frame" << 15;
  }

  // An enclosing frame as "upper" measures from its top, as "lower" to its bottom.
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

  // Anchored west at the margin, boxes across the full width, lists across their box with
  // 5 px beside them, the references centred in their box.
  void horizontal_placement() {
    const QRect frame = rect_in_window(find<QFrame>(QStringLiteral("left_frame")));
    for (const char* name : {"title_label", "guide_label"})
      QCOMPARE(rect_in_window(find<QWidget>(QString::fromLatin1(name))).left(), frame.left() + 10);
    for (const char* name : {"co2_frame", "ach_frame", "formulas_frame", "references_frame"}) {
      const QRect box = rect_in_window(find<QWidget>(QString::fromLatin1(name)));
      QCOMPARE(box.left(), frame.left() + 10);
      QCOMPARE(box.right(), frame.right() - 10);
    }
    const QRect formulas = rect_in_window(find<QFrame>(QStringLiteral("formulas_frame")));
    for (const char* name : {"formulas_title", "formulas_label", "example_title", "example_label"})
      QCOMPARE(rect_in_window(find<QWidget>(QString::fromLatin1(name))).left(),
               formulas.left() + 10);
    for (const char* name : {"co2_tree", "ach_tree"}) {
      const QWidget* tree = find<QWidget>(QString::fromLatin1(name));
      const QRect inside = tree->parentWidget()->contentsRect();
      QCOMPARE(tree->geometry().left(), inside.left() + 15);
      QCOMPARE(tree->geometry().right(), inside.right() - 15);
      QCOMPARE(tree->geometry().top(), inside.top() + 15);
      QCOMPARE(tree->geometry().bottom(), inside.bottom() - 15);
    }
    const QLabel* references = find<QLabel>(QStringLiteral("references_label"));
    const QRect inside = references->parentWidget()->contentsRect();
    const int left_gap = references->geometry().left() - inside.left();
    const int right_gap = inside.right() - references->geometry().right();
    QVERIFY(left_gap >= 15 && right_gap >= 15);
    QVERIFY(qAbs(left_gap - right_gap) <= 1);
  }

  // The references wrap at 1000 px in their own font, and the label is exactly as tall as the
  // lines it shows. The first entry breaks at a space; Qt also breaks the web address of the
  // second entry after a slash, and no width keeps that address whole on its own line.
  void references_wrap() {
    const QLabel* label = find<QLabel>(QStringLiteral("references_label"));
    QVERIFY(label->wordWrap());
    QVERIFY(label->width() <= 1000);
    const QStringList shown = label_lines(label->text(), label->font(), label->width());
    // Five stored lines; each entry is wider than 1000 px and takes more than one line.
    QVERIFY(shown.size() >= 7);
    QCOMPARE(shown.mid(0, 4), wrap_at_spaces(label->text(), label->font(), 1000).mid(0, 4));
    const QFontMetricsF metrics(label->font());
    for (const QString& line : shown) QVERIFY(metrics.horizontalAdvance(line.trimmed()) <= 1000);
    const QRect unbounded(0, 0, 100000, 100000);
    QCOMPARE(label->height(),
             QFontMetrics(label->font()).boundingRect(unbounded, 0, shown.join(u'\n')).height());
    QCOMPARE(label->height(), label->heightForWidth(label->width()));
  }

  // The page: a drawing area with the default background, an inner frame without margin and
  // the content frame with 10 px; the scroll bar reaches the whole content.
  void page() {
    auto* area = find<QScrollArea>(QStringLiteral("canvas"));
    QVERIFY(area->styleSheet().isEmpty());
    QCOMPARE(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    auto* inner = find<QFrame>(QStringLiteral("scrollable_frame"));
    QCOMPARE(area->widget(), inner);
    QCOMPARE(inner->layout()->contentsMargins(), QMargins());
    auto* left_frame = find<QFrame>(QStringLiteral("left_frame"));
    QCOMPARE(left_frame->parentWidget(), inner);
    QCOMPARE(left_frame->layout()->contentsMargins(), QMargins(10, 10, 10, 10));
    QCOMPARE(inner->size(), left_frame->size());
    // At 1000 × 700 the content is taller than the page and wider than it (1050 px of columns).
    QVERIFY(inner->width() > area->viewport()->width());
    const QScrollBar* bar = area->verticalScrollBar();
    QCOMPARE(bar->maximum(), inner->height() - area->viewport()->height());
  }
};

ORVASTA_GUI_TEST_MAIN(TestHelpTab)
#include "test_help_tab.moc"
