#include "ui/report_lines.h"

#include <string_view>

#include "platform/file_error.h"

namespace orvasta {
namespace {

QString report_line(const QString& pdf_path) {
  return QStringLiteral("PDF gerado com sucesso em: ") + pdf_path;
}

QString report_line(const ReportError& error) {
  const char* step = "";
  switch (error.step) {
    case ReportError::Step::create_folder:
      step = "criar a pasta";
      break;
    case ReportError::Step::write_in_folder:
      step = "gravar na pasta";
      break;
    case ReportError::Step::write_chart_image:
      step = "gravar a imagem do gráfico";
      break;
    case ReportError::Step::read_image:
      step = "ler a imagem";
      break;
    case ReportError::Step::write_report:
      step = "gravar o arquivo";
      break;
  }
  // What the system said stays out of the window, for whoever reads the program's log.
  qWarning("report not written: %s: %s", qPrintable(error.path), qPrintable(error.detail));
  // The reason ends the line in the words the command line uses for the same cause.
  const std::string_view reason = platform::reason(error.cause);
  return QString::fromUtf8("Erro ao gerar o PDF: não foi possível %1 %2: %3.")
      .arg(QString::fromUtf8(step), error.path,
           QString::fromUtf8(reason.data(), static_cast<qsizetype>(reason.size())));
}

}  // namespace

QString report_outcome_line(const ReportOutcome& outcome) {
  if (std::holds_alternative<OutOfMemory>(outcome)) {
    return QString::fromUtf8("Erro ao gerar o PDF: memória insuficiente.");
  }
  if (const auto* error = std::get_if<ReportError>(&outcome)) return report_line(*error);
  return report_line(std::get<QString>(outcome));
}

}  // namespace orvasta
