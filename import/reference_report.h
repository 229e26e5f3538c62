#pragma once
// A logger's record held against ABNT NBR 17037:2023 (outdoor + 700 ppm), in the words both
// front ends show: lines of text, and the keys of a JSON object.

#include <span>
#include <string>
#include <vector>

#include "import/logger.h"
#include "model/reference.h"

namespace orvasta::import {

// The figures of `points` (a record, or the part of it a window takes) against `outdoor_ppm`,
// the record's usual step setting what is a gap. None for no points.
std::optional<ReferenceFigures> reference_figures(std::span<const LoggerPoint> points,
                                                  double outdoor_ppm, LoggerTime step_ms);

// "Referência ABNT NBR 17037:2023: 1120 ppm (CO₂ externo 420 ppm + 700 ppm)", "Pico: …",
// "Acima da referência: …", "Maior trecho acima: …", "Média: …", then the standard's scope.
// Times of day as HH:MM, with the date before them when `spans_days`.
std::vector<std::string> reference_lines(const ReferenceFigures& figures, bool spans_days);

inline constexpr std::string_view reference_scope_text =
    "A ABNT NBR 17037:2023 trata de ambientes climatizados artificialmente; em salas com "
    "ventilação natural, use-a como referência.";

// The figures as members of a JSON object, each after a comma: referencia_nbr17037_ppm,
// pico_ppm, pico_horario, minutos_acima_referencia, fracao_acima_referencia,
// maior_trecho_acima_min, maior_trecho_acima_de, maior_trecho_acima_ate (null without a
// stretch), media_ppm; times as AAAA-MM-DD HH:MM:SS.
void append_reference_json(std::string& out, const ReferenceFigures& figures);

// Whether the points' clock times fall on more than one day.
bool spans_days(std::span<const LoggerPoint> points);

}  // namespace orvasta::import
