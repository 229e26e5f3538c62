#pragma once

class QWidget;

namespace orvasta {

// Fills the "Sobre" page (a tab page without a layout) with the description of the tool.
void create_about_tab(QWidget* about_tab);

}  // namespace orvasta
