/*
 * Takes the frame off the available area, caps the wanted size to what remains, then centres size
 * plus frame.
 */
#include "ui/start_geometry.h"

namespace orvasta {

std::optional<QRect> fitted_start_geometry(QSize wanted, const QRect& available,
                                           const QMargins& frame) {
  const QSize room = available.size().shrunkBy(frame);
  if (wanted.width() <= room.width() && wanted.height() <= room.height()) return std::nullopt;
  // The floor of 1 comes last, so a frame larger than the area still leaves a non-empty size.
  const QSize size = wanted.boundedTo(room).expandedTo(QSize(1, 1));
  const QSize framed = size.grownBy(frame);
  const QPoint frame_corner =
      available.topLeft() +
      QPoint((available.width() - framed.width()) / 2, (available.height() - framed.height()) / 2);
  // Skips the left and top frame, since the result excludes it.
  return QRect(frame_corner + QPoint(frame.left(), frame.top()), size);
}

}  // namespace orvasta
