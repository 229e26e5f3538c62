#include "about_tab.h"

namespace orvasta {

void create_about_tab(QWidget*) {}

}  // namespace orvasta
