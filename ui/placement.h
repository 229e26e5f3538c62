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

enum class Anchor {
  west,    // at the left end of its row, at its natural width
  centre,  // at its natural width, in the middle of the row
  fill,    // stretched to the full width
};

// Appends `widget` below what `layout` holds. A `stretch` above 0 gives the row extra height.
void stack(QVBoxLayout* layout, QWidget* widget, Anchor anchor, Space space, int stretch = 0);

// Puts `widget` into a grid cell (with span), aligned by `alignment` (0 stretches it to the
// cell), with `space` between it and the cell's edges.
void grid_place(QGridLayout* layout, QWidget* widget, int row, int column, int row_span,
                int column_span, Qt::Alignment alignment, Space space);

// Gives `layout` `margin_px` of inner margin on all four sides and no spacing of its own.
void set_inner_margin(QLayout* layout, int margin_px);

// A plain frame named `name` laid out by a `Layout` (QGridLayout or QVBoxLayout) with
// `margin_px` of inner margin.
template <typename Layout>
QFrame* make_frame(QWidget* parent, const char* name, int margin_px) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(QString::fromLatin1(name));
  set_inner_margin(new Layout(frame), margin_px);
  return frame;
}

// A labelled box named `name` laid out by a `Layout`, with the boxes' inner margin of 10 px.
template <typename Layout>
QGroupBox* make_box(QWidget* parent, const char* name, const QString& caption) {
  auto* box = new QGroupBox(caption, parent);
  box->setObjectName(QString::fromLatin1(name));
  set_inner_margin(new Layout(box), 10);
  return box;
}

// A label that shows `text` as plain text (never as markup) in `font`, its lines justified by
// `justification` and its text at the top.
QLabel* make_text_label(QWidget* parent, const char* name, const QString& text, const QFont& font,
                        Qt::Alignment justification = Qt::AlignLeft);

}  // namespace orvasta
