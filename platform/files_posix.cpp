// The file work on POSIX systems: descriptors, *at() calls relative to an opened folder, flock.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/temporary_names.h"

namespace orvasta::platform {
namespace {

// What the system said, as a cause; ENOENT is told apart by the caller, who knows whether the
// file or a folder above it was looked for.
Error error_from(int code, Cause when_missing = Cause::missing_file) {
  Cause cause = Cause::system;
  switch (code) {
    case ENOENT:
      cause = when_missing;
      break;
    case EACCES:
    case EPERM:
      cause = Cause::permission_denied;
      break;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      cause = Cause::disk_full;
      break;
    case EISDIR:
      cause = Cause::is_folder;
      break;
    case ENOTDIR:
      cause = Cause::not_a_folder;
      break;
    case ELOOP:
    case ENXIO:
      cause = Cause::not_regular_file;
      break;
    case ETXTBSY:
    case EBUSY:
      cause = Cause::in_use;
      break;
    case EROFS:
      cause = Cause::read_only;
      break;
    case ENAMETOOLONG:
      cause = Cause::name_too_long;
      break;
    case ENOMEM:
      cause = Cause::out_of_memory;
      break;
    default:
      break;
  }
  return {cause, std::strerror(code)};
}

Error failure(Cause cause, std::string detail) { return {cause, std::move(detail)}; }

std::string parent_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ENOENT for `path`: the file is missing when its folder is there, else a folder is.
Error missing(const std::string& path) {
  struct stat st {};
  const bool folder_there = ::stat(parent_of(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  return error_from(ENOENT, folder_there ? Cause::missing_file : Cause::missing_folder);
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
  int release() { return std::exchange(fd_, -1); }
  // Closes now and gives whether the close reported no error (a delayed write error shows here).
  bool close() { return ::close(release()) == 0; }

 private:
  int fd_;
};

FileId id_of(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

bool write_all(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool read_all(int fd, std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // A file that shrank meanwhile is read as it now is.
  bytes.resize(done);
  return true;
}

// What stands at a name: nothing, a regular file (and which), or something else.
struct Standing {
  bool absent = false;
  bool regular = false;
  bool link = false;
  FileId id;
  mode_t mode = 0;
};

Result<Standing> standing_at(int folder_fd, const std::string& name) {
  struct stat st {};
  Standing standing;
  if (::fstatat(folder_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) return error_from(errno);
    standing.absent = true;
    return standing;
  }
  standing.link = S_ISLNK(st.st_mode);
  standing.regular = S_ISREG(st.st_mode);
  standing.mode = st.st_mode;
  standing.id = id_of(st);
  return standing;
}

bool same_standing(const Standing& a, const Standing& b) {
  return a.absent == b.absent && a.regular == b.regular && a.link == b.link &&
         (a.absent || a.id == b.id);
}

// Writes `bytes` into a new file of its own in the folder, flushed to disk, and renames it over
// `name` once `still_there` says the name still holds what was there before.
template <typename Check>
Result<FileId> write_and_rename(int folder_fd, const std::string& name, std::string_view bytes,
                                Check still_there) {
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = name + '.' + random_suffix();
    fd = ::openat(folder_fd, temporary.c_str(),
                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    Error error = error_from(errno, Cause::missing_folder);
    error.in_folder = error.cause == Cause::permission_denied;
    return error;
  }
  Descriptor file(fd);
  struct stat st {};
  bool complete = ::fstat(file.get(), &st) == 0 && write_all(file.get(), bytes);
  // The data is on the disk before the name points to it: a crash right after the rename cannot
  // leave an empty or partial file under the name.
  while (complete && ::fsync(file.get()) != 0) {
    if (errno != EINTR) complete = false;
  }
  int code = errno;
  if (complete && !file.close()) {
    complete = false;
    code = errno;
  }
  if (!complete) {
    ::unlinkat(folder_fd, temporary.c_str(), 0);
    return error_from(code);
  }
  if (auto refused = still_there()) {
    ::unlinkat(folder_fd, temporary.c_str(), 0);
    return *refused;
  }
  if (::renameat(folder_fd, temporary.c_str(), folder_fd, name.c_str()) != 0) {
    code = errno;
    ::unlinkat(folder_fd, temporary.c_str(), 0);
    return error_from(code);
  }
  // The folder is not synced: after a crash the name holds the earlier file or this one, both
  // complete, and syncing it would double the time of a report.
  return id_of(st);
}

std::optional<std::string> usable_home(const char* path) {
  if (!path || path[0] != '/') return std::nullopt;
  std::string clean(path);
  while (clean.size() > 1 && clean.back() == '/') clean.pop_back();
  // The root is nobody's home for a report: "/Documents" would be written into the file
  // system's root.
  if (clean == "/" || clean.find_first_not_of('/') == std::string::npos) return std::nullopt;
  return clean;
}

}  // namespace

char separator() { return '/'; }

std::filesystem::path native_path(const std::string& utf8) { return std::filesystem::path(utf8); }

std::optional<std::string> home_folder() {
  if (auto home = usable_home(std::getenv("HOME"))) return home;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) {
    return std::nullopt;
  }
  return usable_home(found->pw_dir);
}

Result<Done> make_folders(const std::string& path) {
  if (path.empty()) return failure(Cause::missing_folder, "empty path");
  std::size_t end = 0;
  while (end != std::string::npos) {
    end = path.find('/', end + 1);
    const std::string part = path.substr(0, end);
    if (::mkdir(part.c_str(), 0777) == 0) continue;
    const int code = errno;
    struct stat st {};
    if (::stat(part.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) continue;
      return failure(Cause::not_a_folder, part + " is not a folder");
    }
    return error_from(code, Cause::missing_folder);
  }
  return Done{};
}

Result<std::string> read_regular_file(const std::string& path, std::uint64_t max_bytes) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) return errno == ENOENT ? missing(path) : error_from(errno);
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) return error_from(errno);
  if (S_ISDIR(st.st_mode)) return failure(Cause::is_folder, path);
  if (!S_ISREG(st.st_mode)) return failure(Cause::not_regular_file, path);
  if (static_cast<std::uint64_t>(st.st_size) > max_bytes) return failure(Cause::too_large, path);
  std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
  read_all(file.get(), bytes);
  return bytes;
}

std::optional<FileId> identity_of(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return id_of(st);
}

Result<Folder> Folder::open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return error_from(errno, Cause::missing_folder);
  return Folder(path, fd);
}

Folder::Folder(Folder&& other) noexcept
    : path_(std::move(other.path_)), handle_(std::exchange(other.handle_, -1)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
  if (this != &other) {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
    path_ = std::move(other.path_);
    handle_ = std::exchange(other.handle_, -1);
  }
  return *this;
}

Folder::~Folder() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

std::string Folder::file_path(std::string_view name) const {
  std::string path = path_;
  if (path.empty() || path.back() != '/') path += '/';
  return path.append(name);
}

Result<FolderLock> Folder::lock(std::chrono::milliseconds wait) const {
  // A descriptor of the lock's own: the lock goes with it, and closing it releases the lock.
  Descriptor lock_fd(::openat(static_cast<int>(handle_), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (lock_fd.get() < 0) return error_from(errno);
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (::flock(lock_fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    // Some network file systems have no such locks: then there are no turns to take.
    if (errno != EWOULDBLOCK) return FolderLock(FolderLock::none);
    if (std::chrono::steady_clock::now() >= deadline) {
      return failure(Cause::busy, "the folder stayed locked by another program");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return FolderLock(lock_fd.release());
}

Result<FileId> Folder::replace_any(std::string_view name_view, std::string_view bytes) const {
  const int folder_fd = static_cast<int>(handle_);
  const std::string name(name_view);
  return write_and_rename(folder_fd, name, bytes, [&]() -> std::optional<Error> {
    // The rename replaces whatever has the name, a link or a FIFO included; a folder stays.
    struct stat st {};
    if (::fstatat(folder_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
      return failure(Cause::is_folder, file_path(name));
    }
    return std::nullopt;
  });
}

Result<FileId> Folder::replace_regular(std::string_view name_view, std::string_view bytes) const {
  const int folder_fd = static_cast<int>(handle_);
  const std::string name(name_view);
  auto before = standing_at(folder_fd, name);
  if (const Error* error = error_of(before)) return *error;
  const Standing standing = std::get<Standing>(before);
  if (standing.link) {
    // Written through to the link's target when that is a regular file, replaced there whole.
    struct stat st {};
    if (::fstatat(folder_fd, name.c_str(), &st, 0) != 0) {
      return failure(Cause::not_regular_file, "a link that leads nowhere");
    }
    if (S_ISDIR(st.st_mode)) return failure(Cause::is_folder, "a link to a folder");
    if (!S_ISREG(st.st_mode)) return failure(Cause::not_regular_file, "a link to a special file");
    char resolved[PATH_MAX];
    if (!::realpath(file_path(name).c_str(), resolved)) return error_from(errno);
    auto target_folder = Folder::open(parent_of(resolved));
    if (const Error* error = error_of(target_folder)) return *error;
    return std::get<Folder>(target_folder).replace_regular(name_of(resolved), bytes);
  }
  if (!standing.absent && !standing.regular) {
    if (S_ISDIR(standing.mode)) return failure(Cause::is_folder, file_path(name));
    return failure(Cause::not_regular_file, file_path(name));
  }
  return write_and_rename(folder_fd, name, bytes, [&]() -> std::optional<Error> {
    // Swapped for something else while the file was written: leave that alone too.
    auto now = standing_at(folder_fd, name);
    if (error_of(now) || !same_standing(standing, std::get<Standing>(now))) {
      return failure(Cause::changed, file_path(name));
    }
    return std::nullopt;
  });
}

bool Folder::holds(std::string_view name, const FileId& id, std::string_view bytes) const {
  const Descriptor file(::openat(static_cast<int>(handle_), std::string(name).c_str(),
                                 O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (file.get() < 0 || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) || id_of(st) != id ||
      static_cast<std::uint64_t>(st.st_size) != bytes.size()) {
    return false;
  }
  std::string content(bytes.size(), '\0');
  read_all(file.get(), content);
  return content == bytes;
}

bool Folder::remove(std::string_view name) const {
  return ::unlinkat(static_cast<int>(handle_), std::string(name).c_str(), 0) == 0;
}

void Folder::remove_leftovers(std::initializer_list<std::string_view> names) const {
  const int listing_fd = ::dup(static_cast<int>(handle_));
  if (listing_fd < 0) return;
  DIR* listing = ::fdopendir(listing_fd);
  if (!listing) {
    ::close(listing_fd);
    return;
  }
  // Rewound: the folder's descriptor shares its position with the listing's.
  ::rewinddir(listing);
  while (const dirent* entry = ::readdir(listing)) {
    bool leftover = false;
    for (const std::string_view name : names)
      leftover = leftover || is_temporary_of(entry->d_name, name);
    if (!leftover) continue;
    struct stat st {};
    if (::fstatat(static_cast<int>(handle_), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(st.st_mode)) {
      ::unlinkat(static_cast<int>(handle_), entry->d_name, 0);
    }
  }
  ::closedir(listing);
}

FolderLock::FolderLock(FolderLock&& other) noexcept : handle_(std::exchange(other.handle_, none)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    if (handle_ != none) ::close(static_cast<int>(handle_));
    handle_ = std::exchange(other.handle_, none);
  }
  return *this;
}

FolderLock::~FolderLock() {
  if (handle_ != none) ::close(static_cast<int>(handle_));
}

Result<FileId> replace_file(const std::string& path, std::string_view bytes) {
  if (path.empty()) return failure(Cause::missing_file, "empty path");
  if (path.back() == '/') return failure(Cause::is_folder, path);
  auto folder = Folder::open(parent_of(path));
  if (const Error* error = error_of(folder)) return *error;
  return std::get<Folder>(folder).replace_regular(name_of(path), bytes);
}

std::optional<FileId> identity_of_standard_output() {
  struct stat st {};
  if (::fstat(STDOUT_FILENO, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return id_of(st);
}

bool close_standard_output() { return ::close(STDOUT_FILENO) == 0 || errno == EBADF; }

Result<InputFile> InputFile::open(const std::string& path) {
  // As cat does, a FIFO is waited on until a writer comes.
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return errno == ENOENT ? missing(path) : error_from(errno);
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) return error_from(errno);
  if (S_ISDIR(st.st_mode)) return failure(Cause::is_folder, path);
  return InputFile(file.release(), true);
}

InputFile InputFile::standard_input() { return InputFile(STDIN_FILENO, false); }

InputFile::InputFile(InputFile&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), owned_(other.owned_) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    if (owned_ && handle_ >= 0) ::close(static_cast<int>(handle_));
    handle_ = std::exchange(other.handle_, -1);
    owned_ = other.owned_;
  }
  return *this;
}

InputFile::~InputFile() {
  if (owned_ && handle_ >= 0) ::close(static_cast<int>(handle_));
}

Result<std::size_t> InputFile::read(char* into, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(handle_), into, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return error_from(errno);
  }
}

std::optional<FileId> InputFile::identity() const {
  struct stat st {};
  if (::fstat(static_cast<int>(handle_), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return id_of(st);
}

}  // namespace orvasta::platform
