#pragma once
// Text as files hold it and messages show it: UTF-8 decoded, names folded for matching, and
// texts shown on a terminal or written into JSON.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvasta::import {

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
std::string shown(std::string_view text);

// `text` between double quotes, as the messages name a file, a column or a value, shown as
// above.
std::string quoted(std::string_view text);

// `text` as a JSON string, quotes included: a well-formed UTF-8 sequence is copied, any other
// byte becomes U+FFFD, so the output is always valid JSON.
void append_json_string(std::string& out, std::string_view text);

// How a name is folded for matching. The batch's mode and flag words are matched as typed but
// for case, Latin-1's accents and white space at either end; its header names also whatever
// stands between their words; a logger's columns also without spaces and punctuation, since
// every maker writes them differently.
struct NameFolding {
  // Only letters and digits are kept (a-z, 0-9 after folding): "CO₂ (ppm)" is "co2ppm".
  bool strip_punctuation = false;
  // No-break spaces (U+00A0, U+202F, U+2007) are dropped at either end too, and a run of
  // spaces, no-break spaces, hyphens and underscores between words is one hyphen: "Abertura
  // janela", "abertura_janela" and "ABERTURA-JANELA" are all "abertura-janela".
  bool words = false;
};

// A name as it is matched: its code points with ASCII spaces at either end dropped, capitals
// made small, Latin-1's accented letters (À to ÿ, capital or small) made their plain letter,
// and "₂" a 2 (CO₂). A byte that is no part of a well-formed sequence stands as a value no code
// point has, unless punctuation is stripped, which drops it with everything else.
std::u32string fold_name(std::string_view name, NameFolding folding = {});

}  // namespace orvasta::import
