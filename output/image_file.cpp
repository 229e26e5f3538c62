#include "output/image_file.h"

#include <QBuffer>
#include <QImageReader>

#include "platform/files.h"

namespace orvasta {
namespace {

// An image file larger than this is not an image the program should read.
constexpr std::uint64_t largest_image_file_bytes = 64 * 1024 * 1024;

}  // namespace

std::variant<QImage, platform::Error> read_image_file(const QString& path, int max_side_px) {
  auto content = platform::read_regular_file(path.toStdString(), largest_image_file_bytes);
  if (const platform::Error* error = platform::error_of(content)) return *error;
  const std::string& bytes = std::get<std::string>(content);
  QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // The size is read from the header: an oversized image is refused before it is decoded.
  const QSize size = reader.size();
  if (!size.isValid()) return platform::Error{platform::Cause::not_an_image, "no image header"};
  if (size.width() > max_side_px || size.height() > max_side_px) {
    return platform::Error{platform::Cause::too_large, "the image is larger than allowed"};
  }
  QImage image = reader.read();
  if (image.isNull()) {
    return platform::Error{platform::Cause::not_an_image, reader.errorString().toStdString()};
  }
  return image;
}

}  // namespace orvasta
