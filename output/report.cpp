#include "output/report.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>
#include <algorithm>

#include "orvasta/version.h"
#include "output/pdf_chart.h"
#include "output/png_file.h"
#include "qt_bridge/qt_text.h"

namespace orvasta {
namespace {

// The text document measures in 1/96 inch; points are 1/72 inch.
constexpr double px_per_pt = 96.0 / 72.0;
constexpr double px_per_cm = 96.0 / 2.54;

// The report's labels of the form's fields, in form order, from the model's field table.
constexpr PerField<std::string_view> parameter_labels = [] {
  PerField<std::string_view> labels;
  for (const Field field : all_fields) labels[field] = report_label_of(field);
  return labels;
}();

// The header row, one row per field, then the mode and the air-conditioning.
constexpr int parameter_rows = 1 + static_cast<int>(field_count) + 2;

// Control characters are left out of the report; everything else is printed as typed.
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

QTextCharFormat helvetica(double size_pt, bool bold) {
  QTextCharFormat format;
  QFont font(QStringLiteral("Helvetica"));
  font.setPointSizeF(size_pt);
  font.setBold(bold);
  format.setFont(font);
  return format;
}

QTextBlockFormat paragraph(double space_after_pt) {
  QTextBlockFormat format;
  format.setAlignment(Qt::AlignHCenter);
  format.setTopMargin(0);
  format.setBottomMargin(space_after_pt * px_per_pt);
  return format;
}

// Appends text, writing each "CO₂" as "CO" followed by a 6 pt "2" on the same baseline and each
// line feed as a forced line break inside the paragraph.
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

class Story {
 public:
  explicit Story(QTextDocument& document) : cursor_(&document) {}

  void paragraph_block(const QTextBlockFormat& format) {
    if (first_) {
      cursor_.setBlockFormat(format);
      first_ = false;
    } else {
      cursor_.insertBlock(format);
    }
  }

  // A vertical space of `height_pt`.
  void space(double height_pt) {
    QTextBlockFormat format;
    format.setTopMargin(0);
    format.setBottomMargin(0);
    format.setLineHeight(height_pt * px_per_pt, QTextBlockFormat::FixedHeight);
    paragraph_block(format);
    cursor_.setCharFormat(helvetica(1, false));
  }

  void image(const QString& name, double width_cm, double height_cm) {
    paragraph_block(paragraph(0));
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(width_cm * px_per_cm);
    format.setHeight(height_cm * px_per_cm);
    cursor_.insertImage(format);
  }

  QTextCursor& cursor() { return cursor_; }

 private:
  QTextCursor cursor_;
  bool first_ = true;
};

void add_parameters_table(Story& story, const ReportValues& values) {
  QTextTableFormat table_format;
  table_format.setAlignment(Qt::AlignHCenter);  // centred between the margins
  table_format.setCellSpacing(0);
  table_format.setBorderCollapse(true);
  table_format.setBorder(0.5 * px_per_pt);
  table_format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
  table_format.setBorderBrush(QColor(QStringLiteral("grey")));
  table_format.setTopMargin(0);
  table_format.setBottomMargin(0);
  // No column widths: each column is as wide as its content.

  story.paragraph_block(paragraph(0));
  QTextTable* table = story.cursor().insertTable(parameter_rows, 2, table_format);

  QStringList first_column{QString::fromUtf8("Parâmetro")};
  QStringList second_column{QStringLiteral("Valor")};
  for (const Field field : all_fields) {
    first_column << QString::fromUtf8(parameter_labels[field]);
    second_column << without_controls(values.field_texts[field], false);
  }
  first_column << QStringLiteral("Modo") << QStringLiteral("Ar-condicionado");
  second_column << to_qstring(mode_text(values.mode))
                << (values.ac_on ? QStringLiteral("Ligado") : QStringLiteral("Desligado"));

  const QTextCharFormat header_text = [] {
    QTextCharFormat f = helvetica(10, true);
    f.setForeground(QColor(QStringLiteral("whitesmoke")));
    return f;
  }();
  const QTextCharFormat body_text = helvetica(10, false);
  for (int row = 0; row < parameter_rows; ++row) {
    for (int column = 0; column < 2; ++column) {
      QTextTableCell cell = table->cellAt(row, column);
      QTextTableCellFormat cell_format = cell.format().toTableCellFormat();
      cell_format.setLeftPadding(6 * px_per_pt);
      cell_format.setRightPadding(6 * px_per_pt);
      cell_format.setTopPadding(3 * px_per_pt);
      cell_format.setBottomPadding((row == 0 ? 8 : 3) * px_per_pt);
      // The grid: every edge of every cell, 0.5 pt grey.
      cell_format.setBorder(0.5 * px_per_pt);
      cell_format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
      cell_format.setBorderBrush(QColor(QStringLiteral("grey")));
      cell_format.setBackground(
          QColor(row == 0 ? QStringLiteral("darkblue") : QStringLiteral("beige")));
      cell.setFormat(cell_format);
      QTextCursor at = cell.firstCursorPosition();
      QTextBlockFormat centred;
      centred.setAlignment(Qt::AlignHCenter);
      at.setBlockFormat(centred);
      // insertText takes the text as plain text: "<b>" stays "<b>".
      at.insertText(column == 0 ? first_column[row] : second_column[row],
                    row == 0 ? header_text : body_text);
    }
  }
  story.cursor().movePosition(QTextCursor::End);
}

void build_story(QTextDocument& document, const ReportValues& values, bool with_logo,
                 bool with_chart) {
  Story story(document);
  if (with_logo) {
    story.image(QStringLiteral("orvasta-logo"), 4, 2);
    story.space(12);
  }

  const QTextCharFormat title_text = helvetica(14, true);
  story.paragraph_block(paragraph(12));
  insert_with_small_twos(
      story.cursor(), QString::fromUtf8("OrvASTA - Simulador de Concentração de CO₂"), title_text);

  const QTextCharFormat normal_text = helvetica(12, false);
  story.paragraph_block(paragraph(6));
  const QString data_atual =
      QLocale::c().toString(values.printed_at, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
  story.cursor().insertText(QStringLiteral("Data da Simulação: ") + data_atual, normal_text);
  story.space(12);

  add_parameters_table(story, values);
  story.space(12);

  story.paragraph_block(paragraph(6));
  story.cursor().insertText(QString::fromUtf8("Resultados da Simulação:"), helvetica(12, true));
  story.paragraph_block(paragraph(6));
  insert_with_small_twos(story.cursor(), without_controls(values.results_text, true), normal_text);
  story.space(12);

  if (with_chart) {
    story.image(QStringLiteral("orvasta-chart"), 14, 13);
    story.space(12);
  }
}

bool has_long_unbroken_run(const ReportValues& values) {
  constexpr qsizetype longest_run = 500;
  const auto check = [](const QString& text) {
    qsizetype run = 0;
    for (QChar c : text) {
      run = c.isSpace() ? 0 : run + 1;
      if (run > longest_run) return true;
    }
    return false;
  };
  return std::any_of(values.field_texts.begin(), values.field_texts.end(), check) ||
         check(values.results_text);
}

// Prints the paginated document page by page, as QTextDocument::print does, but a line that
// starts exactly on a page's edge is drawn on its own page only: print() also puts it, clipped
// away but still in the file's text, at the bottom of the page before.
void print_pages(QTextDocument& document, QPdfWriter& writer) {
  QPainter painter(&writer);
  // Pictures the engine embeds itself (the logo, and the chart when its PNG cannot be carried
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

QByteArray build(const ReportValues& values, const QImage& chart, const QImage& logo) {
  QTextDocument document;
  if (!logo.isNull()) {
    // Embedded at its printed size at 300 dpi: a larger picture only makes the file larger.
    const QSize printed(qRound(4 / 2.54 * 300), qRound(2 / 2.54 * 300));
    document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("orvasta-logo")),
                         logo.size() == printed ? logo
                                                : logo.scaled(printed, Qt::IgnoreAspectRatio,
                                                              Qt::SmoothTransformation));
  }
  if (!chart.isNull()) {
    document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("orvasta-chart")),
                         chart);
  }

  QByteArray pdf;
  QBuffer out(&pdf);
  out.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&out);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter));
    // The document's properties name the program, as a viewer's window title and file list show.
    writer.setTitle(QString::fromUtf8("OrvASTA - Simulador de Concentração de CO₂"));
    writer.setCreator(QStringLiteral("OrvASTA ") + QLatin1String(version_text));
    // Laid out on the writer itself, with no margin of its own: the page's 2 cm are the only
    // margin, and a paginated document gets no page numbers.
    document.setDocumentMargin(0);
    if (has_long_unbroken_run(values)) {
      // Breaking a line at word boundaries takes time quadratic in the length of a run without
      // one (tens of seconds for the longest texts an entry holds); such runs are broken
      // anywhere instead, as they would be anyway.
      QTextOption option = document.defaultTextOption();
      option.setWrapMode(QTextOption::WrapAnywhere);
      document.setDefaultTextOption(option);
    }
    document.documentLayout()->setPaintDevice(&writer);
    document.setPageSize(writer.pageLayout().paintRectPixels(writer.resolution()).size());
    // One edit block: the story is laid out once, complete, rather than again after every
    // insertion and cell format, which together took as long as writing the chart image.
    document.setUndoRedoEnabled(false);
    QTextCursor edit(&document);
    edit.beginEditBlock();
    build_story(document, values, !logo.isNull(), !chart.isNull());
    edit.endEditBlock();
    print_pages(document, writer);
    document.documentLayout()->setPaintDevice(nullptr);
  }
  return pdf;
}

}  // namespace

QByteArray build_report(const ReportValues& values, const QImage& chart, const QImage& logo) {
  if (chart.isNull()) return build(values, chart, logo);
  return complete_report(build_report_draft(values, logo), encode_png(chart, 300), values, chart,
                         logo);
}

QByteArray build_report_draft(const ReportValues& values, const QImage& logo) {
  QImage stand_in(chart_stand_in_size, QImage::Format_RGB32);
  stand_in.fill(Qt::white);
  return build(values, stand_in, logo);
}

QByteArray complete_report(const QByteArray& draft, const QByteArray& png,
                           const ReportValues& values, const QImage& chart, const QImage& logo) {
  QByteArray pdf = replace_chart_stand_in(draft, png);
  return pdf.isEmpty() ? build(values, chart, logo) : pdf;
}

QByteArray build_report_embedding_chart(const ReportValues& values, const QImage& chart,
                                        const QImage& logo) {
  return build(values, chart, logo);
}

}  // namespace orvasta
