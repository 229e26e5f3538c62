#pragma once
// The file work the report and the command line share, with the same promises on every system:
// a file is replaced whole or not at all (a new file of its own in the same folder, every write
// checked, flushed to disk, then moved over the name); files of ours are never opened through a
// link; regular files are read without ever blocking on a FIFO or a device; two programs working
// in one folder take turns. Paths are UTF-8 texts. One POSIX and one Win32 implementation,
// chosen when the program is built.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/file_error.h"

namespace orvasta::platform {

// A file's identity: device and inode, or the volume's serial number and the file index.
struct FileId {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  friend bool operator==(const FileId&, const FileId&) = default;
};

// The system's separator between a folder and a name: '/' or '\'.
char separator();

// The path as the standard library's file streams take it (wide on Windows).
std::filesystem::path native_path(const std::string& utf8);

// The user's home folder: HOME (USERPROFILE on Windows) when it names an absolute folder other
// than a root, otherwise the user database's entry for this user (the profile folder the system
// knows on Windows) when that one qualifies; nothing otherwise.
std::optional<std::string> home_folder();

// Creates `path` and every missing folder above it; an existing folder, or a link or junction
// to one, is no error.
Result<Done> make_folders(const std::string& path);

// The whole content of `path` when it is, or links to, a regular file of at most `max_bytes`.
// The check is made on the opened file, and opening never waits.
Result<std::string> read_regular_file(const std::string& path, std::uint64_t max_bytes);

// The identity of the file `path` names, following links.
std::optional<FileId> identity_of(const std::string& path);

// The identity of the standard output when it is a regular file; nothing for a terminal, a
// pipe, a device or a closed output, which no input can be.
std::optional<FileId> identity_of_standard_output();

// Closes the standard output once everything was written to it, and gives whether the system
// reported no error: some file systems report a failed write only then. An output that was
// never open is no error here; writing to it already failed.
bool close_standard_output();

// Text typed into a Windows console: read as UTF-16, whatever the console's input code page,
// and given as UTF-8 bytes. Unused elsewhere.
struct TypedText {
  std::string bytes;  // converted, from `next` on not given yet
  std::size_t next = 0;
  char16_t cut_surrogate = 0;  // a pair's first half that ended the last read
  bool ended = false;          // a Ctrl+Z was typed
};

// Bytes read in order from their start to their end: a file by name (a regular file, a FIFO, a
// device, as `cat` reads them) or the standard input, in binary.
class InputFile {
 public:
  // Opens `path`, following links; a folder is refused with is_folder.
  static Result<InputFile> open(const std::string& path);
  static InputFile standard_input();
  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  // Reads at most `size` bytes into `into`: how many were read, 0 at the end.
  Result<std::size_t> read(char* into, std::size_t size);
  // Its identity when it is a regular file.
  std::optional<FileId> identity() const;

 private:
  InputFile(std::intptr_t handle, bool owned) : handle_(handle), owned_(owned) {}
  std::intptr_t handle_;  // a descriptor, or a HANDLE
  bool owned_;            // closed with this object; the standard input is not
  TypedText typed_;       // a Windows console's text, read as UTF-16
};

class FolderLock;

// An existing folder, opened once (following links and junctions to it) and worked in by name.
class Folder {
 public:
  static Result<Folder> open(const std::string& path);
  Folder(Folder&& other) noexcept;
  Folder& operator=(Folder&& other) noexcept;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder();

  const std::string& path() const { return path_; }
  std::string file_path(std::string_view name) const;

  // Takes turns with every other program that locks this folder, waiting at most `wait`; then
  // the cause is busy. Where the file system has no such locks, the lock holds nothing.
  Result<FolderLock> lock(std::chrono::milliseconds wait) const;

  // Writes `bytes` whole in place of `name`, whatever has that name (a link or a FIFO included:
  // replaced, never followed); a folder of that name stays and is an error.
  Result<FileId> replace_any(std::string_view name, std::string_view bytes) const;

  // Writes `bytes` whole in place of the regular file `name`, or as a new file where there is
  // none. On POSIX a symbolic link to a regular file is written through to its target, which is
  // replaced there whole (as editors do); anything else (a folder, a device, a FIFO, a link to
  // none of these or to nothing, on Windows any reparse point) is refused and left alone. A file
  // another program holds open without letting it go is refused with in_use, and stays; on
  // Windows one whose deletion it shares is replaced where the system renames with POSIX
  // semantics, and a file marked read-only is refused with read_only_file. A folder that takes
  // no new file fails with an error `in_folder`.
  Result<FileId> replace_regular(std::string_view name, std::string_view bytes) const;

  // Whether `name` is still the regular file `id` holding exactly `bytes`, looked at without
  // following a link.
  bool holds(std::string_view name, const FileId& id, std::string_view bytes) const;

  // Deletes `name` unless it is a folder. Gives whether something was deleted.
  bool remove(std::string_view name) const;

  // Deletes the temporary files "<name>.XXXXXX" that the replace functions of a program that was
  // stopped left behind, for each of `names`. Only while this folder is locked, so that no
  // other program's file is taken for a leftover.
  void remove_leftovers(std::initializer_list<std::string_view> names) const;

 private:
  Folder(std::string path, std::intptr_t handle) : path_(std::move(path)), handle_(handle) {}
  std::string path_;
  std::intptr_t handle_;  // a descriptor, or a HANDLE
};

// Held while it lives; released when destroyed.
class FolderLock {
 public:
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();
  bool holds() const { return handle_ != none; }

 private:
  friend class Folder;
  static constexpr std::intptr_t none = -1;
  explicit FolderLock(std::intptr_t handle) : handle_(handle) {}
  std::intptr_t handle_;
};

// Writes `bytes` whole in place of the file `path`, with the promises of replace_regular.
Result<FileId> replace_file(const std::string& path, std::string_view bytes);

}  // namespace orvasta::platform
