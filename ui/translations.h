#pragma once

class QApplication;

namespace orvasta {

// Loads Qt's own Brazilian Portuguese texts (context menus, the tab bar's scroll buttons) from
// Qt's translations folder, whatever the user's locale, since the whole interface is
// Portuguese. Call it before the window is built. False when the file is missing or unreadable;
// Qt's texts then stay in English and nothing else changes.
bool install_qt_translations(QApplication& app);

}  // namespace orvasta
