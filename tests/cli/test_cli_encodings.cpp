// lote and ajuste on files written as spreadsheets and shells write them: UTF-16 with its byte
// order mark and a first line "sep=X" give the figures of the plain UTF-8 file; a NUL byte,
// malformed UTF-16 and endless input are refused at once.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <cstdio>
#include <string>

#include "cli/command_line.h"
#include "tests/support/cli_run.h"

using namespace orvasta;
using orvasta::testing::Run;
using orvasta::testing::run_args;

namespace {

constexpr std::string_view bom = "\xEF\xBB\xBF";
const std::string utf16_note = "Aviso: o arquivo está em UTF-16; lido como tal.\n";

// `text` as UTF-16 with its byte order mark, as "Unicode text" and PowerShell's `>` write it.
QByteArray utf16(const std::string& text, bool big_endian) {
  QByteArray bytes;
  for (const QChar unit : QChar(0xFEFF) + QString::fromStdString(text)) {
    const char high = static_cast<char>(unit.unicode() >> 8);
    const char low = static_cast<char>(unit.unicode() & 0xFF);
    bytes += big_endian ? high : low;
    bytes += big_endian ? low : high;
  }
  return bytes;
}

// Tab-separated scenarios with accents and decimal commas: two that run, one refused.
const std::string sheet =
    "Ocupantes\tÁrea-Porta\tModo\tDuração\tCO₂-Externo\r\n"
    "20\t1,9\tacumulo\t60\t420\r\n"
    "30\t2,5\tDispersão\t45\t415,5\r\n"
    "30\tabc\t\t\t\r\n";

// A decay from 1220 ppm to 420 at λ = 0.8 h⁻¹, a reading every 2 minutes over 3 hours, with a
// tab or a semicolon between the cells and, with a semicolon, decimal commas.
std::string decay(char separator) {
  std::string text = std::string("Horário") + separator + "CO₂ (ppm)\n";
  for (int k = 0; k <= 90; ++k) {
    const double hours = k / 30.0;
    char line[64];
    std::snprintf(line, sizeof line, "2025-03-18 %02d:%02d:00%c%.1f", 7 + k / 30, (2 * k) % 60,
                  separator, 420 + 800 * std::exp(-0.8 * hours));
    std::string cells = line;
    if (separator == ';') cells[cells.rfind('.')] = ',';
    text += cells + '\n';
  }
  return text;
}

}  // namespace

class TestCliEncodings : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

  // `bytes` written to a file of its own; its path.
  QString written(const QString& name, const QByteArray& bytes) {
    const QString path = dir_.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
      qFatal("cannot write %s", qPrintable(path));
    }
    return path;
  }

 private slots:
  void initTestCase() { QVERIFY(dir_.isValid()); }

  // Each command on each spelling of the same file: the same standard output, byte for byte,
  // and the same status as on the UTF-8 file; UTF-16 noted on standard error first.
  void same_figures_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("plain");  // UTF-8, its output the one expected
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("noted");
    const QByteArray marked = QByteArray(bom.data(), bom.size()) + QByteArray::fromStdString(sheet);
    QTest::newRow("lote, UTF-16LE") << QStringList{"lote"} << marked << utf16(sheet, false) << true;
    QTest::newRow("lote, UTF-16BE") << QStringList{"lote"} << marked << utf16(sheet, true) << true;
    const std::string semicolons =
        "Ocupantes;Área-Porta;Modo;Duração\n20;1,9;acumulo;60\n30;2,5;Dispersão;45\n";
    QTest::newRow("lote, sep=;") << QStringList{"lote"} << QByteArray::fromStdString(semicolons)
                                 << "sep=;\n" + QByteArray::fromStdString(semicolons) << false;
    const QStringList fit{"ajuste", "--co2-externo", "420"};
    const std::string tabs = decay('\t');
    QTest::newRow("ajuste, UTF-16LE")
        << fit << QByteArray::fromStdString(tabs) << utf16(tabs, false) << true;
    QTest::newRow("ajuste, UTF-16BE, JSON")
        << fit + QStringList{"--json"} << QByteArray::fromStdString(tabs) << utf16(tabs, true)
        << true;
    const std::string semicolons_decay = decay(';');
    QTest::newRow("ajuste, sep=; with decimal commas")
        << fit << QByteArray::fromStdString(tabs)
        << "sep=;\n" + QByteArray::fromStdString(semicolons_decay) << false;
  }

  void same_figures() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, file);
    QFETCH(bool, noted);
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_');
    const Run expected = run_args(args + QStringList{written(tag + "-plain", plain)});
    const Run run = run_args(args + QStringList{written(tag, file)});
    QVERIFY(!expected.out.empty());
    QCOMPARE(run.out, expected.out);
    QCOMPARE(run.status, expected.status);
    QCOMPARE(run.err, (noted ? utf16_note : std::string()) + expected.err);
  }

  // Inputs that are no text: status 2, the error naming the line; lote keeps the rows before.
  void refused_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("rows");  // lote's output rows after its header
    const QStringList fit{"ajuste", "--co2-externo", "420"};
    const QByteArray lines = QByteArray::fromStdString(decay('\t'));
    QTest::newRow("lote, NUL on line 3")
        << QStringList{"lote"} << QByteArray("ocupantes\n20\n2\0\n30\n", 16)
        << "Erro: A linha 3 tem um byte nulo; não é um arquivo de texto." << 1;
    QTest::newRow("lote, NUL in the header")
        << QStringList{"lote"} << QByteArray("ocupa\0ntes\n", 11)
        << "Erro: A linha 1 tem um byte nulo; não é um arquivo de texto." << -1;
    QTest::newRow("ajuste, NUL after the readings")
        << fit << lines + QByteArray("\0", 1)
        << "Erro: A linha 93 tem um byte nulo; não é um arquivo de texto." << -1;
    QTest::newRow("lote, odd last byte of UTF-16")
        << QStringList{"lote"} << utf16("ocupantes\n20\n", true) + "\n"
        << "Aviso: o arquivo está em UTF-16; lido como tal.\n"
           "Erro: A linha 3 tem UTF-16 malformado."
        << 1;
    QTest::newRow("ajuste, unpaired surrogate")
        << fit
        << utf16("Hora\tCO2\n2025-03-18 07:00:00\t", false) + QByteArray("\x00\xD8", 2) +
               utf16("500\n", false).mid(2)
        << "Aviso: o arquivo está em UTF-16; lido como tal.\n"
           "Erro: A linha 2 tem UTF-16 malformado."
        << -1;
    QTest::newRow("ajuste, header over 64 KiB")
        << fit << "Hora,CO2," + QByteArray(70000, 'x') + "\n"
        << "Erro: O cabeçalho tem mais de 65536 bytes." << -1;
    QTest::newRow("ajuste, quoted header over 64 KiB")
        << fit << "\"" + QByteArray(2 << 20, 'x') + "\"\n"
        << "Erro: O cabeçalho tem mais de 65536 bytes." << -1;
  }

  void refused() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    QFETCH(int, rows);
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_');
    const Run run = run_args(args + QStringList{written(tag, file)});
    QCOMPARE(run.status, cli::exit_usage);
    QCOMPARE(QString::fromStdString(run.err), message + u'\n');
    if (rows < 0) {
      QCOMPARE(run.out, std::string());
    } else {
      QCOMPARE(std::count(run.out.begin(), run.out.end(), '\n'), rows + 1);
    }
  }

  // Endless input ends at once: a device of NULs, endless short lines, an endless line. Run as
  // processes, so that one that never ends is stopped and fails.
  void endless_input_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("message");
    const QString nul = "Erro: A linha 1 tem um byte nulo; não é um arquivo de texto.";
    const QString header = "Erro: O cabeçalho tem mais de 65536 bytes.";
    QTest::newRow("ajuste /dev/zero") << "\"$0\" ajuste /dev/zero" << nul;
    QTest::newRow("lote /dev/zero") << "\"$0\" lote /dev/zero" << nul;
    QTest::newRow("yes | ajuste -")
        << "yes | \"$0\" ajuste -"
        << "Erro: Nenhuma coluna de horário no cabeçalho; indique-a com --coluna-tempo.";
    QTest::newRow("one endless line | ajuste -") << "yes | tr -d '\\n' | \"$0\" ajuste -" << header;
    QTest::newRow("one endless line | lote -") << "yes | tr -d '\\n' | \"$0\" lote -" << header;
  }

  void endless_input() {
#ifndef Q_OS_UNIX
    QSKIP("needs a POSIX shell and /dev/zero");
#endif
    QFETCH(QString, script);
    QFETCH(QString, message);
    QProcess process;
    process.start(QStringLiteral("sh"), {"-c", script, QStringLiteral(ORVASTA_CLI_PATH)});
    process.closeWriteChannel();
    if (!process.waitForFinished(20000)) {
      process.kill();
      process.waitForFinished();
      QFAIL("still running after 20 s");
    }
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), cli::exit_usage);
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()), message + u'\n');
  }
};

QTEST_GUILESS_MAIN(TestCliEncodings)
#include "test_cli_encodings.moc"
