#include "ui/style.h"

#include <QApplication>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOption>
#include <QWidget>

namespace orvasta {
namespace {

const QColor frame_background(0xf5, 0xf5, 0xf5);  // "#f5f5f5"
const QColor button_face(0x4c, 0xaf, 0x50);       // "#4CAF50"

// The default theme with the window's settings by widget kind. A style, rather than a style
// sheet, because a style sheet on the window sends every widget through the style-sheet engine,
// which took a third of the start-up time.
class OrvastaStyle : public QProxyStyle {
 public:
  void polish(QWidget* widget) override {
    QProxyStyle::polish(widget);
    // Plain frames only (exactly QFrame): labels, scroll areas and lists are QFrames too, and
    // only labels share the frames' background.
    const bool plain_frame = widget->metaObject() == &QFrame::staticMetaObject;
    if (plain_frame || qobject_cast<QLabel*>(widget)) {
      QPalette palette = widget->palette();
      palette.setColor(QPalette::Window, frame_background);
      widget->setPalette(palette);
      widget->setAutoFillBackground(true);
    } else if (qobject_cast<QPushButton*>(widget)) {
      QPalette palette = widget->palette();
      palette.setColor(QPalette::Button, button_face);
      palette.setColor(QPalette::ButtonText, Qt::black);
      widget->setPalette(palette);
    }
  }

  // Push buttons show their face colour flat, not as the theme's gradient of it.
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    if (element == PE_PanelButtonCommand && qobject_cast<const QPushButton*>(widget)) {
      const bool pressed = option->state & (State_Sunken | State_On);
      const bool focused = option->state & State_HasFocus;
      painter->save();
      painter->setPen(focused ? QColor(0x1b, 0x5e, 0x20) : QColor(0x3b, 0x8e, 0x3f));
      painter->setBrush(pressed ? button_face.darker(110) : button_face);
      painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
      painter->restore();
      return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
  }
};

}  // namespace

void apply_style(QWidget* root) {
  Q_UNUSED(root);
  if (!dynamic_cast<OrvastaStyle*>(QApplication::style())) {
    // Wraps the style in use, so the theme itself stays as it is.
    QApplication::setStyle(new OrvastaStyle);
  }
  // Fonts by kind are defaults: a widget's own font (set with setFont) wins over them.
  QApplication::setFont(QFont(QStringLiteral("Arial"), 10, QFont::Bold), "QLabel");
  QApplication::setFont(QFont(QStringLiteral("Helvetica"), 10, QFont::Bold), "QPushButton");
  QApplication::setFont(QFont(QStringLiteral("Helvetica"), 10, QFont::Bold), "QTabBar");
}

}  // namespace orvasta
