#pragma once

class QApplication;

namespace orvasta {

// The program's look, for the whole application: one light palette of its own whatever the
// desktop's colour scheme, a compact default font for unstyled widgets, frames and labels on
// "#f5f5f5", labels in "Arial" 10 bold unless they set a font of their own, push buttons green
// with "Helvetica" 10 bold and a clear focus ring, tab captions "Helvetica" 10 bold. Call it
// once before the window is built.
void install_style(QApplication& app);

}  // namespace orvasta
