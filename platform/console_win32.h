#pragma once
// UTF-8 text written into and read from a Windows console without touching its code pages.

#include <array>
#include <streambuf>

namespace orvasta::platform {

// Whether the handle (a HANDLE) is a console's: then WriteConsoleW reaches it; a file or a pipe
// takes bytes instead.
bool is_console(void* handle);

struct TypedText;

// Reads the next line typed into the console (the handle) with ReadConsoleW into `typed.bytes`
// as UTF-8, from `typed.next` = 0. A Ctrl+Z ends the input where it stands, as it ends a
// console's ReadFile; nothing more is read after it. False when the console gave an error.
bool read_typed_text(void* console, TypedText& typed);

// A stream buffer that writes the UTF-8 bytes put into it into a console as UTF-16, with
// WriteConsoleW. A character cut between two writes (or at the buffer's end) is held back until
// its last byte comes; bytes that are no UTF-8 show as U+FFFD.
class ConsoleBuffer final : public std::streambuf {
 public:
  explicit ConsoleBuffer(void* console);
  ~ConsoleBuffer() override;
  ConsoleBuffer(const ConsoleBuffer&) = delete;
  ConsoleBuffer& operator=(const ConsoleBuffer&) = delete;

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  // Writes every whole character buffered and keeps the cut one at the buffer's start.
  bool write_whole_characters(bool including_cut);

  void* console_;
  std::array<char, 4096> bytes_{};
};

}  // namespace orvasta::platform
