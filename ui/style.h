#pragma once

class QWidget;

namespace orvasta {

// The window's look by widget kind: frames and labels on "#f5f5f5", labels in "Arial" 10 bold
// unless they set a font of their own, push buttons green with "Helvetica" 10 bold, tab
// captions "Helvetica" 10 bold. Everything else keeps the toolkit's default look.
void apply_style(QWidget* root);

}  // namespace orvasta
