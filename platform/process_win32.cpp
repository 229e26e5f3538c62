#include <windows.h>
// After windows.h, whose types it needs.
#include <shellapi.h>

#include <iostream>
#include <optional>

#include "platform/console_win32.h"
#include "platform/process.h"

namespace orvasta::platform {

std::vector<std::string> arguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (!wide)
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
  std::vector<std::string> texts;
  for (int i = 1; i < count; ++i) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
    if (size > 1) {
      ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, text.data(), size, nullptr, nullptr);
    }
    texts.push_back(std::move(text));
  }
  ::LocalFree(wide);
  return texts;
}

namespace {

// One standard stream writing into its console while the buffer lives.
class ConsoleStream {
 public:
  ConsoleStream(std::ostream& stream, HANDLE console)
      : stream_(stream), buffer_(console), previous_(stream.rdbuf(&buffer_)) {}
  ~ConsoleStream() {
    stream_.flush();
    stream_.rdbuf(previous_);
  }
  ConsoleStream(const ConsoleStream&) = delete;
  ConsoleStream& operator=(const ConsoleStream&) = delete;

 private:
  std::ostream& stream_;
  ConsoleBuffer buffer_;
  std::streambuf* previous_;
};

}  // namespace

struct ConsoleOutput::Streams {
  std::optional<ConsoleStream> output;
  std::optional<ConsoleStream> error;
};

ConsoleOutput::ConsoleOutput() : streams_(std::make_unique<Streams>()) {
  if (HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE); is_console(out)) {
    streams_->output.emplace(std::cout, out);
  }
  if (HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE); is_console(err)) {
    streams_->error.emplace(std::cerr, err);
  }
}

// The error stream is put back last: the output's final flush may still fail.
ConsoleOutput::~ConsoleOutput() { streams_->output.reset(); }

// A handle Windows gives for a closed stream is never reused for a file the program opens.
void guard_standard_streams() {}

}  // namespace orvasta::platform
