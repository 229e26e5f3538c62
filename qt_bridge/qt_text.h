#pragma once
// Texts between the plain C++ libraries (UTF-8 std::string) and Qt (QString).

#include <QString>
#include <string>
#include <string_view>

namespace orvasta {

inline QString to_qstring(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string to_std_string(const QString& text) { return text.toStdString(); }

}  // namespace orvasta
