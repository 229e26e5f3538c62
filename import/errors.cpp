/*
 * Turns the error and note values of an import into finished Portuguese sentences. Both public
 * functions switch on the kind and use the fields that have a meaning for it, so whoever fills the
 * struct has to set those first. error_text builds a sentence with its end left open, then adds
 * the caller's hint and the period; note_text returns whole sentences and takes no hint. Nothing
 * is kept between calls.
 */
#include "import/errors.h"

#include "import/text.h"

namespace orvasta::import {
namespace {

// "100 milhões de leituras" for a whole number of millions.
std::string readings_text(std::size_t count) {
  constexpr std::size_t million = 1'000'000;
  // "milhões" is a plural, so 1'000'000 still reads "1000000 leituras" and 2'000'000 is the first
  // to read "2 milhões de leituras". 2'500'000 leaves a remainder and keeps its digits, so nothing
  // is rounded.
  if (count >= 2 * million && count % million == 0) {
    return std::to_string(count / million) + " milhões de leituras";
  }
  return std::to_string(count) + " leituras";
}

}  // namespace

std::string error_text(const ImportError& error, std::string_view hint) {
  const std::string line = std::to_string(error.line);
  std::string text;
  // The cases leave out the final period, because the hint and the period follow after the switch;
  // a new case must do the same.
  switch (error.kind) {
    case ErrorKind::read_failed:
      text = "Erro: Falha ao ler a entrada";
      break;
    case ErrorKind::empty_input:
      text = "Erro: A entrada está vazia; falta o cabeçalho";
      break;
    case ErrorKind::header_quotes:
      text = "Erro: O cabeçalho tem aspas malformadas";
      break;
    case ErrorKind::header_too_long:
      text = "Erro: O cabeçalho tem mais de " + std::to_string(error.count) + " bytes";
      break;
    case ErrorKind::record_too_long:
      text = "Erro: A linha " + line + " passa do limite de tamanho de uma linha";
      break;
    case ErrorKind::record_quotes:
      text = "Erro: A linha " + line + " tem aspas malformadas";
      break;
    case ErrorKind::column_not_found:
      text = "Erro: Coluna não encontrada no cabeçalho: " + quoted(error.text);
      break;
    case ErrorKind::no_time_column:
      text = "Erro: Nenhuma coluna de horário no cabeçalho";
      break;
    case ErrorKind::no_co2_column:
      text = "Erro: Nenhuma coluna de CO₂ no cabeçalho";
      break;
    case ErrorKind::unreadable_time:
      text = "Erro: Horário ilegível na linha " + line + ": " + quoted(error.text);
      break;
    case ErrorKind::nul_byte:
      text = "Erro: A linha " + line + " tem um byte nulo; não é um arquivo de texto";
      break;
    case ErrorKind::bad_utf16:
      text = "Erro: A linha " + line + " tem UTF-16 malformado";
      break;
    case ErrorKind::too_many_readings:
      text = "Erro: O registro passa de " + readings_text(error.count);
      break;
    case ErrorKind::dates_out_of_order:
      text = "Erro: Horário fora de ordem na linha " + line + " (lido como dia/mês)";
      break;
    case ErrorKind::field_count:
      // Here count is the number of fields found in the record, not a limit as in the
      // header_too_long and too_many_readings cases.
      text = "Erro: A linha " + line + " tem " + std::to_string(error.count) +
             (error.count == 1 ? " campo" : " campos") + "; o cabeçalho tem " +
             std::to_string(error.expected);
      // Under a header of 2 fields, the record 08:00,640,5 splits into 3, which an unquoted
      // decimal comma would explain. Too few fields, or another separator, cannot come from that,
      // so the question is left out.
      if (error.count > error.expected && error.comma_separated) {
        text += " (vírgula decimal sem aspas?)";
      }
      break;
    case ErrorKind::not_utf8:
      text = "Erro: A linha " + line + " tem texto que não é UTF-8";
      break;
  }
  text += hint;
  text += '.';
  return text;
}

std::string note_text(const ImportNote& note) {
  const std::string line = std::to_string(note.line);
  switch (note.kind) {
    case NoteKind::clock_back:
      return "Aviso: o relógio volta uma hora na linha " + line +
             " (fim do horário de verão?); as leituras seguem em ordem.";
    case NoteKind::clock_ahead:
      return "Aviso: o relógio adianta uma hora na linha " + line +
             " (início do horário de verão?).";
    case NoteKind::footer:
      return "Aviso: as linhas de " + line + " a " + std::to_string(note.last_line) +
             " vêm depois da última leitura e foram ignoradas.";
    // Leaves the switch for the last return, so the function ends in a sentence on every path.
    case NoteKind::ambiguous_dates:
      break;
  }
  return "Aviso: datas ambíguas; lidas como dia/mês (use --formato-data para mês/dia).";
}

}  // namespace orvasta::import
