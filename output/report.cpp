#include "output/report.h"

#include <QLocale>
#include <QTextTable>
#include <algorithm>

#include "output/pdf_chart.h"
#include "output/png_file.h"
#include "output/report_document.h"
#include "qt_bridge/qt_text.h"

namespace orvasta {
namespace {

using report_document::helvetica;
using report_document::insert_with_small_twos;
using report_document::paragraph;
using report_document::px_per_pt;
using report_document::Story;
using report_document::without_controls;

// The report's labels of the form's fields, in form order, from the model's field table.
constexpr PerField<std::string_view> parameter_labels = [] {
  PerField<std::string_view> labels;
  for (const Field field : all_fields) labels[field] = report_label_of(field);
  return labels;
}();

// The header row, one row per field, then the mode and the air-conditioning.
constexpr int parameter_rows = 1 + static_cast<int>(field_count) + 2;

// Builds the two columns as lists first, then writes them cell by cell. The gaps above and below
// the table come from build_story's calls to space, not from the table's margins.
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

  // Both lists must hold parameter_rows entries in the same order: the heading, the fields, the
  // mode, the air-conditioning. A row added here needs parameter_rows raised too, or the last one
  // is not printed; raising that count alone would index past the lists' ends.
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
      // This is a copy of the cell's format, so the changes below take effect only with setFormat.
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
      // The table's alignment places the table itself, not the text in it, so each cell's block is
      // centred separately.
      QTextBlockFormat centred;
      centred.setAlignment(Qt::AlignHCenter);
      at.setBlockFormat(centred);
      // insertText takes the text as plain text: "<b>" stays "<b>".
      at.insertText(column == 0 ? first_column[row] : second_column[row],
                    row == 0 ? header_text : body_text);
    }
  }
  // insertTable leaves the cursor in the first cell; without this move, the text that follows
  // would land inside the table.
  story.cursor().movePosition(QTextCursor::End);
}

// with_logo and with_chart must agree with the pictures build has registered, which are looked up
// here under the same names.
void build_story(Story& story, const ReportValues& values, bool with_logo, bool with_chart) {
  if (with_logo) {
    // Width and height are in centimetres. build converts the same 4 and 2 to pixels, so the two
    // places must change together.
    story.image(QStringLiteral("orvasta-logo"), 4, 2);
    story.space(12);
  }

  const QTextCharFormat title_text = helvetica(14, true);
  story.paragraph_block(paragraph(12));
  insert_with_small_twos(
      story.cursor(), QString::fromUtf8("OrvASTA - Simulador de Concentração de CO₂"), title_text);

  const QTextCharFormat normal_text = helvetica(12, false);
  story.paragraph_block(paragraph(6));
  // The C locale keeps the digits the same whatever the user's locale: 5 March 2024 at 14:07:09
  // gives "05/03/2024 14:07:09".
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

// One long run in a single field or in the results is enough to turn on wrap_anywhere for the
// whole document.
bool has_long_unbroken_run(const ReportValues& values) {
  return std::any_of(
             values.field_texts.begin(), values.field_texts.end(),
             [](const QString& text) { return report_document::has_long_unbroken_run(text); }) ||
         report_document::has_long_unbroken_run(values.results_text);
}

QByteArray build(const ReportValues& values, const QImage& chart, const QImage& logo) {
  report_document::PrintedDocument printed;
  printed.title = QString::fromUtf8("OrvASTA - Simulador de Concentração de CO₂");
  if (!logo.isNull()) {
    // Embedded at its printed size at 300 dpi: a larger picture only makes the file larger.
    const QSize size(qRound(4 / 2.54 * 300), qRound(2 / 2.54 * 300));
    // 4 cm comes to 472.4 pixels and 2 cm to 236.2, so the size is 472 × 236. A logo of any other
    // size is stretched to it, whatever its proportions.
    printed.pictures.push_back(
        {QStringLiteral("orvasta-logo"),
         logo.size() == size ? logo
                             : logo.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)});
  }
  if (!chart.isNull()) printed.pictures.push_back({QStringLiteral("orvasta-chart"), chart});
  printed.wrap_anywhere = has_long_unbroken_run(values);
  // The callback holds references to this function's arguments, so it must not be kept after build
  // returns.
  printed.write_story = [&](Story& story) {
    build_story(story, values, !logo.isNull(), !chart.isNull());
  };
  return report_document::print_pdf(printed);
}

}  // namespace

// The draft and the PNG do not depend on each other, so either may be made first. The 300 goes
// only into the PNG's pHYs chunk, which read_png passes over; the chart's printed size is set in
// build_story.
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

// The draft must come from the same values and logo, and the PNG from the same chart, since a
// successful swap does not compare them. An empty PNG, as encode_png gives when memory runs out,
// fails the signature check and leads to the full print.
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
