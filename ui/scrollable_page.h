#pragma once

#include <QColor>
#include <optional>

class QFrame;
class QScrollArea;
class QScrollBar;
class QWidget;

namespace orvasta {

// A drawing area with a vertical scroll bar; the inner frame sits at the area's top-left
// corner at its natural size and the scrolled region follows that size at once. There is no
// horizontal scroll bar: content wider than the area is cut off at its right edge.
struct ScrollablePage {
  enum class Arrangement { grid, stacked };

  QScrollArea* area = nullptr;
  QScrollBar* scrollbar = nullptr;
  QFrame* inner_frame = nullptr;
};

// Builds the page into `tab_page`, which must have no layout yet. The inner frame gets a
// QGridLayout (grid) or a QVBoxLayout (stacked) with `inner_margin` pixels around it and no
// spacing: each widget's own space is added by whoever places it. `background` is the drawing
// area's colour; without one it keeps the toolkit's default.
// The three parts are named `area_name`, `scrollbar_name` and `inner_frame_name`.
ScrollablePage make_scrollable_page(QWidget* tab_page, ScrollablePage::Arrangement arrangement,
                                    std::optional<QColor> background, int inner_margin,
                                    const char* area_name, const char* scrollbar_name,
                                    const char* inner_frame_name);

}  // namespace orvasta
