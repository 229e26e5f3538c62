#pragma once
// The user's home folder as a test sets it: HOME, or USERPROFILE on Windows, which is where the
// program looks for it there.
#include <QDir>
#include <QString>
#include <QtGlobal>

#ifdef Q_OS_WIN
#include <cstdlib>
#endif

namespace orvasta::testing {

inline void set_home(const QString& path) {
#ifdef Q_OS_WIN
  _wputenv_s(L"USERPROFILE",
             reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()));
#else
  qputenv("HOME", QFile::encodeName(path));
#endif
}

}  // namespace orvasta::testing
