#pragma once
// Images and files read only from regular files, so that a FIFO or a device of that name can
// neither block the program nor feed it endless data.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

namespace orvasta {

// The whole content of `path` when it is, or links to, a regular file of at most `max_bytes`;
// nothing otherwise. The check is made on the opened file, and opening never waits.
std::optional<QByteArray> read_regular_file(const QString& path, qint64 max_bytes);

// The image in the regular file `path`, or a null image when it is not a regular file, cannot
// be decoded or is wider or higher than `max_side_px`.
QImage read_image_file(const QString& path, int max_side_px);

}  // namespace orvasta
