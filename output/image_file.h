#pragma once
// Images read only from regular files, so that a FIFO or a device of that name can neither block
// the program nor feed it endless data.

#include <QImage>
#include <QString>
#include <variant>

#include "platform/file_error.h"

namespace orvasta {

// The image in the regular file `path`, or why there is none: not a regular file, too large,
// wider or higher than `max_side_px`, or not decodable (not_an_image).
std::variant<QImage, platform::Error> read_image_file(const QString& path, int max_side_px);

}  // namespace orvasta
