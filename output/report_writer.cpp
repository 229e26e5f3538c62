#include "output/report_writer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThread>
#include <cerrno>

#include "output/heap.h"
#include "output/image_file.h"
#include "output/png_file.h"

namespace orvasta {
namespace {

using Step = ReportError::Step;

constexpr int chart_dots_per_inch = 300;
// The report logo is scaled down to 472 × 236 px; a picture beyond this is no logo.
constexpr int largest_logo_side_px = 8192;

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

QString system_error(int error) { return qt_error_string(error); }

ReportError error_at(Step step, const QString& path, const QString& cause) {
  return {step, native(path), cause};
}

// A file descriptor closed when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now and gives whether the close reported no error (a delayed write error shows here).
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool write_all(int fd, const QByteArray& bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    done += n;
  }
  return true;
}

QString random_suffix() {
  static constexpr char alphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  QString suffix;
  for (int i = 0; i < 6; ++i) {
    suffix += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(62)]);
  }
  return suffix;
}

std::variant<WrittenImage, ReportError> save_figure_at(int folder_fd, const QString& folder,
                                                       const QImage& image,
                                                       const QString& filename) {
  const QString path = QDir(folder).filePath(filename);
  const auto fail = [&](const QString& cause) {
    return error_at(Step::write_chart_image, path, cause);
  };
  WrittenImage written{native(path), encode_png(image, chart_dots_per_inch), 0, 0};
  if (written.png.isEmpty()) return fail(QStringLiteral("the image could not be encoded"));

  // A name of our own, created exclusively and never through a link.
  QByteArray temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = QFile::encodeName(filename + QLatin1Char('.') + random_suffix());
    fd = ::openat(folder_fd, temporary.constData(),
                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return fail(system_error(errno));
  Descriptor file(fd);
  struct stat st {};
  const bool complete = ::fstat(file.get(), &st) == 0 && write_all(file.get(), written.png);
  const int write_error = errno;
  if (!complete || !file.close()) {
    const QString cause = system_error(complete ? errno : write_error);
    ::unlinkat(folder_fd, temporary.constData(), 0);
    return fail(cause);
  }
  // The rename replaces whatever has the name, a link or a FIFO included; a folder stays.
  if (::renameat(folder_fd, temporary.constData(), folder_fd,
                 QFile::encodeName(filename).constData()) != 0) {
    const QString cause = system_error(errno);
    ::unlinkat(folder_fd, temporary.constData(), 0);
    return fail(cause);
  }
  written.device = static_cast<quint64>(st.st_dev);
  written.inode = static_cast<quint64>(st.st_ino);
  return written;
}

// Whether the file now at the chart image's name is still the one written, with the same bytes.
bool is_written_image(int folder_fd, const QString& filename, const WrittenImage& written) {
  const Descriptor file(::openat(folder_fd, QFile::encodeName(filename).constData(),
                                 O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (file.get() < 0 || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<quint64>(st.st_dev) != written.device ||
      static_cast<quint64>(st.st_ino) != written.inode || st.st_size != written.png.size()) {
    return false;
  }
  QByteArray bytes(written.png.size(), Qt::Uninitialized);
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        ::read(file.get(), bytes.data() + done, static_cast<size_t>(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += n;
  }
  return bytes == written.png;
}

enum class FolderLock { held, unsupported, busy };

// An advisory lock on the folder itself, so two programs' reports into it never interleave.
// It goes with the descriptor.
FolderLock lock_folder(int folder_fd, int wait_ms) {
  QDeadlineTimer deadline(wait_ms);
  while (::flock(folder_fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return FolderLock::unsupported;  // e.g. some network file systems
    if (deadline.hasExpired()) return FolderLock::busy;
    QThread::msleep(5);
  }
  return FolderLock::held;
}

// Removes the temporary files a killed report left behind: the PDF's "OrvASTA.pdf.XXXXXX" and
// the chart image's "orvasta_chart.png.XXXXXX". Only while the folder is locked, so no other
// report's file is taken for a leftover.
void remove_leftovers(int folder_fd) {
  const int listing_fd = ::dup(folder_fd);
  if (listing_fd < 0) return;
  DIR* listing = ::fdopendir(listing_fd);
  if (!listing) {
    ::close(listing_fd);
    return;
  }
  static const QRegularExpression leftover(
      QStringLiteral("^(OrvASTA\\.pdf|orvasta_chart\\.png)\\.[A-Za-z0-9]{6}$"));
  while (const dirent* entry = ::readdir(listing)) {
    if (!leftover.match(QFile::decodeName(entry->d_name)).hasMatch()) continue;
    struct stat st {};
    if (::fstatat(folder_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
      ::unlinkat(folder_fd, entry->d_name, 0);
    }
  }
  ::closedir(listing);
}

// The report replaces a regular file only, or writes through a link to one; a device, FIFO,
// socket or folder of that name, or a link that leads nowhere or to one, is left alone.
struct Target {
  bool usable = false;
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
};

Target report_target(const QByteArray& path) {
  Target target;
  struct stat st {};
  if (::lstat(path.constData(), &st) != 0) {
    target.usable = errno == ENOENT;
    return target;
  }
  target.exists = true;
  if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return target;
  target.usable = true;
  target.device = st.st_dev;
  target.inode = st.st_ino;
  return target;
}

bool same_target(const Target& a, const Target& b) {
  return a.usable && b.usable && a.exists == b.exists &&
         (!a.exists || (a.device == b.device && a.inode == b.inode));
}

std::optional<ReportError> write_pdf(const QString& path, const QByteArray& pdf) {
  const auto fail = [&](const QString& cause) { return error_at(Step::write_report, path, cause); };
  const QByteArray encoded = QFile::encodeName(path);
  const Target before = report_target(encoded);
  if (!before.usable) return fail(QStringLiteral("not a regular file"));
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString());
  // Swapped for something else while the file was being opened: leave that alone too.
  if (!same_target(before, report_target(encoded))) {
    file.cancelWriting();
    return fail(QStringLiteral("the file was replaced while it was written"));
  }
  // A short write sets no error of its own: the count and the flush are checked here, or
  // commit() would put a cut-off report in place of the earlier one.
  if (file.write(pdf) != pdf.size() || !file.flush()) {
    const QString cause = file.errorString();
    file.cancelWriting();
    return fail(cause);
  }
  if (!file.commit()) return fail(file.errorString());
  return std::nullopt;
}

}  // namespace

std::variant<WrittenImage, ReportError> save_figure(const QString& folder, const QImage& image,
                                                    const QString& filename) {
  const Descriptor folder_fd(
      ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder_fd.get() < 0) {
    return error_at(Step::write_chart_image, QDir(folder).filePath(filename), system_error(errno));
  }
  return save_figure_at(folder_fd.get(), folder, image, filename);
}

namespace {

std::variant<QString, ReportError> write_report_files(const ReportValues& values,
                                                      const QImage& chart_image,
                                                      const ReportPlace& place) {
  const QString folder = place.output_dir;
  // Without a home folder the output folder is not absolute, and nothing is written anywhere.
  if (!QDir::isAbsolutePath(folder) || QDir(folder).isRoot()) {
    return error_at(Step::create_folder, folder, QStringLiteral("no home folder"));
  }
  if (!QDir().mkpath(folder)) {
    return error_at(Step::create_folder, folder, QStringLiteral("the folder could not be created"));
  }
  const Descriptor folder_fd(
      ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder_fd.get() < 0) return error_at(Step::create_folder, folder, system_error(errno));

  const QString pdf_path = QDir(folder).filePath(QStringLiteral("OrvASTA.pdf"));
  const FolderLock lock = lock_folder(folder_fd.get(), place.lock_wait_ms);
  if (lock == FolderLock::busy) {
    return error_at(Step::write_report, pdf_path,
                    QStringLiteral("another report into this folder did not finish"));
  }
  if (lock == FolderLock::held) remove_leftovers(folder_fd.get());

  const QString chart_name = QStringLiteral("orvasta_chart.png");
  auto saved = save_figure_at(folder_fd.get(), folder, chart_image, chart_name);
  if (auto* error = std::get_if<ReportError>(&saved)) return *error;
  const WrittenImage& chart = std::get<WrittenImage>(saved);
  const auto fail = [&](ReportError error) {
    // Deleted by name, as it is after a report.
    ::unlinkat(folder_fd.get(), QFile::encodeName(chart_name).constData(), 0);
    return error;
  };

  QImage logo;
  const QString logo_path = QDir(place.working_dir).filePath(QStringLiteral("orvasta.png"));
  if (QFileInfo::exists(logo_path)) {
    logo = read_image_file(logo_path, largest_logo_side_px);
    if (logo.isNull()) {
      return fail(error_at(Step::read_image, logo_path, QStringLiteral("not a readable image")));
    }
  }
  // The chart's pixels are the ones just encoded: once the file checks out as those bytes they
  // are taken from memory rather than decoded again.
  if (!is_written_image(folder_fd.get(), chart_name, chart)) {
    return fail(error_at(Step::read_image, chart.path,
                         QStringLiteral("the chart image was removed or changed")));
  }

  const QByteArray pdf = build_report(values, chart_image, logo);
  if (auto error = write_pdf(pdf_path, pdf)) return fail(*error);
  // A chart image that cannot be deleted does not undo the report.
  ::unlinkat(folder_fd.get(), QFile::encodeName(chart_name).constData(), 0);
  return native(pdf_path);
}

}  // namespace

std::variant<QString, ReportError> write_report(const ReportValues& values, QImage chart_image,
                                                const ReportPlace& place) {
  auto outcome = write_report_files(values, chart_image, place);
  // The chart image, its PNG and the document are freed by now.
  chart_image = QImage();
  return_freed_memory();
  return outcome;
}

}  // namespace orvasta
