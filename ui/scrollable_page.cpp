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
  page.area = new QScrollArea(tab_page);
  page.area->setFrameShape(QFrame::NoFrame);
  // The inner frame keeps its natural size instead of being stretched to the area.
  page.area->setWidgetResizable(false);
  page.area->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  page.area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  page.area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  page.scrollbar = page.area->verticalScrollBar();

  // The drawing area paints its own background: the one given, or the toolkit's default rather
  // than the colour of the tab page it stands in.
  QPalette palette = page.area->viewport()->palette();
  palette.setColor(QPalette::Window,
                   background ? *background : QApplication::palette().color(QPalette::Window));
  page.area->viewport()->setPalette(palette);
  page.area->viewport()->setAutoFillBackground(true);

  page.inner_frame = new QFrame;
  // With a fixed-size constraint the frame takes its content's natural size and follows every
  // later change of it; the scroll area's region follows the frame's size.
  // The grid variant lays its content out in a grid, the stacked one from the top down.
  QLayout* inner_layout = arrangement == ScrollablePage::Arrangement::grid
                              ? static_cast<QLayout*>(new QGridLayout(page.inner_frame))
                              : static_cast<QLayout*>(new QVBoxLayout(page.inner_frame));
  inner_layout->setContentsMargins(inner_margin, inner_margin, inner_margin, inner_margin);
  inner_layout->setSpacing(0);
  inner_layout->setSizeConstraint(QLayout::SetFixedSize);
  page.area->setWidget(page.inner_frame);

  // The tab page's own inner margin of 10 px.
  if (arrangement == ScrollablePage::Arrangement::grid) {
    auto* grid = new QGridLayout(tab_page);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->addWidget(page.area, 0, 0);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(0, 1);
  } else {
    auto* row = new QHBoxLayout(tab_page);
    row->setContentsMargins(10, 10, 10, 10);
    row->addWidget(page.area, 1);
  }
  page.area->setObjectName(QString::fromLatin1(area_name));
  page.scrollbar->setObjectName(QString::fromLatin1(scrollbar_name));
  page.inner_frame->setObjectName(QString::fromLatin1(inner_frame_name));
  return page;
}

}  // namespace orvasta
