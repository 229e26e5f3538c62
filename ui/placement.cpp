/*
 * Wraps widgets in small layouts of their own, so that the space around them stays outside the
 * widget. In a column the side space becomes the row's margins and the vertical space separate
 * items; in a grid all four become the cell's margins.
 */
#include "ui/placement.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orvasta {

void stack(QVBoxLayout* layout, QWidget* widget, Qt::Alignment alignment, Space space,
           int stretch) {
  if (space.top > 0) layout->addSpacing(space.top);
  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  row->setContentsMargins(space.left, 0, space.right, 0);
  // Without a horizontal flag the widget fills the row, so no stretch may compete with it.
  const bool fill = !(alignment & Qt::AlignHorizontal_Mask);
  // Equal stretches on both sides centre the widget; the one after it alone keeps it left.
  if (alignment & Qt::AlignHCenter) row->addStretch(1);
  row->addWidget(widget, fill ? 1 : 0);
  if (!fill) row->addStretch(1);
  layout->addLayout(row, stretch);
  if (space.bottom > 0) layout->addSpacing(space.bottom);
}

void grid_place(QGridLayout* layout, QWidget* widget, int row, int column, int row_span,
                int column_span, Qt::Alignment alignment, Space space) {
  auto* cell = new QVBoxLayout;
  cell->setSpacing(0);
  cell->setContentsMargins(space.left, space.top, space.right, space.bottom);
  cell->addWidget(widget, 1, alignment);
  layout->addLayout(cell, row, column, row_span, column_span);
}

void set_inner_margin(QLayout* layout, int margin_px) {
  layout->setContentsMargins(margin_px, margin_px, margin_px, margin_px);
  layout->setSpacing(0);
}

QLabel* make_text_label(QWidget* parent, const char* name, const QString& text, const QFont& font,
                        Qt::Alignment justification) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  label->setFont(font);
  label->setAlignment(justification | Qt::AlignTop);
  return label;
}

}  // namespace orvasta
