#pragma once
// A fixed wrap length for a text label: a line wider than the wrap length is broken at a space
// and goes on in the next line; the wrap length does not follow the window's width.

#include <QString>
#include <QStringList>

class QFont;
class QLabel;

namespace orvasta {

// The screen lines of `text` in `font` when every stored line wider than `wrap_px` pixels is
// broken at its last space that keeps it within `wrap_px`. The spaces at a break stay at the end
// of the earlier line. A word wider than `wrap_px` stands alone on its line.
QStringList wrap_at_spaces(const QString& text, const QFont& font, int wrap_px);

// The lines as a word-wrapping label `width_px` wide lays `text` out in `font`.
QStringList label_lines(const QString& text, const QFont& font, int width_px);

// Fixes the label's width to the widest of its wrapped lines and turns word wrap on, so that the
// label breaks its lines there by itself; its height follows from that width. The label's text
// is not changed. Qt may also break after a slash or a hyphen inside a word (a web address,
// for one); where no width lets the label break at the spaces alone, the label keeps Qt's
// breaks at the wrap length instead.
void set_wrap_length(QLabel* label, int wrap_px);

}  // namespace orvasta
