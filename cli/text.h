#pragma once
// Small pieces of the command line's messages.

#include <string>
#include <string_view>

namespace orvasta::cli {

// `text` between double quotes, as the messages name a file, a column or a value. Built by
// appending: GCC 12 warns falsely (-Wrestrict) on "\"" + std::string(text) + "\"".
inline std::string quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  out += text;
  out += '"';
  return out;
}

}  // namespace orvasta::cli
