// The "Ajuda" tab: the reference guide on a scrollable page.
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <array>
#include <optional>

#include "ui/help_texts.h"
#include "ui/placement.h"
#include "ui/scrollable_page.h"
#include "ui/tabs.h"
#include "ui/wrap_length.h"

namespace orvasta {
namespace {

// How one table column looks: its width and the alignment of its cells. Headings are centred
// whatever is chosen here.
struct Column {
  int width_px;
  Qt::Alignment cell_alignment;
};

constexpr Qt::Alignment centred = Qt::AlignCenter;
constexpr Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;

// Both tables have exactly three columns, the size make_list accepts, so headings and rows need
// three entries in this order. The widths add up to 550 px here and 1050 px for the table below.
constexpr std::array<Column, 3> co2_columns = {{{200, centred}, {200, centred}, {150, centred}}};
constexpr std::array<Column, 3> ach_columns = {{{450, left}, {150, centred}, {450, left}}};

// A read-only list that shows every row at once, without a scroll bar of its own.
QTreeWidget* make_list(QWidget* parent, const char* name, const QStringList& headings,
                       const std::array<Column, 3>& columns, const QList<QStringList>& rows) {
  auto* tree = new QTreeWidget(parent);
  tree->setObjectName(QString::fromLatin1(name));
  // The rows have no children, so the space for expand arrows at the left is dropped.
  tree->setRootIsDecorated(false);
  tree->setColumnCount(static_cast<int>(columns.size()));
  tree->setHeaderLabels(headings);
  tree->setSortingEnabled(false);
  tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QHeaderView* header = tree->header();
  header->setDefaultAlignment(Qt::AlignCenter);
  // A stretched last column would take up spare width and ignore the width set for it below;
  // header->length() would then no longer be the sum of the chosen widths.
  header->setStretchLastSection(false);
  header->setSectionsMovable(false);
  for (int column = 0; column < tree->columnCount(); ++column)
    tree->setColumnWidth(column, columns[column].width_px);

  for (const QStringList& row : rows) {
    // Constructing the item with the tree appends it and hands over ownership, so rows keep the
    // order of the data.
    auto* item = new QTreeWidgetItem(tree, row);
    // Replaces the default flags, so rows can be selected but not dragged, dropped on or edited.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    for (int column = 0; column < tree->columnCount(); ++column)
      item->setTextAlignment(column, columns[column].cell_alignment);
  }

  // The list asks for the full width of its columns and exactly the height of its heading and
  // all its rows, measured once the style is in place. A row is as tall as a standard list's:
  // a line of the list's font with 3 px above and below (the style's own rows have none).
  tree->ensurePolished();
  // Lets the view take one row's height for all, which holds because every row gets the same hint
  // below.
  tree->setUniformRowHeights(true);
  // With a font 16 px high, a row becomes 22 px.
  const int row_px = tree->fontMetrics().height() + 6;
  // A row is as tall as its tallest cell, so a hint on the first column is enough.
  for (int row = 0; row < tree->topLevelItemCount(); ++row)
    tree->topLevelItem(row)->setSizeHint(0, QSize(columns[0].width_px, row_px));
  const int frame_px = 2 * tree->frameWidth();
  int rows_px = 0;
  // Needs the rows and their hints in place; a row added after this function returns would not be
  // counted in the fixed height.
  for (int row = 0; row < tree->topLevelItemCount(); ++row) rows_px += tree->sizeHintForRow(row);
  tree->setMinimumWidth(header->length() + frame_px);
  // For example, a 24 px heading, five rows of 22 px and a 1 px frame give 24 + 110 + 2 = 136 px.
  // The width above is only a minimum, so the list may grow sideways but not in height.
  tree->setFixedHeight(header->sizeHint().height() + rows_px + frame_px);
  return tree;
}

}  // namespace

// A plain frame, as the style gives plain frames the page's background.
QWidget* build_help_tab(MainWindow&) {
  auto* help_tab = new QFrame;
  help_tab->setObjectName(QStringLiteral("help_tab"));
  const ScrollablePage page =
      make_scrollable_page(help_tab, ScrollablePage::Arrangement::stacked, std::nullopt, 0,
                           "canvas", "scrollbar", "scrollable_frame");

  const auto [left_frame, content] = make_frame<QVBoxLayout>(page.inner_frame, "left_frame", 10);
  stack(page.inner_column, left_frame, {}, {}, 1);

  // Weights are explicit: left unset they would come from the label style's bold font.
  const QFont body_font(QStringLiteral("Verdana"), 10, QFont::Normal);
  const QFont title_font(QStringLiteral("Helvetica"), 12, QFont::Bold);

  stack(content, make_text_label(left_frame, "title_label", help_title_text(), title_font),
        Qt::AlignLeft, Space::vertical(10));
  stack(content, make_text_label(left_frame, "guide_label", guide_text(), body_font), Qt::AlignLeft,
        Space::vertical(5));

  const auto [co2_frame, co2_box] = make_box<QVBoxLayout>(left_frame, "co2_frame", co2_caption());
  stack(content, co2_frame, {}, Space::vertical(10));
  stack(co2_box, make_list(co2_frame, "co2_tree", co2_headings(), co2_columns, co2_data()), {},
        Space::around(5, 5));

  const auto [ach_frame, ach_box] = make_box<QVBoxLayout>(left_frame, "ach_frame", ach_caption());
  stack(content, ach_frame, {}, Space::vertical(10));
  stack(ach_box, make_list(ach_frame, "ach_tree", ach_headings(), ach_columns, ach_data()), {},
        Space::around(5, 5));

  const auto [formulas_frame, formulas] = make_frame<QVBoxLayout>(left_frame, "formulas_frame", 10);
  stack(content, formulas_frame, {}, Space::vertical(10), 1);
  stack(formulas,
        make_text_label(formulas_frame, "formulas_title", formulas_title_text(),
                        QFont(QStringLiteral("Helvetica"), 14, QFont::Bold)),
        Qt::AlignLeft, Space::vertical(10));
  stack(formulas, make_text_label(formulas_frame, "formulas_label", formulas_text(), body_font),
        Qt::AlignLeft, Space::vertical(5));
  stack(formulas,
        make_text_label(formulas_frame, "example_title", example_title_text(), title_font),
        Qt::AlignLeft, Space::vertical(10));
  stack(formulas, make_text_label(formulas_frame, "example_label", example_text(), body_font),
        Qt::AlignLeft, Space::vertical(5));

  const auto [references_frame, references_box] =
      make_box<QVBoxLayout>(left_frame, "references_frame", references_caption());
  stack(content, references_frame, {}, Space::vertical(20));
  QLabel* references_label =
      make_text_label(references_frame, "references_label", references_text(),
                      QFont(QStringLiteral("Verdana"), 9, QFont::Normal));
  set_wrap_length(references_label, 1000);
  stack(references_box, references_label, Qt::AlignHCenter, Space::around(5, 5));
  return help_tab;
}

}  // namespace orvasta
