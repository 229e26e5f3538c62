#include "output/home_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <vector>

namespace orvasta {
namespace {

// The root is nobody's home for a report: "/Documents" would be written into the file system's
// root.
std::optional<QString> usable_home(const QString& path) {
  if (path.isEmpty() || !QDir::isAbsolutePath(path)) return std::nullopt;
  const QString clean = QDir::cleanPath(path);
  if (QDir(clean).isRoot()) return std::nullopt;
  return clean;
}

std::optional<QString> home_of_user_entry() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
      !found->pw_dir) {
    return std::nullopt;
  }
  return usable_home(QFile::decodeName(found->pw_dir));
}

}  // namespace

std::optional<QString> home_folder() {
  if (auto home = usable_home(qEnvironmentVariable("HOME"))) return home;
  return home_of_user_entry();
}

QString output_dir() {
  // "Documents" is taken literally: the system's documents-folder setting is not followed.
  const QString home = home_folder().value_or(QStringLiteral("~"));
  return QDir::toNativeSeparators(home + QStringLiteral("/Documents/Orvasta"));
}

}  // namespace orvasta
