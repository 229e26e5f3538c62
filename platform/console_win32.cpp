/*
 * Carries text between UTF-8 bytes and a Windows console's UTF-16, in both directions. Output
 * gathers in a `ConsoleBuffer`; when it fills or is flushed, the whole characters go out through
 * `write_console` and an unfinished last one moves to the buffer's front to wait for its remaining
 * bytes. Input comes through `read_typed_text`, which keeps its state between calls in the
 * caller's `TypedText`: half a surrogate pair, and whether the input has ended.
 */
#include "platform/console_win32.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "platform/files.h"

namespace orvasta::platform {

namespace {

// Where the bytes in [begin, end) stop being whole characters: the start of a last sequence
// whose lead byte announces more bytes than have come, or end.
const char* whole_end(const char* begin, const char* end) {
  // Looks back over at most four bytes, the longest UTF-8 sequence. With E2 82 at the end, 82 is
  // skipped, E2 announces three bytes and only two are there, so the cut falls before E2.
  for (const char* p = end; p != begin && end - p < 4;) {
    --p;
    const auto byte = static_cast<unsigned char>(*p);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: its lead is further back
    const std::ptrdiff_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return end - p < length && byte < 0xF8 ? p : end;
  }
  return end;
}

bool write_console(HANDLE console, const char* begin, const char* end) {
  // MultiByteToWideChar fails on a zero length, so an empty range has to succeed here.
  if (begin == end) return true;
  const int size = static_cast<int>(end - begin);
  const int wide_size = ::MultiByteToWideChar(CP_UTF8, 0, begin, size, nullptr, 0);
  if (wide_size <= 0) return false;
  std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, begin, size, wide.data(), wide_size);
  const wchar_t* next = wide.data();
  DWORD left = static_cast<DWORD>(wide.size());
  // WriteConsoleW may take only part of the text; a call that takes nothing counts as failure, or
  // the loop would never end.
  while (left > 0) {
    DWORD written = 0;
    if (!::WriteConsoleW(console, next, left, &written, nullptr) || written == 0) return false;
    next += written;
    left -= written;
  }
  return true;
}

}  // namespace

bool read_typed_text(void* console, TypedText& typed) {
  typed.bytes.clear();
  typed.next = 0;
  if (typed.ended) return true;
  std::wstring text(4096, L'\0');
  std::size_t start = 0;
  if (typed.cut_surrogate != 0)
    text[start++] = static_cast<wchar_t>(std::exchange(typed.cut_surrogate, 0));
  DWORD read = 0;
  if (!::ReadConsoleW(console, text.data() + start, static_cast<DWORD>(text.size() - start), &read,
                      nullptr)) {
    return false;
  }
  text.resize(start + read);
  if (read == 0) typed.ended = true;
  // The Ctrl+Z and what follows it are dropped: "ab", Ctrl+Z, "cd" gives "ab".
  if (const auto stop = text.find(L'\x1A'); stop != std::wstring::npos) {
    text.resize(stop);
    typed.ended = true;
  }
  // A pair cut by the read's end is completed by the next read.
  if (!typed.ended && !text.empty() && text.back() >= 0xD800 && text.back() < 0xDC00) {
    typed.cut_surrogate = static_cast<char16_t>(text.back());
    text.pop_back();
  }
  // Empty bytes mean the end only when `ended` is set; a read that brought just half a pair also
  // arrives here.
  if (text.empty()) return true;
  const int size = static_cast<int>(text.size());
  const int bytes =
      ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  typed.bytes.resize(static_cast<std::size_t>(std::max(bytes, 0)));
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, typed.bytes.data(), bytes, nullptr, nullptr);
  return true;
}

bool is_console(void* handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
}

ConsoleBuffer::ConsoleBuffer(void* console) : console_(console) {
  setp(bytes_.data(), bytes_.data() + bytes_.size());
}

// No more bytes can come, so an unfinished character is written as it stands.
ConsoleBuffer::~ConsoleBuffer() { write_whole_characters(true); }

bool ConsoleBuffer::write_whole_characters(bool including_cut) {
  const char* end = pptr();
  const char* cut = including_cut ? end : whole_end(pbase(), end);
  const bool written = write_console(console_, pbase(), cut);
  // At most three bytes are kept, which leaves `overflow` room for its character. They may overlap
  // their new place, hence memmove.
  const std::ptrdiff_t kept = written ? end - cut : 0;
  // A failed write drops what it could not write, as a full disk does to a file's buffer.
  std::memmove(bytes_.data(), cut, static_cast<std::size_t>(kept));
  setp(bytes_.data(), bytes_.data() + bytes_.size());
  pbump(static_cast<int>(kept));
  return written;
}

ConsoleBuffer::int_type ConsoleBuffer::overflow(int_type c) {
  if (!write_whole_characters(false)) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

int ConsoleBuffer::sync() { return write_whole_characters(false) ? 0 : -1; }

}  // namespace orvasta::platform
