#pragma once
// Where the program's images are read from: the working folder first, then the folder that
// comes with the installed program, so that a program started anywhere finds them.

#include <QString>

namespace orvasta {

// The folder installed beside the program that holds its images: share/orvasta beside bin/ on
// Linux, the program's own folder on Windows.
QString installed_images_folder();

// The folder to read `name` from: the working folder when it holds the file, else the
// installed folder when that one does, else the working folder (where its absence is noticed).
QString images_folder_for(const QString& name);

}  // namespace orvasta
