#pragma once
// The chart's PNG carried into the report's PDF as it is. PDF's Flate filter with the PNG
// predictor reads a PNG's compressed rows unchanged, so the chart's pixels are compressed once,
// for the PNG, in strips on several threads; Qt's PDF engine would compress them again, at
// zlib's default level on one thread, which takes four times as long as the rest of a report.

#include <QByteArray>
#include <QSize>

namespace orvasta {

// The size of the stand-in that marks the chart's place in a report built before its chart:
// no other picture of a report has it.
constexpr QSize chart_stand_in_size(3, 2);

// `pdf`, as Qt's PDF engine writes it, with its one image of chart_stand_in_size replaced by
// the picture of `png` (8-bit RGB, not interlaced, as encode_png writes it) and its
// cross-reference table moved to match. Empty when either is not as expected.
QByteArray replace_chart_stand_in(const QByteArray& pdf, const QByteArray& png);

}  // namespace orvasta
