#pragma once
// Where the main window starts when the screen has too little room for its size.

#include <QMargins>
#include <QRect>
#include <QSize>
#include <optional>

namespace orvasta {

// The window's inside at start: nothing when `wanted` fits, with the `frame` around it, into
// the screen's `available` area (the system then places it as usual); else the largest part of
// `wanted` that does, its frame centred in that area, so that the title bar is on screen.
std::optional<QRect> fitted_start_geometry(QSize wanted, const QRect& available,
                                           const QMargins& frame);

}  // namespace orvasta
