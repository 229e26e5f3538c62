#pragma once
// Small pieces of the command line's messages.

#include <cstdint>
#include <string>
#include <string_view>

namespace orvasta::cli {

// Messages every command prints alike.
inline constexpr std::string_view read_failure_text = "Erro: Falha ao ler a entrada.";
inline constexpr std::string_view write_failure_text = "Erro: Falha ao escrever a saída.";
inline constexpr std::string_view empty_input_text =
    "Erro: A entrada está vazia; falta o cabeçalho.";
inline constexpr std::string_view header_quotes_text = "Erro: O cabeçalho tem aspas malformadas.";

// The well-formed UTF-8 sequence that starts at text[at] (a byte of 0x80 or more): its length
// and its code point, or a length of 0 when the bytes there form none (an overlong form, a
// surrogate, a code point past U+10FFFF, a cut-off sequence).
struct Utf8Sequence {
  std::size_t length = 0;
  std::uint32_t code = 0;
};

inline Utf8Sequence utf8_sequence_at(std::string_view text, std::size_t at) {
  const auto c = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  std::uint32_t lowest = 0;
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2, lowest = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3, lowest = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4, lowest = 0x10000;
  }
  bool valid = length > 0 && at + length <= text.size();
  std::uint32_t code = length > 0 ? (c & (0x7Fu >> length)) : 0;
  for (std::size_t k = 1; valid && k < length; ++k) {
    const auto byte = static_cast<unsigned char>(text[at + k]);
    valid = (byte & 0xC0) == 0x80;
    code = (code << 6) | (byte & 0x3F);
  }
  valid = valid && code >= lowest && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
  return valid ? Utf8Sequence{length, code} : Utf8Sequence{};
}

// `text` as a message shows it on a terminal: printable UTF-8 as it stands, every other byte
// (a control character, a byte that is no part of a well-formed sequence) as \xNN, so that
// nothing a file or an argument holds can move the cursor or garble the line.
inline std::string shown(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  const auto escape = [&](unsigned char byte) {
    out += "\\x";
    out += hex[byte >> 4];
    out += hex[byte & 0xF];
  };
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (c < 0x20 || c == 0x7F) {
        escape(c);
      } else {
        out += static_cast<char>(c);
      }
      ++i;
      continue;
    }
    const Utf8Sequence sequence = utf8_sequence_at(text, i);
    const std::size_t length = sequence.length;
    const std::uint32_t code = sequence.code;
    const bool valid = length > 0;
    if (!valid) {
      escape(c);
      ++i;
      continue;
    }
    // The C1 controls are well formed but no more printable than the C0 ones.
    if (code <= 0x9F) {
      for (std::size_t k = 0; k < length; ++k) escape(static_cast<unsigned char>(text[i + k]));
      i += length;
      continue;
    }
    out.append(text.substr(i, length));
    i += length;
  }
  return out;
}

// `text` between double quotes, as the messages name a file, a column or a value, shown as
// above. Built by appending: GCC 12 warns falsely (-Wrestrict) on "\"" + text + "\"".
inline std::string quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  out += shown(text);
  out += '"';
  return out;
}

}  // namespace orvasta::cli
