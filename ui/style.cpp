#include "style.h"

#include <QApplication>
#include <QFont>
#include <QWidget>

namespace orvasta {

void apply_style(QWidget* root) {
  // ".QFrame" matches plain frames only: labels, scroll areas and lists inherit QFrame and must
  // keep their own look.
  root->setStyleSheet(QStringLiteral(
      ".QFrame { background-color: #f5f5f5; }"
      "QLabel { background-color: #f5f5f5; }"
      // A border of its own makes the button face the flat colour rather than a gradient of it.
      "QPushButton { font: bold 10pt \"Helvetica\"; background-color: #4CAF50; color: black;"
      " border: 1px solid #3b8e3f; border-radius: 2px; padding: 4px 10px; }"
      "QPushButton:pressed { background-color: #43a047; }"
      "QPushButton:focus { border-color: #1b5e20; }"
      "QTabBar { font: bold 10pt \"Helvetica\"; }"));
  // The label font is a default by kind, not a style sheet rule, so that a label's own font
  // (set with setFont) still wins over it.
  QFont label_font(QStringLiteral("Arial"), 10, QFont::Bold);
  QApplication::setFont(label_font, "QLabel");
}

}  // namespace orvasta
