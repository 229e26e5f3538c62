#include "help_tab.h"

namespace orvasta {

void create_help_tab(QWidget*) {}

}  // namespace orvasta
