#pragma once
// Every text of the "Ajuda" tab, in one place. The texts are shown character for character as
// stored: nothing in them is markup, and a line break is one line feed.

#include <QList>
#include <QString>
#include <QStringList>

namespace orvasta {

QString help_title_text();

// Begins and ends with a line break (318 characters).
QString guide_text();

// The emission-rate list: box caption, the three column headings and six rows of three cells.
QString co2_caption();
QStringList co2_headings();
QList<QStringList> co2_data();

// The air-change list: box caption, the three column headings and ten rows of three cells.
QString ach_caption();
QStringList ach_headings();
QList<QStringList> ach_data();

QString formulas_title_text();
// Begins and ends with a line break (423 characters).
QString formulas_text();

QString example_title_text();
// One line break, fifty blocks of lines separated by one empty line each, two line breaks.
QString example_text();

QString references_caption();
// One line break, the two entries separated by one empty line, one line break.
QString references_text();

}  // namespace orvasta
