#pragma once
// Who makes the program, as the "Sobre" tab names it: the team, and the contact and web
// addresses given when the program is built (ORVASTA_CONTACT_ADDRESS, ORVASTA_HOMEPAGE_URL), each
// left out where none was given. This is the only place to change them.

namespace orvasta {

struct Maker {
  const char* team;      // UTF-8
  const char* contact;   // an e-mail address, or empty
  const char* homepage;  // the project's web address, or empty
};

extern const Maker maker;

}  // namespace orvasta
