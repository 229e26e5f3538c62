#include "output/measurement_report.h"

#include <QLocale>
#include <QRawFont>
#include <array>

#include "output/pdf_chart.h"
#include "output/png_file.h"
#include "output/report_document.h"

namespace orvasta {
namespace {

using report_document::helvetica;
using report_document::paragraph;
using report_document::Story;
using report_document::without_controls;

constexpr double chart_width_cm = 16;
constexpr double record_chart_height_cm = 9;
constexpr double residual_chart_height_cm = 4.5;

// The charts' resources in the document.
constexpr QLatin1StringView record_chart_name("orvasta-record-chart");
constexpr QLatin1StringView residual_chart_name("orvasta-residual-chart");

// Index 0 stands for the record chart and 1 for the residual chart, the order in which the PNGs
// are later handed over.
QImage stand_in(int index) {
  QImage image(chart_stand_in_size_of(index), QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

}  // namespace

// DejaVu Sans on Linux (and under Wine, for Verdana), Segoe UI on Windows.
QString measurement_results_family() {
  const auto families =
      std::to_array<QString>({QStringLiteral("DejaVu Sans"), QStringLiteral("Segoe UI"),
                              QStringLiteral("Arial"), QStringLiteral("Verdana")});
  for (const QString& family : families) {
    // The face the name gives itself, not Qt's fallbacks for its missing glyphs.
    const QRawFont face = QRawFont::fromFont(QFont(family));
    // One face must have all three characters; a family lacking any of them is passed over for the
    // next in the list.
    if (face.isValid() && face.supportsCharacter(U'λ') && face.supportsCharacter(U'₂') &&
        face.supportsCharacter(U'²')) {
      return family;
    }
  }
  // With no qualifying family the first name is returned all the same, which leaves the
  // substitution to Qt's font matching.
  return families.front();
}

namespace {

// Each flag must be true only if build registered the picture of that name, since the story refers
// to the charts by name. A chart left out takes its following space with it.
void build_story(Story& story, const MeasurementReportValues& values, bool with_record_chart,
                 bool with_residual_chart) {
  story.paragraph_block(paragraph(12));
  report_document::insert_with_small_twos(
      story.cursor(), QString::fromUtf8("Relatório de Medição de CO₂"), helvetica(14, true));

  const QTextCharFormat normal_text = helvetica(12, false);
  story.paragraph_block(paragraph(6));
  report_document::insert_with_small_twos(story.cursor(),
                                          without_controls(values.record_line, false), normal_text);
  story.space(12);

  if (with_record_chart) {
    story.image(QString(record_chart_name), chart_width_cm, record_chart_height_cm);
    story.space(6);
  }
  if (with_residual_chart) {
    story.image(QString(residual_chart_name), chart_width_cm, residual_chart_height_cm);
    story.space(12);
  }

  story.paragraph_block(paragraph(6, Qt::AlignLeft));
  report_document::insert_lines(
      story.cursor(), without_controls(values.results_text, true),
      report_document::font_format(measurement_results_family(), 10, false));
  story.space(12);

  story.paragraph_block(paragraph(6));
  // The C locale keeps the date's digits the same whatever the user's locale.
  story.cursor().insertText(
      QString::fromUtf8("Data da impressão: ") +
          QLocale::c().toString(values.printed_at, QStringLiteral("dd/MM/yyyy HH:mm:ss")),
      normal_text);
}

QByteArray build(const MeasurementReportValues& values, const QImage& record_chart,
                 const QImage& residual_chart) {
  report_document::PrintedDocument printed;
  printed.title = QString::fromUtf8("Relatório de Medição de CO₂");
  if (!record_chart.isNull())
    printed.pictures.push_back({QString(record_chart_name), record_chart});
  if (!residual_chart.isNull())
    printed.pictures.push_back({QString(residual_chart_name), residual_chart});
  // One long run in either text switches the wrapping for the whole document.
  printed.wrap_anywhere = report_document::has_long_unbroken_run(values.record_line) ||
                          report_document::has_long_unbroken_run(values.results_text);
  // The results' long lines break as they do on Windows.
  printed.design_metrics = true;
  // The captures are references, so the story has to be written before this function returns;
  // print_pdf is called within it.
  printed.write_story = [&](Story& story) {
    build_story(story, values, !record_chart.isNull(), !residual_chart.isNull());
  };
  return report_document::print_pdf(printed);
}

}  // namespace

QByteArray build_measurement_report(const MeasurementReportValues& values,
                                    const QImage& record_chart, const QImage& residual_chart) {
  if (record_chart.isNull() || residual_chart.isNull()) {
    return build(values, record_chart, residual_chart);
  }
  return complete_measurement_report(
      build_measurement_report_draft(values),
      {encode_png(record_chart, 300), encode_png(residual_chart, 300)}, values,
      {record_chart, residual_chart});
}

QByteArray build_measurement_report_draft(const MeasurementReportValues& values) {
  return build(values, stand_in(0), stand_in(1));
}

// On success the draft's text is kept, so `values` should be those the draft was built from. A PNG
// count other than two, or an empty replacement, prints the report anew from `charts`; with one
// image there, it is taken as the record chart and the residual chart is left out.
QByteArray complete_measurement_report(const QByteArray& draft, const std::vector<QByteArray>& pngs,
                                       const MeasurementReportValues& values,
                                       const std::vector<QImage>& charts) {
  QByteArray pdf = pngs.size() == 2 ? replace_chart_stand_ins(draft, pngs) : QByteArray();
  if (!pdf.isEmpty()) return pdf;
  return build(values, charts.size() > 0 ? charts[0] : QImage(),
               charts.size() > 1 ? charts[1] : QImage());
}

QByteArray build_measurement_report_embedding_charts(const MeasurementReportValues& values,
                                                     const QImage& record_chart,
                                                     const QImage& residual_chart) {
  return build(values, record_chart, residual_chart);
}

}  // namespace orvasta
