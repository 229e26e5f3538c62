#pragma once
// A stream buffer over a file the platform opened, which keeps the reason a read failed: the
// standard library's own buffers tell only that it did.

#include <istream>
#include <optional>
#include <streambuf>
#include <string>
#include <vector>

#include "platform/files.h"

namespace orvasta::cli {

class InputBuffer : public std::streambuf {
 public:
  explicit InputBuffer(platform::InputFile file);

  // Why the last read failed; a stream reading through this buffer is then bad().
  const std::optional<platform::Error>& error() const { return error_; }
  std::optional<platform::FileId> identity() const { return file_.identity(); }

 protected:
  int_type underflow() override;

 private:
  platform::InputFile file_;
  std::vector<char> buffer_;
  std::optional<platform::Error> error_;
};

// The reason `in` failed to read, when it reads through an InputBuffer that knows one.
std::optional<platform::Error> read_error_of(const std::istream& in);
// "Erro: Falha ao ler a entrada: <reason>." with the reason read_error_of gives, or without one.
std::string read_failure_message(const std::istream& in);
// The identity of the file `in` reads, when it reads a regular file through an InputBuffer.
std::optional<platform::FileId> identity_of(const std::istream& in);

}  // namespace orvasta::cli
