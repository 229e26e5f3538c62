#include "ui/scrollable_page.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace orvasta {

ScrollablePage make_scrollable_page(QWidget* tab_page, ScrollablePage::Arrangement arrangement,
                                    std::optional<QColor> background, int inner_margin,
                                    const char* area_name, const char* scrollbar_name,
                                    const char* inner_frame_name) {
  ScrollablePage page;
  page.scroll_area = new QScrollArea(tab_page);
  page.scroll_area->setFrameShape(QFrame::NoFrame);
  // The inner frame keeps its natural size instead of being stretched to the area.
  page.scroll_area->setWidgetResizable(false);
  page.scroll_area->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  page.scroll_area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  page.scroll_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  page.scrollbar = page.scroll_area->verticalScrollBar();

  // The drawing area paints its own background: the one given, or the toolkit's default rather
  // than the colour of the tab page it stands in.
  QWidget* viewport = page.scroll_area->viewport();
  QPalette palette = viewport->palette();
  palette.setColor(QPalette::Window,
                   background ? *background : QApplication::palette().color(QPalette::Window));
  viewport->setPalette(palette);
  viewport->setAutoFillBackground(true);

  page.inner_frame = new QFrame;
  // With a fixed-size constraint the frame takes its content's natural size and follows every
  // later change of it; the scroll area's region follows the frame's size.
  QLayout* inner_layout = nullptr;
  if (arrangement == ScrollablePage::Arrangement::grid)
    inner_layout = page.inner_grid = new QGridLayout(page.inner_frame);
  else
    inner_layout = page.inner_column = new QVBoxLayout(page.inner_frame);
  inner_layout->setContentsMargins(inner_margin, inner_margin, inner_margin, inner_margin);
  inner_layout->setSpacing(0);
  inner_layout->setSizeConstraint(QLayout::SetFixedSize);
  page.scroll_area->setWidget(page.inner_frame);

  // The tab page's own inner margin of 10 px.
  if (arrangement == ScrollablePage::Arrangement::grid) {
    auto* grid = new QGridLayout(tab_page);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->addWidget(page.scroll_area, 0, 0);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(0, 1);
  } else {
    auto* row = new QHBoxLayout(tab_page);
    row->setContentsMargins(10, 10, 10, 10);
    row->addWidget(page.scroll_area, 1);
  }
  page.scroll_area->setObjectName(QString::fromLatin1(area_name));
  page.scrollbar->setObjectName(QString::fromLatin1(scrollbar_name));
  page.inner_frame->setObjectName(QString::fromLatin1(inner_frame_name));
  return page;
}

void lay_out_now(const ScrollablePage& page, QWidget* widget) {
  // Innermost first: each layout's new size hint is what the one around it lays out.
  for (QWidget* w = widget; w; w = w->parentWidget()) {
    if (w->layout()) w->layout()->activate();
    if (w == page.inner_frame) break;
  }
}

void scroll_into_view(const ScrollablePage& page, const QWidget* widget, int top_px,
                      int bottom_px) {
  const int offset_px = widget->mapTo(page.inner_frame, QPoint(0, 0)).y();
  const int view_px = page.scroll_area->viewport()->height();
  QScrollBar* bar = page.scrollbar;
  if (offset_px + bottom_px > bar->value() + view_px)
    bar->setValue(offset_px + bottom_px - view_px);
  else if (offset_px + top_px < bar->value())
    bar->setValue(offset_px + top_px);
}

}  // namespace orvasta
