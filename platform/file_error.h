#pragma once
// Why a file operation failed, as one table for every program: the window's report lines and
// the command line's messages end with the same reason for the same cause.

#include <string>
#include <string_view>
#include <variant>

namespace orvasta::platform {

enum class Cause {
  missing_folder,     // a folder on the way does not exist
  missing_file,       // the file itself does not exist
  permission_denied,  // the system refused the access
  disk_full,          // no space left (or over a quota or a size limit)
  is_folder,          // a folder stands where a file was expected
  not_a_folder,       // a file stands where a folder was expected
  not_regular_file,   // a device, a FIFO, a socket, or a link that leads to none of ours
  in_use,             // another program holds the file open and will not let it go
  busy,               // another program kept the folder for longer than we wait
  changed,            // something else was put in the file's place while it was written
  read_only,          // the disk or its file system takes no writes
  read_only_file,     // the file is marked read-only (Windows' attribute), and is kept
  too_large,          // larger than the program reads
  name_too_long,      // the path or one of its names is longer than the system allows
  not_an_image,       // the file is there but is no image that can be read
  no_home,            // the user has no home folder to write into
  out_of_memory,      // the memory for the operation could not be had
  system,             // anything else; the detail names it
};

// The reason as the user reads it, after a colon: "permissão negada".
std::string_view reason(Cause cause);

struct Error {
  Cause cause;
  std::string detail;  // what the system said, in English: for tests and debugging only
  // The folder refused a new file in it (no right to write there): the failure is the folder's,
  // whatever file was being written.
  bool in_folder = false;
};

template <typename T>
using Result = std::variant<T, Error>;

// What a successful operation without a value gives.
struct Done {};

template <typename T>
const Error* error_of(const Result<T>& result) {
  return std::get_if<Error>(&result);
}

}  // namespace orvasta::platform
