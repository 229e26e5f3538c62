// The file work on Windows: wide Win32 calls on UTF-8 paths, handles opened without following
// reparse points for our own files, renames with POSIX semantics (MoveFileExW with write-through
// where the system has none), a named mutex per folder.
#include <windows.h>
// After windows.h: the shell's and the known folders' declarations need its types.
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <cwchar>
#include <utility>
#include <vector>

#include "platform/console_win32.h"
#include "platform/files.h"
#include "platform/temporary_names.h"

namespace orvasta::platform {
namespace {

std::wstring wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring text(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), size);
  return text;
}

std::string utf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
  return bytes;
}

Error error_from(DWORD code, Cause when_missing = Cause::missing_file) {
  Cause cause = Cause::system;
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
      cause = when_missing;
      break;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_DRIVE:
      cause = Cause::missing_folder;
      break;
    case ERROR_ACCESS_DENIED:
      cause = Cause::permission_denied;
      break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case 1295:  // ERROR_DISK_QUOTA_EXCEEDED, which MinGW's headers lack
      cause = Cause::disk_full;
      break;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
      cause = Cause::in_use;
      break;
    case ERROR_WRITE_PROTECT:
      cause = Cause::read_only;
      break;
    case ERROR_FILENAME_EXCED_RANGE:
      cause = Cause::name_too_long;
      break;
    case ERROR_DIRECTORY:
      cause = Cause::not_a_folder;
      break;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      cause = Cause::out_of_memory;
      break;
    case ERROR_CANT_ACCESS_FILE:
    case ERROR_CANT_RESOLVE_FILENAME:
      cause = Cause::not_regular_file;
      break;
    default:
      break;
  }
  return {cause, "Windows error " + std::to_string(code)};
}

Error last_error(Cause when_missing = Cause::missing_file) {
  return error_from(::GetLastError(), when_missing);
}

Error failure(Cause cause, std::string detail) { return {cause, std::move(detail)}; }

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

std::size_t last_separator(const std::string& path) { return path.find_last_of("\\/"); }

std::string parent_of(const std::string& path) {
  const std::size_t slash = last_separator(path);
  if (slash == std::string::npos) return ".";
  // "C:\x" has the folder "C:\".
  if (slash == 2 && path[1] == ':') return path.substr(0, 3);
  return path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const std::size_t slash = last_separator(path);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A handle closed when it goes out of scope.
class Handle {
 public:
  explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (valid()) ::CloseHandle(handle_);
  }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE get() const { return handle_; }
  HANDLE release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
  void reset(HANDLE handle) {
    if (valid()) ::CloseHandle(handle_);
    handle_ = handle;
  }
  // Closes now and gives whether the close reported no error.
  bool close() { return ::CloseHandle(release()) != 0; }

 private:
  HANDLE handle_;
};

FileId id_of(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber,
          (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// The attributes of what stands at `path`, the name itself and not a link's target.
struct Standing {
  bool absent = false;
  DWORD attributes = 0;
  FileId id;
  bool folder() const { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
  bool reparse_point() const { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
  bool regular() const { return !absent && !folder() && !reparse_point(); }
};

Result<Standing> standing_at(const std::wstring& path) {
  Standing standing;
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = ::GetLastError();
    if (code == ERROR_FILE_NOT_FOUND) {
      standing.absent = true;
      return standing;
    }
    return error_from(code);
  }
  standing.attributes = attributes;
  // Opened for its attributes only, with every sharing allowed, and never through a link.
  const Handle file(::CreateFileW(
      path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file.valid() || !::GetFileInformationByHandle(file.get(), &info)) return last_error();
  // A device under a file's name (a named pipe, a console) is no file of ours.
  if (!standing.folder() && ::GetFileType(file.get()) != FILE_TYPE_DISK) {
    standing.attributes |= FILE_ATTRIBUTE_DEVICE;
  }
  standing.id = id_of(info);
  return standing;
}

bool same_standing(const Standing& a, const Standing& b) {
  return a.absent == b.absent && (a.absent || (a.attributes == b.attributes && a.id == b.id));
}

bool write_all(HANDLE file, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 24));
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data() + done, chunk, &written, nullptr)) return false;
    if (written == 0) {
      ::SetLastError(ERROR_DISK_FULL);
      return false;
    }
    done += written;
  }
  return true;
}

void read_all(HANDLE file, std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 24));
    DWORD read = 0;
    if (!::ReadFile(file, bytes.data() + done, chunk, &read, nullptr) || read == 0) break;
    done += read;
  }
  bytes.resize(done);
}

// The replace failed with "access denied", which Windows also gives for a file that another
// program holds open (as PDF viewers do), for a read-only file and for a folder: asking for the
// right to delete, with every sharing allowed, tells an open file from a refused access. A file
// open with its deletion shared can be deleted but not replaced by a plain rename.
Error replace_failure(DWORD code, const std::wstring& target) {
  const std::string detail = "Windows error " + std::to_string(code);
  if (code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION) {
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return failure(Cause::is_folder, detail);
    }
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
      return failure(Cause::read_only_file, detail);
    }
    const Handle probe(::CreateFileW(
        target.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (probe.valid() || ::GetLastError() == ERROR_SHARING_VIOLATION) {
      return failure(Cause::in_use, detail);
    }
  }
  return error_from(code);
}

// FILE_RENAME_INFO with its Flags, as Windows 10 1809 reads it for FileRenameInfoEx; MinGW
// declares the flags only for a newer _WIN32_WINNT than the program's.
struct RenameInfoEx {
  DWORD flags;
  HANDLE root_directory;
  DWORD name_bytes;
  WCHAR name[1];
};
constexpr DWORD rename_replace_if_exists = 0x1;  // FILE_RENAME_FLAG_REPLACE_IF_EXISTS
constexpr DWORD rename_posix_semantics = 0x2;    // FILE_RENAME_FLAG_POSIX_SEMANTICS
constexpr auto file_rename_info_ex = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

// Renames the open file over `target` with POSIX semantics: a file open elsewhere with its
// deletion shared is replaced, its reader keeping the earlier content. Gives the system's error,
// ERROR_SUCCESS once renamed.
DWORD rename_over(HANDLE file, const std::wstring& relative_target) {
  // The new name goes to the file system as it is given: whole, never against a folder.
  std::wstring target(MAX_PATH, L'\0');
  DWORD size = ::GetFullPathNameW(relative_target.c_str(), static_cast<DWORD>(target.size()),
                                  target.data(), nullptr);
  if (size >= target.size()) {
    target.resize(size);
    size = ::GetFullPathNameW(relative_target.c_str(), static_cast<DWORD>(target.size()),
                              target.data(), nullptr);
  }
  // A path the system cannot make whole is left to MoveFileExW, as the unsupported request.
  if (size == 0 || size >= target.size()) return ERROR_INVALID_PARAMETER;
  target.resize(size);
  const std::size_t bytes = offsetof(RenameInfoEx, name) + (target.size() + 1) * sizeof(WCHAR);
  std::vector<unsigned char> buffer(bytes, 0);
  auto* info = reinterpret_cast<RenameInfoEx*>(buffer.data());
  info->flags = rename_replace_if_exists | rename_posix_semantics;
  info->root_directory = nullptr;
  info->name_bytes = static_cast<DWORD>(target.size() * sizeof(WCHAR));
  std::memcpy(info->name, target.c_str(), (target.size() + 1) * sizeof(WCHAR));
  if (::SetFileInformationByHandle(file, file_rename_info_ex, info, static_cast<DWORD>(bytes))) {
    return ERROR_SUCCESS;
  }
  return ::GetLastError();
}

// Systems before Windows 10 1809, and file systems without POSIX renames (FAT32 on a pen drive,
// some network shares), refuse the request itself rather than the rename.
bool unsupported(DWORD code) {
  return code == ERROR_INVALID_PARAMETER || code == ERROR_NOT_SUPPORTED ||
         code == ERROR_INVALID_FUNCTION || code == ERROR_CALL_NOT_IMPLEMENTED;
}

// Writes `bytes` into a new file of its own beside `target`, flushed to disk, and renames it over
// `target` once `still_there` says the name still holds what it held: through the open file with
// POSIX semantics where the system has them, otherwise by MoveFileExW with write-through.
template <typename Check>
Result<FileId> write_and_move(const std::string& target_utf8, std::string_view bytes,
                              Check still_there) {
  const std::wstring target = wide(target_utf8);
  std::wstring temporary;
  Handle file;
  for (int attempt = 0; attempt < 100 && !file.valid(); ++attempt) {
    temporary = wide(target_utf8 + '.' + random_suffix());
    // CREATE_NEW never opens what is there, a link included. No sharing while it is written;
    // DELETE for the rename through this handle.
    file.reset(::CreateFileW(temporary.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                             nullptr));
    if (!file.valid() && ::GetLastError() != ERROR_FILE_EXISTS &&
        ::GetLastError() != ERROR_ALREADY_EXISTS) {
      break;
    }
  }
  if (!file.valid()) {
    Error error = last_error(Cause::missing_folder);
    error.in_folder = error.cause == Cause::permission_denied;
    return error;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  const bool complete = ::GetFileInformationByHandle(file.get(), &info) &&
                        write_all(file.get(), bytes) && ::FlushFileBuffers(file.get());
  DWORD code = ::GetLastError();
  const auto discard = [&] {
    file.reset(INVALID_HANDLE_VALUE);
    ::DeleteFileW(temporary.c_str());
  };
  if (!complete) {
    discard();
    return error_from(code);
  }
  if (auto refused = still_there()) {
    discard();
    return *refused;
  }
  // A file that is open for a moment elsewhere (another writer checking it, a virus scanner,
  // the search indexer) cannot be replaced at that moment: the rename is tried again for a while
  // before the file is taken for one that another program keeps open.
  bool posix = true;
  for (int attempt = 0;; ++attempt) {
    if (posix) {
      code = rename_over(file.get(), target);
      if (code == ERROR_SUCCESS) break;
      if (unsupported(code)) {
        posix = false;
        // MoveFileExW moves the file by name, which its unshared handle would refuse.
        if (!file.close()) {
          code = ::GetLastError();
          ::DeleteFileW(temporary.c_str());
          return error_from(code);
        }
        attempt = -1;
        continue;
      }
    } else if (::MoveFileExW(temporary.c_str(), target.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      break;
    } else {
      code = ::GetLastError();
    }
    const bool transient = code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION;
    if (!transient || attempt == 25) {
      discard();
      return replace_failure(code, target);
    }
    ::Sleep(10);
  }
  // The data was flushed before the rename; the close has nothing left to report.
  file.reset(INVALID_HANDLE_VALUE);
  return id_of(info);
}

// A drive letter with a separator, or a UNC path.
bool is_absolute(const std::wstring& path) {
  return (path.size() >= 3 && path[1] == L':' && is_separator(path[2])) ||
         (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1]));
}

std::optional<std::string> usable_home(std::wstring path) {
  while (path.size() > 3 && is_separator(path.back())) path.pop_back();
  if (!is_absolute(path)) return std::nullopt;
  // A drive's root is nobody's home for a report.
  if (path.size() <= 3 && path[1] == L':') return std::nullopt;
  return utf8(path);
}

std::wstring folder_mutex_name(HANDLE folder) {
  // The folder's final path, whatever link or junction it was reached through, in one case.
  std::vector<wchar_t> buffer(MAX_PATH);
  DWORD size = ::GetFinalPathNameByHandleW(folder, buffer.data(), static_cast<DWORD>(buffer.size()),
                                           FILE_NAME_NORMALIZED);
  if (size >= buffer.size()) {
    buffer.resize(size + 1);
    size = ::GetFinalPathNameByHandleW(folder, buffer.data(), static_cast<DWORD>(buffer.size()),
                                       FILE_NAME_NORMALIZED);
  }
  std::wstring path(buffer.data(), size < buffer.size() ? size : 0);
  if (path.empty()) {
    BY_HANDLE_FILE_INFORMATION info{};
    ::GetFileInformationByHandle(folder, &info);
    const FileId id = id_of(info);
    path = std::to_wstring(id.volume) + L":" + std::to_wstring(id.index);
  }
  ::CharUpperBuffW(path.data(), static_cast<DWORD>(path.size()));
  // A mutex's name holds no backslash after its namespace: the path goes in as a hash.
  std::uint64_t hash = 14695981039346656037ull;
  for (const wchar_t c : path) {
    hash ^= static_cast<std::uint64_t>(c);
    hash *= 1099511628211ull;
  }
  wchar_t name[64];
  std::swprintf(name, 64, L"Local\\OrvASTA-folder-%016llx", static_cast<unsigned long long>(hash));
  return name;
}

}  // namespace

char separator() { return '\\'; }

std::filesystem::path native_path(const std::string& text) {
  return std::filesystem::path(wide(text));
}

std::optional<std::string> home_folder() {
  if (const wchar_t* profile = ::_wgetenv(L"USERPROFILE")) {
    if (auto home = usable_home(profile)) return home;
  }
  PWSTR known = nullptr;
  std::optional<std::string> home;
  if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &known)) && known) {
    home = usable_home(known);
  }
  ::CoTaskMemFree(known);
  return home;
}

Result<Done> make_folders(const std::string& path_utf8) {
  const std::wstring path = wide(path_utf8);
  if (path.empty()) return failure(Cause::missing_folder, "empty path");
  // The root ("C:\" or "\\server\share\") is not created.
  std::size_t start = 0;
  if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
    start = path.find_first_of(L"\\/", 2);
    if (start != std::wstring::npos) start = path.find_first_of(L"\\/", start + 1);
    if (start == std::wstring::npos) return Done{};
  } else if (path.size() >= 2 && path[1] == L':') {
    start = 2;
  }
  std::size_t end = start;
  while (end != std::wstring::npos) {
    end = path.find_first_of(L"\\/", end + 1);
    const std::wstring part = path.substr(0, end);
    if (part.empty() || is_separator(part.back())) continue;
    if (::CreateDirectoryW(part.c_str(), nullptr)) continue;
    const DWORD code = ::GetLastError();
    // Followed through a link or junction: GetFileAttributesW reports the target's kind.
    const DWORD attributes = ::GetFileAttributesW(part.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      if (attributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      return failure(Cause::not_a_folder, utf8(part) + " is not a folder");
    }
    return error_from(code, Cause::missing_folder);
  }
  return Done{};
}

Result<std::string> read_regular_file(const std::string& path_utf8, std::uint64_t max_bytes) {
  const std::wstring path = wide(path_utf8);
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return failure(Cause::is_folder, path_utf8);
  }
  const Handle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return last_error();
  if (::GetFileType(file.get()) != FILE_TYPE_DISK) {
    return failure(Cause::not_regular_file, path_utf8);
  }
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.get(), &size)) return last_error();
  if (static_cast<std::uint64_t>(size.QuadPart) > max_bytes) {
    return failure(Cause::too_large, path_utf8);
  }
  std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
  read_all(file.get(), bytes);
  return bytes;
}

std::optional<FileId> identity_of(const std::string& path) {
  const Handle file(::CreateFileW(wide(path).c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file.valid() || !::GetFileInformationByHandle(file.get(), &info)) return std::nullopt;
  return id_of(info);
}

Result<Folder> Folder::open(const std::string& path) {
  // Followed through links and junctions (a Documents moved to another drive); kept from being
  // deleted or renamed while it is worked in.
  HANDLE folder = ::CreateFileW(wide(path).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return last_error(Cause::missing_folder);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(folder, &info) ||
      !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    ::CloseHandle(folder);
    return failure(Cause::not_a_folder, path);
  }
  return Folder(path, reinterpret_cast<std::intptr_t>(folder));
}

Folder::Folder(Folder&& other) noexcept
    : path_(std::move(other.path_)), handle_(std::exchange(other.handle_, -1)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
  if (this != &other) {
    if (handle_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
    path_ = std::move(other.path_);
    handle_ = std::exchange(other.handle_, -1);
  }
  return *this;
}

Folder::~Folder() {
  if (handle_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

std::string Folder::file_path(std::string_view name) const {
  std::string path = path_;
  if (path.empty() || (path.back() != '\\' && path.back() != '/')) path += '\\';
  return path.append(name);
}

Result<FolderLock> Folder::lock(std::chrono::milliseconds wait) const {
  // A named mutex leaves no file in the folder. It belongs to the thread that takes it, which
  // must also release it: the lock lives within one call.
  HANDLE mutex =
      ::CreateMutexW(nullptr, FALSE, folder_mutex_name(reinterpret_cast<HANDLE>(handle_)).c_str());
  if (!mutex) return last_error();
  const DWORD waited = ::WaitForSingleObject(mutex, static_cast<DWORD>(wait.count()));
  // Abandoned: the program that held it ended without releasing it; the turn is ours.
  if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
    return FolderLock(reinterpret_cast<std::intptr_t>(mutex));
  }
  ::CloseHandle(mutex);
  if (waited == WAIT_TIMEOUT) {
    return failure(Cause::busy, "the folder stayed locked by another program");
  }
  return last_error();
}

Result<FileId> Folder::replace_any(std::string_view name, std::string_view bytes) const {
  const std::string target = file_path(name);
  return write_and_move(target, bytes, [&]() -> std::optional<Error> {
    // MoveFileExW replaces a link itself, never its target; a folder stays.
    const DWORD attributes = ::GetFileAttributesW(wide(target).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return failure(Cause::is_folder, target);
    }
    return std::nullopt;
  });
}

Result<FileId> Folder::replace_regular(std::string_view name, std::string_view bytes) const {
  const std::string target = file_path(name);
  auto before = standing_at(wide(target));
  if (const Error* error = error_of(before)) return *error;
  const Standing standing = std::get<Standing>(before);
  if (!standing.absent && standing.folder()) return failure(Cause::is_folder, target);
  if (!standing.absent && !standing.regular()) return failure(Cause::not_regular_file, target);
  if (!standing.absent && (standing.attributes & FILE_ATTRIBUTE_DEVICE)) {
    return failure(Cause::not_regular_file, target);
  }
  // The user marked it so: kept, as Windows' own programs keep it.
  if (!standing.absent && (standing.attributes & FILE_ATTRIBUTE_READONLY)) {
    return failure(Cause::read_only_file, target);
  }
  return write_and_move(target, bytes, [&]() -> std::optional<Error> {
    // Swapped for something else while the file was written: leave that alone too.
    auto now = standing_at(wide(target));
    if (error_of(now) || !same_standing(standing, std::get<Standing>(now))) {
      return failure(Cause::changed, target);
    }
    return std::nullopt;
  });
}

bool Folder::holds(std::string_view name, const FileId& id, std::string_view bytes) const {
  const std::wstring path = wide(file_path(name));
  const Handle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file.valid() || ::GetFileType(file.get()) != FILE_TYPE_DISK ||
      !::GetFileInformationByHandle(file.get(), &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) ||
      id_of(info) != id ||
      ((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow) !=
          bytes.size()) {
    return false;
  }
  std::string content(bytes.size(), '\0');
  read_all(file.get(), content);
  return content == bytes;
}

bool Folder::remove(std::string_view name) const {
  return ::DeleteFileW(wide(file_path(name)).c_str()) != 0;
}

void Folder::remove_leftovers(std::initializer_list<std::string_view> names) const {
  for (const std::string_view name : names) {
    WIN32_FIND_DATAW found{};
    const std::wstring pattern = wide(file_path(std::string(name) + ".??????"));
    HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                       FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) continue;
    do {
      if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) {
        continue;
      }
      const std::string entry = utf8(found.cFileName);
      if (is_temporary_of(entry, name)) ::DeleteFileW(wide(file_path(entry)).c_str());
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
  }
}

FolderLock::FolderLock(FolderLock&& other) noexcept : handle_(std::exchange(other.handle_, none)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    if (handle_ != none) {
      ::ReleaseMutex(reinterpret_cast<HANDLE>(handle_));
      ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
    }
    handle_ = std::exchange(other.handle_, none);
  }
  return *this;
}

FolderLock::~FolderLock() {
  if (handle_ != none) {
    ::ReleaseMutex(reinterpret_cast<HANDLE>(handle_));
    ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
  }
}

Result<FileId> replace_file(const std::string& path, std::string_view bytes) {
  if (path.empty()) return failure(Cause::missing_file, "empty path");
  if (path.back() == '\\' || path.back() == '/') return failure(Cause::is_folder, path);
  auto folder = Folder::open(parent_of(path));
  if (const Error* error = error_of(folder)) return *error;
  return std::get<Folder>(folder).replace_regular(name_of(path), bytes);
}

namespace {

// The identity of an open handle when it is a regular file on a disk.
std::optional<FileId> identity_of_handle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
      ::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return std::nullopt;
  }
  return id_of(info);
}

}  // namespace

std::optional<FileId> identity_of_standard_output() {
  return identity_of_handle(::GetStdHandle(STD_OUTPUT_HANDLE));
}

// WriteFile reports a failure when it happens; there is nothing left for the close to tell.
bool close_standard_output() { return true; }

Result<InputFile> InputFile::open(const std::string& path) {
  const std::wstring name = wide(path);
  const DWORD attributes = ::GetFileAttributesW(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return failure(Cause::is_folder, path);
  }
  HANDLE file = ::CreateFileW(name.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return last_error();
  return InputFile(reinterpret_cast<std::intptr_t>(file), true);
}

InputFile InputFile::standard_input() {
  return InputFile(reinterpret_cast<std::intptr_t>(::GetStdHandle(STD_INPUT_HANDLE)), false);
}

InputFile::InputFile(InputFile&& other) noexcept
    : handle_(std::exchange(other.handle_, reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE))),
      owned_(other.owned_),
      typed_(std::move(other.typed_)) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    if (owned_) Handle discarded(reinterpret_cast<HANDLE>(handle_));
    handle_ = std::exchange(other.handle_, reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE));
    owned_ = other.owned_;
    typed_ = std::move(other.typed_);
  }
  return *this;
}

InputFile::~InputFile() {
  if (owned_) Handle discarded(reinterpret_cast<HANDLE>(handle_));
}

Result<std::size_t> InputFile::read(char* into, std::size_t size) {
  const auto handle = reinterpret_cast<HANDLE>(handle_);
  // No standard input at all reads as an empty one.
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return std::size_t{0};
  // Typed text comes as UTF-16 from a console: its bytes would be in the console's code page.
  if (is_console(handle)) {
    while (typed_.next == typed_.bytes.size()) {
      if (!read_typed_text(handle, typed_)) return last_error();
      if (typed_.bytes.empty() && typed_.ended) return std::size_t{0};
    }
    const std::size_t given = std::min(size, typed_.bytes.size() - typed_.next);
    std::memcpy(into, typed_.bytes.data() + typed_.next, given);
    typed_.next += given;
    return given;
  }
  DWORD done = 0;
  const DWORD wanted = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  if (::ReadFile(handle, into, wanted, &done, nullptr)) return static_cast<std::size_t>(done);
  const DWORD code = ::GetLastError();
  // The end of a pipe whose writer has gone.
  if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return std::size_t{0};
  return error_from(code);
}

std::optional<FileId> InputFile::identity() const {
  return identity_of_handle(reinterpret_cast<HANDLE>(handle_));
}

}  // namespace orvasta::platform
