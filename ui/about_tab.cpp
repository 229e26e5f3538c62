// The "Sobre" tab: the description of the tool on a scrollable page.
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>
#include <optional>

#include "ui/about_texts.h"
#include "ui/placement.h"
#include "ui/scrollable_page.h"
#include "ui/tabs.h"
#include "ui/wrap_length.h"

namespace orvasta {
namespace {

// The weight is explicit: left unset it would come from the label style's bold font.
QFont body_font() { return QFont(QStringLiteral("Verdana"), 10, QFont::Normal); }

// A box with its label: the box spans the inner frame's width, the label keeps 5 px around it.
void add_box(QVBoxLayout* page, QWidget* inner_frame, const char* box_name, const QString& caption,
             const char* label_name, const QString& text, Qt::Alignment justification, int wrap_px,
             Qt::Alignment label_alignment) {
  const auto [box, layout] = make_box<QVBoxLayout>(inner_frame, box_name, caption);
  stack(page, box, {}, Space::vertical(10));

  QLabel* label = make_text_label(box, label_name, text, body_font(), justification);
  set_wrap_length(label, wrap_px);
  stack(layout, label, label_alignment, Space::around(5, 5));
}

}  // namespace

// A plain frame, as the style gives plain frames the page's background.
QWidget* build_about_tab(MainWindow&) {
  auto* about_tab = new QFrame;
  about_tab->setObjectName(QStringLiteral("about_tab"));
  const ScrollablePage page =
      make_scrollable_page(about_tab, ScrollablePage::Arrangement::stacked, std::nullopt, 0,
                           "canvas", "scrollbar", "scrollable_frame");
  QFrame* frame = page.inner_frame;
  QVBoxLayout* column = page.inner_column;

  // No content frame here: the content begins at the drawing area's left edge.
  stack(column,
        make_text_label(frame, "title_label", about_title_text(),
                        QFont(QStringLiteral("Helvetica"), 12, QFont::Bold), Qt::AlignLeft),
        Qt::AlignLeft, Space::vertical(10));
  QLabel* intro_label =
      make_text_label(frame, "intro_label", intro_text(), body_font(), Qt::AlignLeft);
  set_wrap_length(intro_label, 1000);
  stack(column, intro_label, Qt::AlignLeft, Space::vertical(5));

  add_box(column, frame, "factors_frame", factors_caption(), "factors_label", factors_text(),
          Qt::AlignLeft, 1000, Qt::AlignLeft);
  add_box(column, frame, "objective_frame", objective_caption(), "objective_label",
          objective_text(), Qt::AlignLeft, 1000, Qt::AlignLeft);
  // Each line of the list is centred; the citation's lines align left, its block is centred.
  add_box(column, frame, "devs_frame", devs_caption(), "devs_label", devs_text(), Qt::AlignHCenter,
          1000, Qt::AlignHCenter);
  add_box(column, frame, "authors_frame", authors_caption(), "authors_label", abnt_citation_text(),
          Qt::AlignLeft, 650, Qt::AlignHCenter);
  return about_tab;
}

}  // namespace orvasta
