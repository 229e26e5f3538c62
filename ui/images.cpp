/*
 * Chooses an image's folder by testing whether the file exists, without opening it; a copy in the
 * working folder therefore wins over the installed one.
 */
#include "ui/images.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace orvasta {

// The QCoreApplication object must exist before this call.
QString installed_images_folder() {
  return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath())
                             .filePath(QStringLiteral(ORVASTA_IMAGES_FROM_PROGRAM)));
}

QString images_folder_for(const QString& name) {
  const QString working = QDir::currentPath();
  if (QFileInfo::exists(QDir(working).filePath(name))) return working;
  const QString installed = installed_images_folder();
  if (QFileInfo::exists(QDir(installed).filePath(name))) return installed;
  return working;
}

}  // namespace orvasta
