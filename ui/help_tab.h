#pragma once

class QWidget;

namespace orvasta {

// Fills the "Ajuda" page (a tab page without a layout) with the reference guide.
void create_help_tab(QWidget* help_tab);

}  // namespace orvasta
