#pragma once
// What the reports' documents are made of: text formats, a story written block after block,
// and the document printed on an A4 PDF writer page by page.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <functional>
#include <vector>

namespace orvasta::report_document {

// The text document measures in 1/96 inch; points are 1/72 inch.
constexpr double px_per_pt = 96.0 / 72.0;
constexpr double px_per_cm = 96.0 / 2.54;

// Control characters are left out of a report; everything else is printed as given.
QString without_controls(const QString& text, bool keep_line_feeds);

QTextCharFormat font_format(const QString& family, double size_pt, bool bold);
inline QTextCharFormat helvetica(double size_pt, bool bold) {
  return font_format(QStringLiteral("Helvetica"), size_pt, bold);
}

QTextBlockFormat paragraph(double space_after_pt, Qt::Alignment alignment = Qt::AlignHCenter);

// Appends text, writing each "CO₂" as "CO" followed by a 6 pt "2" on the same baseline and each
// line feed as a forced line break inside the paragraph.
void insert_with_small_twos(QTextCursor& cursor, const QString& text,
                            const QTextCharFormat& format);

// Appends text with each line feed as a forced line break inside the paragraph.
void insert_lines(QTextCursor& cursor, const QString& text, const QTextCharFormat& format);

class Story {
 public:
  explicit Story(QTextDocument& document) : cursor_(&document) {}

  // Starts a paragraph: the document's first block takes the format, later ones are new blocks.
  void paragraph_block(const QTextBlockFormat& format);
  // A vertical space of `height_pt`.
  void space(double height_pt);
  // The picture resource `name`, centred, at the given printed size whatever its proportions.
  void image(const QString& name, double width_cm, double height_cm);

  QTextCursor& cursor() { return cursor_; }

 private:
  QTextCursor cursor_;
  bool first_ = true;
};

// Whether a text holds a run without a space long enough to make line breaking slow.
bool has_long_unbroken_run(const QString& text);

struct Picture {
  QString name;  // the resource's name, as Story::image names it
  QImage image;
};

struct PrintedDocument {
  QString title;  // the document's property, as a viewer's window title shows it
  std::vector<Picture> pictures;
  bool wrap_anywhere = false;  // for texts where has_long_unbroken_run holds
  // Laid out by the faces' own advances, not the system's hinted ones, so that a line breaks at
  // the same word on every system.
  bool design_metrics = false;
  std::function<void(Story&)> write_story;
};

// The document laid out on an A4 page with 2 cm margins and printed as PDF bytes, its pictures
// embedded by Qt's PDF engine losslessly.
QByteArray print_pdf(const PrintedDocument& document);

}  // namespace orvasta::report_document
