#pragma once

#include <QColor>
#include <optional>

class QFrame;
class QGridLayout;
class QScrollArea;
class QScrollBar;
class QVBoxLayout;
class QWidget;

namespace orvasta {

// A drawing area with a vertical scroll bar; the inner frame sits at the area's top-left
// corner at its natural size and the scrolled region follows that size at once. There is no
// horizontal scroll bar: content wider than the area is cut off at its right edge.
struct ScrollablePage {
  enum class Arrangement { grid, stacked };

  QScrollArea* scroll_area = nullptr;
  QScrollBar* scrollbar = nullptr;
  QFrame* inner_frame = nullptr;
  // The inner frame's layout: a grid in the grid variant, a column in the stacked one; the
  // other stays null.
  QGridLayout* inner_grid = nullptr;
  QVBoxLayout* inner_column = nullptr;
};

// Builds the page into `tab_page`, which must have no layout yet. The inner frame's layout has
// `inner_margin` pixels around it and no spacing: each widget's own space is added by whoever
// places it. `background` is the drawing area's colour; without one it keeps the toolkit's
// default. The three parts are named `area_name`, `scrollbar_name` and `inner_frame_name`.
ScrollablePage make_scrollable_page(QWidget* tab_page, ScrollablePage::Arrangement arrangement,
                                    std::optional<QColor> background, int inner_margin,
                                    const char* area_name, const char* scrollbar_name,
                                    const char* inner_frame_name);

// Lays out at once what changed on the page since the last layout (a new text, say), from
// `widget` outwards, so that the geometry of `widget` and the scroll range are current.
void lay_out_now(const ScrollablePage& page, QWidget* widget);

// Scrolls the page vertically, as little as needed, to bring the rows `top_px` to `bottom_px`
// of `widget` (a widget on the page, in its own coordinates) into view.
void scroll_into_view(const ScrollablePage& page, const QWidget* widget, int top_px, int bottom_px);

}  // namespace orvasta
