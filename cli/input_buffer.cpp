/*
 * Feeds a stream from a platform file in blocks and keeps the error of a failed read. The stream
 * itself shows only badbit, so the free functions recover the error or the file's identity by
 * casting the stream's buffer back to InputBuffer, and give nothing for other buffers.
 */
#include "cli/input_buffer.h"

#include <istream>
#include <utility>

#include "cli/messages.h"
#include "import/text.h"

namespace orvasta::cli {

using namespace orvasta::import;
namespace {

// Thrown out of underflow(): a stream turns an exception of its buffer into badbit, which is
// how a failed read differs from the end of the input.
struct ReadFailed {};

}  // namespace

InputBuffer::InputBuffer(platform::InputFile file)
    : file_(std::move(file)), buffer_(std::size_t{1} << 16) {}

InputBuffer::int_type InputBuffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  // A failure is sticky: later calls throw again without touching the file.
  if (error_) throw ReadFailed{};
  auto read = file_.read(buffer_.data(), buffer_.size());
  if (const platform::Error* error = platform::error_of(read)) {
    error_ = *error;
    throw ReadFailed{};
  }
  const std::size_t count = std::get<std::size_t>(read);
  // A read of zero bytes is the end of the input, not an error.
  if (count == 0) return traits_type::eof();
  setg(buffer_.data(), buffer_.data(), buffer_.data() + count);
  return traits_type::to_int_type(*gptr());
}

std::optional<platform::Error> read_error_of(const std::istream& in) {
  const auto* buffer = dynamic_cast<const InputBuffer*>(in.rdbuf());
  if (!buffer) return std::nullopt;
  return buffer->error();
}

std::string read_failure_message(const std::istream& in) {
  const auto error = read_error_of(in);
  // Without a known reason the general sentence stands in.
  if (!error) return std::string(read_failure_text);
  return "Erro: Falha ao ler a entrada: " + std::string(platform::reason(error->cause)) + ".";
}

std::optional<platform::FileId> identity_of(const std::istream& in) {
  const auto* buffer = dynamic_cast<const InputBuffer*>(in.rdbuf());
  if (!buffer) return std::nullopt;
  return buffer->identity();
}

}  // namespace orvasta::cli
