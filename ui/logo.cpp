#include "ui/logo.h"

#include <QDir>
#include <QImage>
#include <optional>

#include "output/image_file.h"
#include "ui/images.h"

namespace orvasta {
namespace {

struct LogoImages {
  QImage one_x;
  std::optional<QImage> two_x;
};

// Only a regular file is read (a FIFO of that name would block the start), and a picture larger
// than a header logo could be counts as unreadable.
std::optional<QImage> read_logo_file(const QString& folder, const QString& name) {
  constexpr int largest_logo_side_px = 1024;
  auto image = read_image_file(QDir(folder).filePath(name), largest_logo_side_px);
  if (auto* read = std::get_if<QImage>(&image)) return std::move(*read);
  return std::nullopt;
}

// A @2x of another size than twice the 1x's would change the logo's size on screen: it counts
// as unusable.
std::optional<QImage> matching_two_x(const QImage& one_x, std::optional<QImage> two_x) {
  if (!two_x || two_x->size() != one_x.size() * 2) return std::nullopt;
  two_x->setDevicePixelRatio(1);  // Qt's reader gives a file named "@2x" a ratio of 2
  return two_x;
}

// Each call reads the files anew: the icon and the header logo are separate images. The @2x is
// taken from the folder its logo2.png came from, so that a logo of one's own is never mixed
// with the program's.
LogoImages read_logo_images() {
  const QString one_x_name = QStringLiteral("logo2.png");
  const QString folder = images_folder_for(one_x_name);
  if (std::optional<QImage> one_x = read_logo_file(folder, one_x_name)) {
    return {*one_x, matching_two_x(*one_x, read_logo_file(folder, QStringLiteral("logo2@2x.png")))};
  }
  QImage built_in(QStringLiteral(":/orvasta/logo2.png"));
  return {built_in, matching_two_x(built_in, QImage(QStringLiteral(":/orvasta/logo2@2x.png")))};
}

}  // namespace

QPixmap header_logo(qreal device_pixel_ratio) {
  const LogoImages images = read_logo_images();
  const QImage& source = device_pixel_ratio > 1 && images.two_x ? *images.two_x : images.one_x;
  // Qt would draw the image scaled pixel by pixel at 125 or 150 %: it is resampled here once,
  // smoothly, to the pixels the screen shows it with.
  const QSize device_px = (QSizeF(images.one_x.size()) * device_pixel_ratio).toSize();
  QImage shown = source.size() == device_px
                     ? source
                     : source.scaled(device_px, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  shown.setDevicePixelRatio(device_pixel_ratio);
  return QPixmap::fromImage(shown);
}

QIcon logo_icon() {
  const LogoImages images = read_logo_images();
  QIcon icon(QPixmap::fromImage(images.one_x));
  if (images.two_x) icon.addPixmap(QPixmap::fromImage(*images.two_x));
  return icon;
}

}  // namespace orvasta
