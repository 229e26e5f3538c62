#pragma once
// The names of the temporary files the replace functions write beside the file they replace:
// the file's name, a point and six letters or digits.

#include <string>
#include <string_view>

namespace orvasta::platform {

// Six random letters and digits.
std::string random_suffix();

// Whether `entry` is a temporary file of `name`: "<name>.XXXXXX".
bool is_temporary_of(std::string_view entry, std::string_view name);

}  // namespace orvasta::platform
