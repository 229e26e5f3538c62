#include "import/text.h"

#include <algorithm>

#include "model/number_text.h"

namespace orvasta::import {

// `text` as a message shows it on a terminal: printable UTF-8 as it stands, every other byte
// (a control character, a byte that is no part of a well-formed sequence) as \xNN, so that
// nothing a file or an argument holds can move the cursor or garble the line.
std::string shown(std::string_view text) {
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
std::string quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  out += shown(text);
  out += '"';
  return out;
}

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (c == '"' || c == '\\') {
        out += '\\';
        out += static_cast<char>(c);
      } else if (c < 0x20 || c == 0x7f) {
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 0xf];
      } else {
        out += static_cast<char>(c);
      }
      ++i;
      continue;
    }
    // A well-formed UTF-8 sequence is copied; any other byte becomes U+FFFD, so the output is
    // always valid JSON.
    const std::size_t length = utf8_sequence_at(text, i).length;
    const bool valid = length > 0;
    if (valid) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      out += "\\ufffd";
      ++i;
    }
  }
  out += '"';
}

namespace {

bool is_white(char32_t code) {
  return code == U' ' || code == U'\t' || code == 0xA0 || code == 0x202F || code == 0x2007;
}

// White space dropped at either end, and every run of white space, hyphens and underscores
// within made one hyphen.
void fold_word_breaks(std::u32string& key) {
  std::size_t begin = 0;
  std::size_t end = key.size();
  while (begin < end && is_white(key[begin])) ++begin;
  while (end > begin && is_white(key[end - 1])) --end;
  std::size_t out = 0;
  bool in_break = false;
  for (std::size_t i = begin; i < end; ++i) {
    const char32_t code = key[i];
    if (is_white(code) || code == U'-' || code == U'_') {
      if (!in_break) key[out++] = U'-';
      in_break = true;
    } else {
      key[out++] = code;
      in_break = false;
    }
  }
  key.resize(out);
}

}  // namespace

std::u32string fold_name(std::string_view name, NameFolding folding) {
  name = trim_ascii_space(name);
  std::u32string key;
  key.reserve(name.size());
  std::size_t i = 0;
  while (i < name.size()) {
    const auto c = static_cast<unsigned char>(name[i]);
    std::uint32_t code = c;
    std::size_t length = 1;
    if (c >= 0x80) {
      const Utf8Sequence sequence = utf8_sequence_at(name, i);
      code = sequence.length > 0 ? sequence.code : 0x110000 + c;
      length = std::max<std::size_t>(sequence.length, 1);
    }
    i += length;
    if (code >= 'A' && code <= 'Z') code += 'a' - 'A';
    if (code >= 0xC0 && code <= 0xFF) {
      // Latin-1's letters, capital and small, folded to their plain letter; the rest stays.
      static constexpr char32_t plain[] =
          U"aaaaaa_ceeeeiiii_nooooo_ouuuuy__aaaaaa_ceeeeiiii_nooooo_ouuuuy_y";
      if (plain[code - 0xC0] != U'_') code = plain[code - 0xC0];
    }
    if (code == 0x2082) code = '2';  // CO₂
    if (folding.strip_punctuation && !(code >= 'a' && code <= 'z') &&
        !(code >= '0' && code <= '9')) {
      continue;
    }
    key += static_cast<char32_t>(code);
  }
  if (folding.words) fold_word_breaks(key);
  return key;
}

}  // namespace orvasta::import
