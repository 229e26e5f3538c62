// UTF-8 written into a Windows console shows as its characters, whatever the console's code
// page, and the code page stays as it was: a character cut between two writes or at the
// buffer's edge must not turn into two replacement marks.
#include <windows.h>

#include <QtTest>
#include <string>
#include <vector>

#include "platform/console_win32.h"
#include "platform/files.h"

using orvasta::platform::ConsoleBuffer;
using orvasta::platform::InputFile;

namespace {

constexpr SHORT columns = 80;
constexpr SHORT rows = 200;

// Types `text` into the console's input, as the keyboard would.
bool type_into(HANDLE input, const std::wstring& text) {
  std::vector<INPUT_RECORD> records;
  for (wchar_t c : text) {
    for (BOOL down : {TRUE, FALSE}) {
      INPUT_RECORD record{};
      record.EventType = KEY_EVENT;
      record.Event.KeyEvent.bKeyDown = down;
      record.Event.KeyEvent.wRepeatCount = 1;
      record.Event.KeyEvent.uChar.UnicodeChar = c;
      record.Event.KeyEvent.wVirtualKeyCode = c == L'\r' ? VK_RETURN : c == 0x1A ? 'Z' : 0;
      record.Event.KeyEvent.dwControlKeyState = c == 0x1A ? LEFT_CTRL_PRESSED : 0;
      records.push_back(record);
    }
  }
  DWORD written = 0;
  return ::WriteConsoleInputW(input, records.data(), static_cast<DWORD>(records.size()),
                              &written) &&
         written == records.size();
}

}  // namespace

class ConsoleTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // A console of the process's own when it has none (a test run into a file); on Windows
    // a console the test was started in is kept. The screen buffer is new and never shown.
    ::AllocConsole();
    screen_ = ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          CONSOLE_TEXTMODE_BUFFER, nullptr);
    QVERIFY(screen_ != INVALID_HANDLE_VALUE);
    QVERIFY(::SetConsoleScreenBufferSize(screen_, COORD{columns, rows}));
    QVERIFY(orvasta::platform::is_console(screen_));
    // A code page that has no "₂": the text must get there all the same.
    QVERIFY(::SetConsoleOutputCP(850));
    QVERIFY(::SetConsoleCP(850));
    input_ = ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    QVERIFY(input_ != INVALID_HANDLE_VALUE);
    QVERIFY(
        ::SetConsoleMode(input_, ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT));
  }

  void cleanupTestCase() {
    if (screen_ != INVALID_HANDLE_VALUE) ::CloseHandle(screen_);
    if (input_ != INVALID_HANDLE_VALUE) ::CloseHandle(input_);
  }

  void text_reads_back_data() {
    QTest::addColumn<std::vector<std::string>>("writes");
    QTest::addColumn<QString>("expected");
    const QString text = QStringLiteral("Concentração de CO₂ à tarde");
    QTest::newRow("one write") << std::vector<std::string>{"Concentração de CO₂ à tarde"} << text;
    // "ç" is C3 A7, "₂" E2 82 82.
    QTest::newRow("two-byte character cut")
        << std::vector<std::string>{"Concentra\xC3", "\xA7\xC3\xA3o de CO₂ à tarde"} << text;
    QTest::newRow("three-byte character cut after one byte")
        << std::vector<std::string>{"Concentração de CO\xE2", "\x82\x82 à tarde"} << text;
    QTest::newRow("three-byte character cut after two bytes")
        << std::vector<std::string>{"Concentração de CO\xE2\x82", "\x82 à tarde"} << text;
    QTest::newRow("one byte at a time") << [] {
      std::vector<std::string> bytes;
      for (char c : std::string("Concentração de CO₂ à tarde")) bytes.emplace_back(1, c);
      return bytes;
    }() << text;
    // The buffer holds 4096 bytes: the "ç" starts in its last one.
    QTest::newRow("character across the buffer's edge")
        << std::vector<std::string>{std::string(4095, 'a') + "ção"}
        << QString(4095, QLatin1Char('a')) + QStringLiteral("ção");
    QTest::newRow("bytes that are no UTF-8")
        << std::vector<std::string>{"CO\xFF", "2 \xC3(x)"} << QStringLiteral("CO\uFFFD2 \uFFFD(x)");
  }

  void text_reads_back() {
    QFETCH(std::vector<std::string>, writes);
    QFETCH(QString, expected);
    DWORD filled = 0;
    QVERIFY(::FillConsoleOutputCharacterW(screen_, L' ', columns * rows, COORD{0, 0}, &filled));
    QVERIFY(::SetConsoleCursorPosition(screen_, COORD{0, 0}));
    {
      ConsoleBuffer buffer(screen_);
      std::ostream out(&buffer);
      for (const std::string& piece : writes) {
        out << piece;
        out.flush();
      }
      QVERIFY(out.good());
    }
    std::wstring cells(static_cast<std::size_t>(expected.size()) + 2, L'\0');
    DWORD read = 0;
    QVERIFY(::ReadConsoleOutputCharacterW(screen_, cells.data(), static_cast<DWORD>(cells.size()),
                                          COORD{0, 0}, &read));
    cells.resize(read);
    QCOMPARE(QString::fromStdWString(cells), expected + QStringLiteral("  "));
    QCOMPARE(::GetConsoleOutputCP(), 850u);
  }

  // Text typed into a console reaches the program as UTF-8 whatever the console's input code
  // page (850 here, which has neither "₂" nor "·" where UTF-8 puts them), read in any pieces;
  // Ctrl+Z ends the input.
  void typed_text_reads_as_utf8_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<std::size_t>("piece");
    QTest::addColumn<QByteArray>("expected");
    const QString lines = QStringLiteral("Concentração de CO₂\rppm·h \U0001F600\r\x1A\r");
    const QByteArray bytes("Concentração de CO₂\r\nppm·h \xF0\x9F\x98\x80\r\n");
    QTest::newRow("whole reads") << lines << std::size_t{65536} << bytes;
    QTest::newRow("a byte at a time") << lines << std::size_t{1} << bytes;
    QTest::newRow("Ctrl+Z within a line") << QStringLiteral("ação\x1A") + QStringLiteral("depois\r")
                                          << std::size_t{3} << QByteArray("ação");
  }

  void typed_text_reads_as_utf8() {
    QFETCH(QString, typed);
    QFETCH(std::size_t, piece);
    QFETCH(QByteArray, expected);
    QVERIFY(::FlushConsoleInputBuffer(input_));
    QVERIFY(type_into(input_, typed.toStdWString()));
    const HANDLE standard_input = ::GetStdHandle(STD_INPUT_HANDLE);
    QVERIFY(::SetStdHandle(STD_INPUT_HANDLE, input_));
    QByteArray read;
    {
      InputFile file = InputFile::standard_input();
      std::string buffer(piece, '\0');
      for (int reads = 0; reads < 1000; ++reads) {
        auto got = file.read(buffer.data(), buffer.size());
        QVERIFY(std::holds_alternative<std::size_t>(got));
        const std::size_t count = std::get<std::size_t>(got);
        if (count == 0) break;
        read.append(buffer.data(), static_cast<qsizetype>(count));
      }
    }
    ::SetStdHandle(STD_INPUT_HANDLE, standard_input);
    QCOMPARE(read, expected);
    QCOMPARE(::GetConsoleCP(), 850u);
  }

 private:
  HANDLE screen_ = INVALID_HANDLE_VALUE;
  HANDLE input_ = INVALID_HANDLE_VALUE;
};

QTEST_GUILESS_MAIN(ConsoleTest)
#include "test_console_win32.moc"
