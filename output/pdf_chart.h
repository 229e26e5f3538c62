#pragma once
// The chart's PNG carried into the report's PDF as it is. PDF's Flate filter with the PNG
// predictor reads a PNG's compressed rows unchanged, so the chart's pixels are compressed once,
// for the PNG, in strips on several threads; Qt's PDF engine would compress them again, at
// zlib's default level on one thread, which takes four times as long as the rest of a report.

#include <QByteArray>
#include <QSize>
#include <vector>

namespace orvasta {

// The size of the stand-in that marks the place of a report's chart `index` (from 0) in a report
// built before its charts: no other picture of a report has it.
constexpr QSize chart_stand_in_size_of(int index) { return QSize(3 + index, 2); }
constexpr QSize chart_stand_in_size = chart_stand_in_size_of(0);

// `pdf`, as Qt's PDF engine writes it, with its one image of the size `stand_in` replaced by
// the picture of `png` (8-bit RGB, not interlaced, as encode_png writes it) and its
// cross-reference table moved to match. Empty when either is not as expected.
QByteArray replace_chart_stand_in(const QByteArray& pdf, const QByteArray& png,
                                  QSize stand_in = chart_stand_in_size);

// `pdf` with the stand-in of each chart replaced by its PNG, `pngs` in the charts' order. Empty
// when one of them cannot be.
QByteArray replace_chart_stand_ins(const QByteArray& pdf, const std::vector<QByteArray>& pngs);

}  // namespace orvasta
