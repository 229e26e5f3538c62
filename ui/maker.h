#pragma once
// The maker's data shown on the "Sobre" tab: the developers, in the order in which the page
// lists and cites them, and the project's web address. These are the only places to change.

#include <array>

namespace orvasta {

struct Developer {
  const char* full_name;  // given names first, the last surname last (UTF-8)
  const char* email;
};

extern const std::array<Developer, 4> developers;
extern const char* const project_address;

}  // namespace orvasta
