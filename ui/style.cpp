#include "ui/style.h"

#include <QApplication>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOption>

namespace orvasta {
namespace {

const QColor frame_background(0xf5, 0xf5, 0xf5);  // "#f5f5f5"
const QColor button_face(0x4c, 0xaf, 0x50);       // "#4CAF50"
const QColor button_border(0x3b, 0x8e, 0x3f);
// Pale green: the black text on it still has a contrast of 15:1.
const QColor disabled_button_face(0xc8, 0xe6, 0xc9);
const QColor disabled_button_border(0xa5, 0xd6, 0xa7);
// Black: a contrast of 7.6:1 against the button face and 19:1 against the page.
const QColor focus_ring(Qt::black);
constexpr int focus_ring_px = 2;

// The toolkit's default light look (Qt's Fusion palette). Set on every system, so that a dark
// desktop palette cannot turn the texts light on the fixed light backgrounds.
QPalette light_palette() {
  QPalette palette;
  const auto set = [&palette](QPalette::ColorRole role, QColor active, QColor disabled) {
    palette.setColor(QPalette::Active, role, active);
    palette.setColor(QPalette::Inactive, role, active);
    palette.setColor(QPalette::Disabled, role, disabled);
  };
  const QColor black(Qt::black);
  const QColor white(Qt::white);
  const QColor grey(0xef, 0xef, 0xef);
  const QColor disabled_text(0xbe, 0xbe, 0xbe);
  set(QPalette::WindowText, black, disabled_text);
  set(QPalette::Window, grey, grey);
  set(QPalette::Base, white, grey);
  set(QPalette::AlternateBase, QColor(0xf7, 0xf7, 0xf7), QColor(0xf7, 0xf7, 0xf7));
  set(QPalette::Text, black, disabled_text);
  set(QPalette::PlaceholderText, QColor(0, 0, 0, 0x80), QColor(0, 0, 0, 0x80));
  set(QPalette::Button, grey, grey);
  set(QPalette::ButtonText, black, disabled_text);
  set(QPalette::BrightText, white, white);
  set(QPalette::Light, white, white);
  set(QPalette::Midlight, QColor(0xca, 0xca, 0xca), QColor(0xca, 0xca, 0xca));
  set(QPalette::Mid, QColor(0xb8, 0xb8, 0xb8), QColor(0xb8, 0xb8, 0xb8));
  set(QPalette::Dark, QColor(0x9f, 0x9f, 0x9f), disabled_text);
  set(QPalette::Shadow, QColor(0x76, 0x76, 0x76), QColor(0xb1, 0xb1, 0xb1));
  set(QPalette::Highlight, QColor(0x30, 0x8c, 0xc6), QColor(0x91, 0x91, 0x91));
  set(QPalette::HighlightedText, white, white);
  set(QPalette::Link, QColor(0x00, 0x00, 0xff), QColor(0x00, 0x00, 0xff));
  set(QPalette::LinkVisited, QColor(0xff, 0x00, 0xff), QColor(0xff, 0x00, 0xff));
  set(QPalette::ToolTipBase, QColor(0xff, 0xff, 0xdc), QColor(0xff, 0xff, 0xdc));
  set(QPalette::ToolTipText, black, black);
  return palette;
}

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

  // Push buttons show their face colour flat, not as the theme's gradient of it, and keyboard
  // focus as a ring along their edge.
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    if (element == PE_PanelButtonCommand && qobject_cast<const QPushButton*>(widget)) {
      const bool pressed = option->state & (State_Sunken | State_On);
      const bool focused = option->state & State_HasFocus;
      // A button that cannot be pressed yet is a paler green, so that it does not look ready.
      const bool enabled = option->state & State_Enabled;
      painter->save();
      painter->setPen(Qt::NoPen);
      painter->setBrush(focused ? focus_ring : enabled ? button_border : disabled_button_border);
      painter->drawRect(option->rect);
      const int border_px = focused ? focus_ring_px : 1;
      painter->setBrush(!enabled  ? disabled_button_face
                        : pressed ? button_face.darker(110)
                                  : button_face);
      painter->drawRect(option->rect.adjusted(border_px, border_px, -border_px, -border_px));
      painter->restore();
      return;
    }
    // The ring above marks the focus; the theme's dotted frame inside the label would be a
    // second mark.
    if (element == PE_FrameFocusRect && qobject_cast<const QPushButton*>(widget)) return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
  }

  // Themes that paint a push button's bevel themselves (Windows' own) would not ask for the
  // panel above: the bevel is the panel, whatever the theme.
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    if (element == CE_PushButtonBevel && qobject_cast<const QPushButton*>(widget)) {
      drawPrimitive(PE_PanelButtonCommand, option, painter, widget);
      return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
  }
};

}  // namespace

void install_style(QApplication& app) {
  if (!dynamic_cast<OrvastaStyle*>(app.style())) {
    // Wraps the style in use, so the theme itself stays as it is.
    QApplication::setStyle(new OrvastaStyle);
  }
  QApplication::setPalette(light_palette());
  // The default font first: setting it drops the fonts set by widget kind. "Arial" 9 is as
  // compact as the desktop fonts the fixed list columns were made for.
  QApplication::setFont(QFont(QStringLiteral("Arial"), 9));
  // Fonts by kind are defaults: a widget's own font (set with setFont) wins over them.
  QApplication::setFont(QFont(QStringLiteral("Arial"), 10, QFont::Bold), "QLabel");
  QApplication::setFont(QFont(QStringLiteral("Helvetica"), 10, QFont::Bold), "QPushButton");
  QApplication::setFont(QFont(QStringLiteral("Helvetica"), 10, QFont::Bold), "QTabBar");
}

}  // namespace orvasta
