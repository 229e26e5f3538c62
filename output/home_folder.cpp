#include "output/home_folder.h"

#include <QDir>

#include "platform/files.h"

namespace orvasta {

std::optional<QString> home_folder() {
  if (auto home = platform::home_folder()) return QString::fromStdString(*home);
  return std::nullopt;
}

QString output_dir() {
  // "Documents" is taken literally: the system's documents-folder setting is not followed.
  const QString home = home_folder().value_or(QStringLiteral("~"));
  return QDir::toNativeSeparators(home + QStringLiteral("/Documents/Orvasta"));
}

}  // namespace orvasta
