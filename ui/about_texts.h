#pragma once
// Every text of the "Sobre" tab, in one place, shown character for character as stored.

#include <QString>
#include <QStringList>
#include <span>

#include "ui/maker.h"

namespace orvasta {

QString about_title_text();
QString factors_caption();
QString objective_caption();
QString devs_caption();
QString authors_caption();

// Each of these three ends with a line break.
QString intro_text();
QString factors_text();
QString objective_text();

// One person to a line ("name: e-mail"), entries separated by one empty line, no final break.
QString devs_text(std::span<const Developer> people);
QString devs_text();

// A full name as an author of a bibliographic reference: the last surname in capitals, a comma
// and a space, the first given name, then the initials of the names in between, each with a
// point. The particles "de", "da", "do", "dos", "das" and "e" are left out.
// "Beltrano Augusto dos Santos Souza" gives "SOUZA, Beltrano A. S.".
QString citation_author(const QString& full_name);

// The authors separated by "; ", ending with a point.
QString citation_authors(std::span<const Developer> people);

// The tool's reference on one line: authors, title, version and address.
QString abnt_citation_text(std::span<const Developer> people, const QString& address);
QString abnt_citation_text();

}  // namespace orvasta
