#include "ui/translations.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace orvasta {

bool install_qt_translations(QApplication& app) {
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QStringLiteral("qtbase_pt_BR"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return false;
  // The application keeps the translator for its whole life.
  translator->setParent(&app);
  return QApplication::installTranslator(translator.release());
}

}  // namespace orvasta
