#include "output/report_document.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTextImageFormat>
#include <QUrl>

#include "orvasta/version.h"

namespace orvasta::report_document {

QString without_controls(const QString& text, bool keep_line_feeds) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    if (c.category() == QChar::Other_Control && !(keep_line_feeds && c == QLatin1Char('\n'))) {
      continue;
    }
    out.append(c);
  }
  return out;
}

QTextCharFormat font_format(const QString& family, double size_pt, bool bold) {
  QTextCharFormat format;
  QFont font(family);
  font.setPointSizeF(size_pt);
  font.setBold(bold);
  format.setFont(font);
  return format;
}

QTextBlockFormat paragraph(double space_after_pt, Qt::Alignment alignment) {
  QTextBlockFormat format;
  format.setAlignment(alignment);
  format.setTopMargin(0);
  format.setBottomMargin(space_after_pt * px_per_pt);
  return format;
}

void insert_with_small_twos(QTextCursor& cursor, const QString& text,
                            const QTextCharFormat& format) {
  QTextCharFormat small_two = format;
  small_two.setFontPointSize(6);
  const QString co2 = QString::fromUtf8("CO₂");
  qsizetype from = 0;
  while (from <= text.size()) {
    const qsizetype at = text.indexOf(co2, from);
    QString piece = text.mid(from, at < 0 ? -1 : at - from);
    piece.replace(QLatin1Char('\n'), QChar::LineSeparator);
    cursor.insertText(piece + (at < 0 ? QString() : QStringLiteral("CO")), format);
    if (at < 0) break;
    cursor.insertText(QStringLiteral("2"), small_two);
    from = at + co2.size();
  }
}

void insert_lines(QTextCursor& cursor, const QString& text, const QTextCharFormat& format) {
  QString lines = text;
  lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
  cursor.insertText(lines, format);
}

void Story::paragraph_block(const QTextBlockFormat& format) {
  if (first_) {
    cursor_.setBlockFormat(format);
    first_ = false;
  } else {
    cursor_.insertBlock(format);
  }
}

void Story::space(double height_pt) {
  QTextBlockFormat format;
  format.setTopMargin(0);
  format.setBottomMargin(0);
  format.setLineHeight(height_pt * px_per_pt, QTextBlockFormat::FixedHeight);
  paragraph_block(format);
  cursor_.setCharFormat(helvetica(1, false));
}

void Story::image(const QString& name, double width_cm, double height_cm) {
  paragraph_block(paragraph(0));
  QTextImageFormat format;
  format.setName(name);
  format.setWidth(width_cm * px_per_cm);
  format.setHeight(height_cm * px_per_cm);
  cursor_.insertImage(format);
}

bool has_long_unbroken_run(const QString& text) {
  constexpr qsizetype longest_run = 500;
  qsizetype run = 0;
  for (QChar c : text) {
    run = c.isSpace() ? 0 : run + 1;
    if (run > longest_run) return true;
  }
  return false;
}

namespace {

// Prints the paginated document page by page, as QTextDocument::print does, but a line that
// starts exactly on a page's edge is drawn on its own page only: print() also puts it, clipped
// away but still in the file's text, at the bottom of the page before.
void print_pages(QTextDocument& document, QPdfWriter& writer) {
  QPainter painter(&writer);
  // Pictures the engine embeds itself (the logo, and a chart when its PNG cannot be carried
  // over) go in as their own pixels (Flate), not re-encoded as a JPEG, which blurs a line
  // drawing's lines and text.
  painter.setRenderHint(QPainter::LosslessImageRendering);
  const QSizeF page = document.pageSize();
  QAbstractTextDocumentLayout::PaintContext context;
  context.palette.setColor(QPalette::Text, Qt::black);
  for (int index = 0; index < document.pageCount(); ++index) {
    if (index > 0) writer.newPage();
    const QRectF view(0, index * page.height(), page.width(), page.height());
    painter.save();
    painter.translate(0, -view.top());
    painter.setClipRect(view);
    context.clip = view.adjusted(0, 1, 0, -1);  // 1/1200 inch inside the page's edges
    document.documentLayout()->draw(&painter, context);
    painter.restore();
  }
}

}  // namespace

QByteArray print_pdf(const PrintedDocument& printed) {
  QTextDocument document;
  for (const Picture& picture : printed.pictures) {
    document.addResource(QTextDocument::ImageResource, QUrl(picture.name), picture.image);
  }

  QByteArray pdf;
  QBuffer out(&pdf);
  out.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&out);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter));
    // The document's properties name the program, as a viewer's window title and file list show.
    writer.setTitle(printed.title);
    writer.setCreator(QStringLiteral("OrvASTA ") + QLatin1String(version_text));
    // Laid out on the writer itself, with no margin of its own: the page's 2 cm are the only
    // margin, and a paginated document gets no page numbers.
    document.setDocumentMargin(0);
    if (printed.wrap_anywhere) {
      // Breaking a line at word boundaries takes time quadratic in the length of a run without
      // one (tens of seconds for the longest texts an entry holds); such runs are broken
      // anywhere instead, as they would be anyway.
      QTextOption option = document.defaultTextOption();
      option.setWrapMode(QTextOption::WrapAnywhere);
      document.setDefaultTextOption(option);
    }
    document.setUseDesignMetrics(printed.design_metrics);
    document.documentLayout()->setPaintDevice(&writer);
    document.setPageSize(writer.pageLayout().paintRectPixels(writer.resolution()).size());
    // One edit block: the story is laid out once, complete, rather than again after every
    // insertion and cell format, which together took as long as writing the chart image.
    document.setUndoRedoEnabled(false);
    QTextCursor edit(&document);
    edit.beginEditBlock();
    Story story(document);
    printed.write_story(story);
    edit.endEditBlock();
    print_pages(document, writer);
    document.documentLayout()->setPaintDevice(nullptr);
  }
  return pdf;
}

}  // namespace orvasta::report_document
