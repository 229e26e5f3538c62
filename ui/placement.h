#pragma once
// Placing a widget with space around it, outside the widget, as the tabs lay out their content.
// Spaces of neighbours add up: 10 px below one widget and 5 px above the next make 15 px.

#include <QFrame>
#include <QGroupBox>
#include <QString>
#include <Qt>

class QFont;
class QGridLayout;
class QLabel;
class QLayout;
class QVBoxLayout;
class QWidget;

namespace orvasta {

struct Space {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  static constexpr Space vertical(int px) { return {0, px, 0, px}; }
  static constexpr Space around(int horizontal_px, int vertical_px) {
    return {horizontal_px, vertical_px, horizontal_px, vertical_px};
  }
};

// Appends `widget` below what `layout` holds, at its natural width at the left
// (Qt::AlignLeft) or in the middle (Qt::AlignHCenter) of its row, or stretched to the row's
// full width (no alignment). A `stretch` above 0 gives the row extra height.
void stack(QVBoxLayout* layout, QWidget* widget, Qt::Alignment alignment, Space space,
           int stretch = 0);

// Puts `widget` into a grid cell (with span), aligned by `alignment` (none stretches it to the
// cell), with `space` between it and the cell's edges.
void grid_place(QGridLayout* layout, QWidget* widget, int row, int column, int row_span,
                int column_span, Qt::Alignment alignment, Space space);

// Gives `layout` `margin_px` of inner margin on all four sides and no spacing of its own.
void set_inner_margin(QLayout* layout, int margin_px);

// A widget and the layout it was made with.
template <typename Widget, typename Layout>
struct Laid {
  Widget* widget;
  Layout* layout;
};

// A plain frame named `name` laid out by a `Layout` (QGridLayout or QVBoxLayout) with
// `margin_px` of inner margin.
template <typename Layout>
Laid<QFrame, Layout> make_frame(QWidget* parent, const char* name, int margin_px) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(QString::fromLatin1(name));
  auto* layout = new Layout(frame);
  set_inner_margin(layout, margin_px);
  return {frame, layout};
}

// A labelled box named `name` laid out by a `Layout`, with the boxes' inner margin of 10 px.
template <typename Layout>
Laid<QGroupBox, Layout> make_box(QWidget* parent, const char* name, const QString& caption) {
  auto* box = new QGroupBox(caption, parent);
  box->setObjectName(QString::fromLatin1(name));
  auto* layout = new Layout(box);
  set_inner_margin(layout, 10);
  return {box, layout};
}

// A label that shows `text` as plain text (never as markup) in `font`, its lines justified by
// `justification` and its text at the top.
QLabel* make_text_label(QWidget* parent, const char* name, const QString& text, const QFont& font,
                        Qt::Alignment justification = Qt::AlignLeft);

}  // namespace orvasta
