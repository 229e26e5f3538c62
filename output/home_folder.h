#pragma once
// The user's home folder and the report's output folder in it, read from the environment and
// the user database at the moment they are asked for.

#include <QString>
#include <optional>

namespace orvasta {

// HOME (USERPROFILE on Windows) when it names an absolute folder other than a root, otherwise
// the home folder the system records for this user, when that one qualifies; nothing otherwise.
std::optional<QString> home_folder();

// The home folder, then "Documents", then "Orvasta", in the system's form of a path. Without a
// home folder this is "~/Documents/Orvasta", which is not absolute: no report goes there.
QString output_dir();

}  // namespace orvasta
