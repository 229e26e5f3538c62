#pragma once
// The line the results box gets when a report is written or is not: the same words for every
// report of the window.

#include <QString>

#include "output/report_job.h"

namespace orvasta {

// "PDF gerado com sucesso em: <path>", or "Erro ao gerar o PDF: …" with the step that failed,
// its file or folder and the reason, in the words the command line uses for the same cause.
QString report_outcome_line(const ReportOutcome& outcome);

}  // namespace orvasta
