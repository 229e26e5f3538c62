#pragma once
// Every text of the "Sobre" tab, in one place, shown character for character as stored.

#include <QString>
#include <QStringList>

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

// The team, followed by ": " and the contact address where there is one.
QString devs_text(const Maker& who);
QString devs_text();

// The tool's reference on one line: the team as author, the title, the version and its date,
// and the web address where there is one.
QString abnt_citation_text(const Maker& who);
QString abnt_citation_text();

}  // namespace orvasta
