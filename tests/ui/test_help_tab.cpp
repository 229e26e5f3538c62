// The "Ajuda" tab: its texts against their golden files, the two lists, and where each piece
// stands on the page.
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>
#include <QtTest>

#include "tests/support/tab_test.h"
#include "tests/support/window.h"
#include "ui/main_window.h"
#include "ui/wrap_length.h"

using namespace orvasta;
using orvasta::testing::rect_in_window;

namespace {

// A list as it reads: the headings, then each row, the cells of a line separated by a tab and
// every line ended by a line break.
QString list_text(const QTreeWidget* tree) {
  const auto line = [tree](const auto& text_of) {
    QStringList cells;
    for (int column = 0; column < tree->columnCount(); ++column) cells << text_of(column);
    return cells.join(u'\t') + u'\n';
  };
  QString text = line([tree](int column) { return tree->headerItem()->text(column); });
  for (int row = 0; row < tree->topLevelItemCount(); ++row)
    text += line([item = tree->topLevelItem(row)](int column) { return item->text(column); });
  return text;
}

}  // namespace

class TestHelpTab : public testing::TabTest {
  Q_OBJECT

 public:
  TestHelpTab() : TabTest("help_tab") {}

 protected:
  void add_texts() override {
    const auto label = [this](const char* name) { return find<QLabel>(name)->text(); };
    const auto caption = [this](const char* name) { return find<QGroupBox>(name)->title(); };
    text_row("help/title.txt", label("title_label"));
    text_row("help/guide.txt", label("guide_label"));
    text_row("help/co2_caption.txt", caption("co2_frame"));
    text_row("help/co2_list.txt", list_text(find<QTreeWidget>("co2_tree")));
    text_row("help/ach_caption.txt", caption("ach_frame"));
    text_row("help/ach_list.txt", list_text(find<QTreeWidget>("ach_tree")));
    text_row("help/formulas_title.txt", label("formulas_title"));
    text_row("help/formulas.txt", label("formulas_label"));
    text_row("help/example_title.txt", label("example_title"));
    text_row("help/example.txt", label("example_label"));
    text_row("help/references_caption.txt", caption("references_frame"));
    text_row("help/references.txt", label("references_label"));
  }

  // Only the references wrap.
  void add_labels() override {
    label_row("title_label", "left_frame", "Helvetica", 12, true, Qt::AlignLeft, false);
    label_row("guide_label", "left_frame", "Verdana", 10, false, Qt::AlignLeft, false);
    label_row("formulas_title", "formulas_frame", "Helvetica", 14, true, Qt::AlignLeft, false);
    label_row("formulas_label", "formulas_frame", "Verdana", 10, false, Qt::AlignLeft, false);
    label_row("example_title", "formulas_frame", "Helvetica", 12, true, Qt::AlignLeft, false);
    label_row("example_label", "formulas_frame", "Verdana", 10, false, Qt::AlignLeft, false);
    label_row("references_label", "references_frame", "Verdana", 9, false, Qt::AlignLeft, true);
  }

  void add_vertical_spaces() override {
    // The content frame's 10 px margin plus the title's 10 px.
    space_row("left_frame", "title_label", 20);
    space_row("title_label", "guide_label", 15);
    space_row("guide_label", "co2_frame", 15);
    space_row("co2_frame", "ach_frame", 20);
    space_row("ach_frame", "formulas_frame", 20);
    space_row("formulas_frame", "references_frame", 30);
    space_row("references_frame", "left_frame", 30);
    space_row("formulas_frame", "formulas_title", 20);
    space_row("formulas_title", "formulas_label", 15);
    space_row("formulas_label", "example_title", 15);
    space_row("example_title", "example_label", 15);
    space_row("example_label", "formulas_frame", 15);
  }

 private slots:
  // The lists' shape, widths and alignments; their headings and cells are in the texts.
  void lists_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<QList<int>>("alignments");
    const int centre = Qt::AlignCenter;
    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    QTest::newRow("co2_tree") << "co2_tree"
                              << "co2_frame" << QList<int>{200, 200, 150}
                              << QList<int>{centre, centre, centre};
    QTest::newRow("ach_tree") << "ach_tree"
                              << "ach_frame" << QList<int>{450, 150, 450}
                              << QList<int>{left, centre, left};
  }

  void lists() {
    QFETCH(QString, name);
    QFETCH(QString, box);
    QFETCH(QList<int>, widths);
    QFETCH(QList<int>, alignments);

    auto* tree = find<QTreeWidget>(name);
    QCOMPARE(tree->parentWidget(), find<QGroupBox>(box));
    QVERIFY(!tree->rootIsDecorated());
    QCOMPARE(tree->columnCount(), 3);
    const QHeaderView* header = tree->header();
    QCOMPARE(header->defaultAlignment(), Qt::AlignCenter);
    QVERIFY(!header->stretchLastSection());
    for (int column = 0; column < 3; ++column) {
      // The headings stay centred, also above left-aligned cells.
      const QVariant heading_alignment =
          tree->model()->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole);
      QVERIFY(!heading_alignment.isValid() || heading_alignment.toInt() == Qt::AlignCenter);
      // Shown, the list is wider than its columns; the last one still keeps its width.
      QCOMPARE(header->sectionSize(column), widths[column]);
    }
    for (int row = 0; row < tree->topLevelItemCount(); ++row) {
      const QTreeWidgetItem* item = tree->topLevelItem(row);
      QVERIFY(!(item->flags() & Qt::ItemIsEditable));
      for (int column = 0; column < 3; ++column)
        QCOMPARE(item->textAlignment(column), alignments[column]);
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
    auto* tree = find<QTreeWidget>("co2_tree");
    const QString first_before = tree->topLevelItem(0)->text(2);
    QHeaderView* header = tree->header();
    const QPoint in_third_heading(header->sectionViewportPosition(2) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, in_third_heading);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, in_third_heading);
    QCOMPARE(tree->topLevelItem(0)->text(2), first_before);
    QCOMPARE(header->logicalIndex(0), 0);
    QVERIFY(!header->sectionsMovable());
  }

  // Anchored west at the margin, boxes across the full width, lists across their box with
  // 15 px around them (the box's 10 px margin and their own 5 px), the references centred in
  // their box.
  void horizontal_placement() {
    const QRect frame = rect_in_window(find<QFrame>("left_frame"));
    for (const char* name : {"title_label", "guide_label"})
      QCOMPARE(rect_in_window(find<QWidget>(name)).left(), frame.left() + 10);
    for (const char* name : {"co2_frame", "ach_frame", "formulas_frame", "references_frame"}) {
      const QRect box = rect_in_window(find<QWidget>(name));
      QCOMPARE(box.left(), frame.left() + 10);
      QCOMPARE(box.right(), frame.right() - 10);
    }
    const QRect formulas = rect_in_window(find<QFrame>("formulas_frame"));
    for (const char* name : {"formulas_title", "formulas_label", "example_title", "example_label"})
      QCOMPARE(rect_in_window(find<QWidget>(name)).left(), formulas.left() + 10);
    for (const char* name : {"co2_tree", "ach_tree"})
      QCOMPARE(space_in_parent(find<QWidget>(name)), QMargins(15, 15, 15, 15));
    const QMargins references = space_in_parent(find<QLabel>("references_label"));
    QVERIFY(references.left() >= 15 && references.right() >= 15);
    QVERIFY(qAbs(references.left() - references.right()) <= 1);
  }

  // The references wrap at 1000 px in their own font, and the label is exactly as tall as the
  // lines it shows. The first entry breaks at a space; Qt also breaks the web address of the
  // second entry after a slash, and no width keeps that address whole on its own line.
  void references_wrap() {
    const QLabel* label = find<QLabel>("references_label");
    QVERIFY(label->width() <= 1000);
    const QStringList shown = label_lines(label->text(), label->font(), label->width());
    // Five stored lines; each entry is wider than 1000 px and takes more than one line.
    QVERIFY(shown.size() >= 7);
    QCOMPARE(shown.mid(0, 4), wrap_at_spaces(label->text(), label->font(), 1000).mid(0, 4));
    const QFontMetricsF metrics(label->font());
    for (const QString& line : shown) QVERIFY(metrics.horizontalAdvance(line.trimmed()) <= 1000);
    QCOMPARE(label->height(), height_of_lines(shown, label->font()));
    QCOMPARE(label->height(), label->heightForWidth(label->width()));
  }

  // The content frame fills the inner frame with a 10 px margin. At 1000 × 700 the content is
  // taller than the page and wider than it (1050 px of columns).
  void content_frame() {
    auto* area = find<QScrollArea>("canvas");
    auto* inner = find<QFrame>("scrollable_frame");
    auto* left_frame = find<QFrame>("left_frame");
    QCOMPARE(left_frame->parentWidget(), inner);
    QCOMPARE(left_frame->layout()->contentsMargins(), QMargins(10, 10, 10, 10));
    QCOMPARE(inner->size(), left_frame->size());
    QVERIFY(inner->width() > area->viewport()->width());
    QVERIFY(inner->height() > area->viewport()->height());
  }
};

ORVASTA_GUI_TEST_MAIN(TestHelpTab)
#include "test_help_tab.moc"
