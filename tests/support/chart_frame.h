#pragma once
// The chart as the window's chart column holds it: its view, of the fixed screen size, at the
// top left of a frame's grid. The frame is not shown; a test that grabs the view shows it.
#include <QGridLayout>
#include <QWidget>

#include "ui/chart_view.h"

namespace orvasta::testing {

struct ChartFrame {
  QWidget frame;
  ChartView* chart = new ChartView(&frame);  // owned by the frame
  ChartFrame() {
    auto* grid = new QGridLayout(&frame);
    grid->addWidget(chart, 0, 0, Qt::AlignLeft | Qt::AlignTop);
  }
};

}  // namespace orvasta::testing
