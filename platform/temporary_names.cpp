/*
 * Draws and recognises the endings of temporary names; both functions fix six characters from the
 * same 62, so the length or the alphabet has to change in both at once.
 */
#include "platform/temporary_names.h"

#include <random>

namespace orvasta::platform {

std::string random_suffix() {
  static constexpr char alphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<int> pick(0, 61);
  std::string suffix;
  for (int i = 0; i < 6; ++i) suffix += alphabet[pick(generator)];
  return suffix;
}

bool is_temporary_of(std::string_view entry, std::string_view name) {
  // The size test comes first and keeps the index of the point in range; 7 is the point and six
  // characters.
  if (entry.size() != name.size() + 7 || !entry.starts_with(name) || entry[name.size()] != '.') {
    return false;
  }
  for (const char c : entry.substr(name.size() + 1)) {
    const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!alnum) return false;
  }
  return true;
}

}  // namespace orvasta::platform
