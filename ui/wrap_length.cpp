#include "ui/wrap_length.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLabel>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>

namespace orvasta {
namespace {

// Qt's text layout leaves a line's trailing spaces out of its width; so does this measure.
qreal drawn_width(const QFontMetricsF& metrics, QStringView line) {
  qsizetype end = line.size();
  while (end > 0 && line[end - 1] == u' ') --end;
  return metrics.horizontalAdvance(line.first(end).toString());
}

// Appends the screen lines of one stored line (without line breaks) to `lines`.
void wrap_paragraph(QStringView paragraph, const QFontMetricsF& metrics, int wrap_px,
                    QStringList& lines) {
  qsizetype start = 0;
  while (drawn_width(metrics, paragraph.sliced(start)) > wrap_px) {
    // A break may follow a run of spaces that has a word before it on the line and one after
    // it; the leading indent is no place to break.
    qsizetype chosen_end = -1;
    bool word_seen = false;
    for (qsizetype i = start; i + 1 < paragraph.size(); ++i) {
      if (paragraph[i] != u' ') {
        word_seen = true;
        continue;
      }
      if (!word_seen || paragraph[i + 1] == u' ') continue;
      const qsizetype end = i + 1;
      if (chosen_end >= 0 && drawn_width(metrics, paragraph.sliced(start, end - start)) > wrap_px)
        break;
      // The first break is taken even when the word before it is too wide on its own.
      chosen_end = end;
    }
    if (chosen_end < 0) break;
    lines.append(paragraph.sliced(start, chosen_end - start).toString());
    start = chosen_end;
  }
  lines.append(paragraph.sliced(start).toString());
}

qreal widest_line_px(const QStringList& lines, const QFont& font) {
  const QFontMetricsF metrics(font);
  qreal widest_px = 0;
  for (const QString& line : lines) widest_px = std::max(widest_px, drawn_width(metrics, line));
  return widest_px;
}

// The narrowest width from `from_px` up to `to_px` at which the label shows `lines`, or -1.
int width_showing(const QStringList& lines, const QString& text, const QFont& font, int from_px,
                  int to_px) {
  for (int width_px = from_px; width_px <= to_px; ++width_px)
    if (label_lines(text, font, width_px) == lines) return width_px;
  return -1;
}

}  // namespace

QStringList wrap_at_spaces(const QString& text, const QFont& font, int wrap_px) {
  const QFontMetricsF metrics(font);
  QStringList lines;
  for (QStringView paragraph : QStringView(text).split(u'\n'))
    wrap_paragraph(paragraph, metrics, wrap_px, lines);
  return lines;
}

QStringList label_lines(const QString& text, const QFont& font, int width_px) {
  // A label draws its stored line breaks as line separators, as QPainter::drawText does.
  QString laid_out = text;
  laid_out.replace(u'\n', QChar::LineSeparator);
  QTextLayout layout(laid_out, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  QStringList lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width_px);
    QString piece = laid_out.mid(line.textStart(), line.textLength());
    if (piece.endsWith(QChar::LineSeparator)) piece.chop(1);
    lines.append(piece);
  }
  layout.endLayout();
  return lines;
}

void set_wrap_length(QLabel* label, int wrap_px) {
  // The style may still change the label's font when it is polished; measure afterwards.
  label->ensurePolished();
  const QString text = label->text();
  const QFont font = label->font();

  const QStringList at_spaces = wrap_at_spaces(text, font, wrap_px);
  int width_px = width_showing(at_spaces, text, font, qCeil(widest_line_px(at_spaces, font)),
                               std::max(wrap_px, qCeil(widest_line_px(at_spaces, font))));
  if (width_px < 0) {
    const QStringList at_wrap_length = label_lines(text, font, wrap_px);
    width_px = width_showing(at_wrap_length, text, font,
                             qCeil(widest_line_px(at_wrap_length, font)), wrap_px);
    if (width_px < 0) width_px = wrap_px;
  }
  const QMargins margins = label->contentsMargins();
  label->setWordWrap(true);
  label->setFixedWidth(width_px + margins.left() + margins.right() + 2 * label->margin());
}

}  // namespace orvasta
