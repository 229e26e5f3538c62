#include "output/image_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <cerrno>

namespace orvasta {
namespace {

// An image file larger than this is not an image the program should read.
constexpr qint64 largest_image_file_bytes = 64 * 1024 * 1024;

}  // namespace

std::optional<QByteArray> read_regular_file(const QString& path, qint64 max_bytes) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<QByteArray> content;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= max_bytes) {
    QByteArray bytes(static_cast<qsizetype>(st.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += n;
    }
    // A file that shrank meanwhile is read as it now is.
    bytes.truncate(done);
    content = std::move(bytes);
  }
  ::close(fd);
  return content;
}

QImage read_image_file(const QString& path, int max_side_px) {
  std::optional<QByteArray> bytes = read_regular_file(path, largest_image_file_bytes);
  if (!bytes) return {};
  QBuffer buffer(&*bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // The size is read from the header: an oversized image is refused before it is decoded.
  const QSize size = reader.size();
  if (!size.isValid() || size.width() > max_side_px || size.height() > max_side_px) return {};
  return reader.read();
}

}  // namespace orvasta
