// The batch on sheets as spreadsheets save them: every dialect gives the figures of the plain
// comma file, the output comes back in the input's dialect, header names are forgiving, and
// the limit can stand above each scenario's outdoor level.
#include <QtTest>
#include <sstream>
#include <string>
#include <vector>

#include "cli/batch.h"
#include "cli/command_line.h"
#include "cli/kernel_choice.h"
#include "cli/scenario_row.h"
#include "import/csv.h"
#include "import/text.h"
#include "tests/support/cli_run.h"

using namespace orvasta;
using namespace orvasta::cli;
using namespace orvasta::import;
using orvasta::testing::Run;
using orvasta::testing::run_args;

namespace {

// An output taken apart again: the format the reader detected, and the records with the header as
// `rows[0]`, so scenario n is at `rows[n]`.
struct Read {
  CsvFormat format;
  std::vector<std::vector<std::string>> rows;
};

// The output as the reader finds it, its decimal commas turned into points.
Read read_output(const std::string& text) {
  std::istringstream in(text);
  // The format is detected, not passed in, so the output has to be recognisable by its content
  // alone.
  CsvReader reader(in, CsvReader::detect);
  Read read;
  read.format = reader.format();
  CsvRecord record;
  while (reader.next(record)) {
    // QCOMPARE and QVERIFY return without a value on failure and so cannot be used in a function
    // that returns a Read; qFatal ends the run instead.
    if (record.problem != CsvRecord::Problem::none) qFatal("output is not clean CSV");
    // Brings figures from semicolon and tab outputs to the spelling of the comma output, so that
    // rows of different dialects compare as equal strings.
    for (std::string& field : record.fields) field = decimal_point_text(field);
    read.rows.push_back(record.fields);
  }
  return read;
}

// Three scenarios, two that run and one with a number that is no number, then a row whose
// cells are all empty, which is no scenario.
const std::string plain_sheet =
    "ocupantes,abertura-janela,modo,area-porta,duracao\n"
    "20,0,acumulo,1.9,60\n"
    "30,50,Dispersão,2.5,45\n"
    "30,abc,,,\n"
    ",,,,\n";

constexpr std::string_view bom = "\xEF\xBB\xBF";
// Compared with the whole of standard error, line break included, so any further message fails the
// test.
constexpr std::string_view note = "Aviso: o arquivo não está em UTF-8; lido como Windows-1252.\n";

}  // namespace

class TestCliDialects : public QObject {
  Q_OBJECT

 private slots:
  // Registered once per kernel (ORVASTA_KERNEL): one this machine lacks is skipped.
  void initTestCase() {
    const QByteArray name = qgetenv("ORVASTA_KERNEL");
    if (name.isEmpty()) return;
    const auto kernel = lane_kernel_from_name(name.toStdString());
    QVERIFY(kernel);
    if (!lane_kernel_available(*kernel)) QSKIP("this processor lacks the kernel");
  }

  // The kernel forced from the environment, and the two ways it is refused.
  void forced_kernels() {
    const QByteArray saved = qgetenv("ORVASTA_KERNEL");
    qputenv("ORVASTA_KERNEL", "avx1024");
    const Run unknown = run_args({"lote", "-"}, "ocupantes\n3\n");
    QCOMPARE(unknown.status, exit_usage);
    QCOMPARE(unknown.out, std::string());
    QCOMPARE(unknown.err, std::string("Erro: ORVASTA_KERNEL=avx1024 não é um núcleo conhecido "
                                      "(reference, sse2, avx2 ou avx512).\n"));
    const auto none = [](LaneKernel) { return false; };
    for (const auto& [name, set] :
         {std::pair{"sse2", "SSE2"}, {"avx2", "AVX2"}, {"avx512", "AVX-512"}}) {
      const auto refused = forced_kernel(name, none);
      QCOMPARE(std::get<std::string>(refused), "Erro: ORVASTA_KERNEL=" + std::string(name) +
                                                   ", mas este processador não tem " + set + ".");
    }
    QCOMPARE(std::get<std::optional<LaneKernel>>(forced_kernel("", none)), std::nullopt);
    qunsetenv("ORVASTA_KERNEL");
    const Run fastest = run_args({"lote", "-"}, plain_sheet);
    for (const LaneKernel kernel :
         {LaneKernel::reference, LaneKernel::sse2, LaneKernel::avx2, LaneKernel::avx512}) {
      if (!lane_kernel_available(kernel)) continue;
      qputenv("ORVASTA_KERNEL", std::string(lane_kernel_name(kernel)).c_str());
      const Run forced = run_args({"lote", "-"}, plain_sheet);
      QCOMPARE(forced.out, fastest.out);
      QCOMPARE(forced.status, fastest.status);
    }
    if (saved.isEmpty()) {
      qunsetenv("ORVASTA_KERNEL");
    } else {
      qputenv("ORVASTA_KERNEL", saved);
    }
  }

  // Each sheet holds the four scenarios of `plain_sheet` in another dialect. A new row has to keep
  // those values, since its output is compared cell by cell with that of the plain sheet.
  void sheets_give_the_plain_figures_data() {
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<QString>("separator");  // the output's
    QTest::addColumn<bool>("marked");        // the output starts with a byte order mark
    QTest::addColumn<bool>("noted");         // standard error has the Windows-1252 note
    QTest::newRow("comma, CR LF") << QByteArray(
                                         "ocupantes,abertura-janela,modo,area-porta,duracao\r\n"
                                         "20,0,acumulo,1.9,60\r\n"
                                         "30,50,Dispersão,2.5,45\r\n"
                                         "30,abc,,,\r\n"
                                         ",,,,\r\n")
                                  << "," << false << false;
    // In a comma file a decimal comma is possible only inside quotes; "1,9" must count as 1.9 and
    // not as two cells. The output still uses decimal points, going by its separator.
    QTest::newRow("comma, decimal commas in quotes")
        << QByteArray(
               "ocupantes,abertura-janela,modo,area-porta,duracao\n"
               "\"20\",0,acumulo,\"1,9\",60\n"
               "30,\"50\",\"Dispersão\",\"2,5\",45\n"
               "30,abc,,,\n"
               ",,,,\n")
        << "," << false << false;
    QTest::newRow("semicolon, decimal comma")
        << QByteArray(
               "ocupantes;abertura-janela;modo;area-porta;duracao\n"
               "20;0;acumulo;1,9;60\n"
               "30;50;Dispersão;2,5;45\n"
               "30;abc;;;\n"
               ";;;;\n")
        << ";" << false << false;
    // A mark on the input comes back on the output, and must not become part of the first header
    // name.
    QTest::newRow("semicolon, CR LF, byte order mark")
        << QByteArray(
               "\xEF\xBB\xBFocupantes;abertura-janela;modo;area-porta;duracao\r\n"
               "20;0;acumulo;1,9;60\r\n"
               "30;50;Dispersão;2,5;45\r\n"
               "30;abc;;;\r\n"
               ";;;;\r\n")
        << ";" << true << false;
    // Points are accepted in a semicolon sheet too, but the output follows the separator and is
    // expected with decimal commas.
    QTest::newRow("semicolon, lone CR, points")
        << QByteArray(
               "ocupantes;abertura-janela;modo;area-porta;duracao\r"
               "20;0;acumulo;1.9;60\r"
               "30;50;Dispersão;2.5;45\r"
               "30;abc;;;\r"
               ";;;;\r")
        << ";" << false << false;
    QTest::newRow("tab") << QByteArray(
                                "ocupantes\tabertura-janela\tmodo\tarea-porta\tduracao\n"
                                "20\t0\tacumulo\t1,9\t60\n"
                                "30\t50\tDispersão\t2,5\t45\n"
                                "30\tabc\t\t\t\n"
                                "\t\t\t\t\n")
                         << "\t" << false << false;
    // Windows-1252 for the accents in the header and in a cell.
    QTest::newRow("Windows-1252, semicolon")
        << QByteArray(
               "Ocupantes;Abertura-Janela;Modo;\xC1rea-Porta;Dura\xE7\xE3o\r\n"
               "20;0;acumulo;1,9;60\r\n"
               "30;50;Dispers\xE3o;2,5;45\r\n"
               "30;abc;;;\r\n"
               ";;;;\r\n")
        << ";" << true << true;
    // The tab before Modo is space to be trimmed, not a separator: the line has four semicolons
    // against one tab.
    QTest::newRow("capitalised and spaced headers")
        << QByteArray(
               " OCUPANTES ;Abertura-Janela  ;\tModo;Área-Porta;DURAÇÃO\n"
               "20;0;acumulo;1,9;60\n"
               "30;50;Dispersão;2,5;45\n"
               "30;abc;;;\n"
               ";;;;\n")
        << ";" << false << false;
  }

  void sheets_give_the_plain_figures() {
    QFETCH(QByteArray, sheet);
    QFETCH(QString, separator);
    QFETCH(bool, marked);
    QFETCH(bool, noted);
    const Run plain = run_args({"lote", "-"}, plain_sheet);
    // The abc in the third scenario makes the whole batch end with `exit_refused`, although the
    // other scenarios give their figures. The same status is therefore right for each dialect.
    QCOMPARE(plain.status, exit_refused);
    const Run run = run_args({"lote", "-"}, sheet.toStdString());
    QCOMPARE(run.status, exit_refused);
    QCOMPARE(run.err, noted ? std::string(note) : std::string());
    // The mark does not just mirror the input: the Windows-1252 sheet has none, yet its output,
    // now UTF-8, is expected to start with one.
    QCOMPARE(run.out.starts_with(bom), marked);
    const Read read = read_output(run.out);
    QCOMPARE(QString(QChar(read.format.separator)), separator);
    QCOMPARE(read.format.encoding, TextEncoding::utf8);
    const Read expected = read_output(plain.out);
    QCOMPARE(read.rows.size(), expected.rows.size());
    for (std::size_t i = 0; i < read.rows.size(); ++i) {
      QCOMPARE(read.rows[i], expected.rows[i]);
    }
    // The number columns in the output's own dialect: decimal commas with a semicolon or tab.
    const bool commas = separator != u",";
    // Searches the raw output because `read_output` has already turned decimal commas into points.
    // Exactly one of the two spellings may appear.
    QCOMPARE(run.out.find("1099,0137964251185") != std::string::npos, commas);
    QCOMPARE(run.out.find("1099.0137964251185") != std::string::npos, !commas);
  }

  // The output's dialect forced either way is the other dialect's own output, byte for byte;
  // a spreadsheet's, forced, starts with the byte order mark that has a spreadsheet read it.
  void forced_output_dialect() {
    const std::string semicolons = "ocupantes;area-porta;modo\n20;1,9;Dispersão\n30;2,5;x\n";
    const std::string commas = "ocupantes,area-porta,modo\n20,1.9,Dispersão\n30,2.5,x\n";
    const Run as_commas = run_args({"lote", "--saida-csv", "virgula", "-"}, semicolons);
    QCOMPARE(as_commas.out, run_args({"lote", "-"}, commas).out);
    const Run as_semicolons = run_args({"lote", "--saida-csv=ponto-e-virgula", "-"}, commas);
    QCOMPARE(as_semicolons.out, "\xEF\xBB\xBF" + run_args({"lote", "-"}, semicolons).out);
    // A field holding the output's separator is quoted.
    QVERIFY(as_semicolons.out.find("\"Erro: O modo deve ser acumulo ou dispersao.\"") ==
            std::string::npos);
    const Run quoted = run_args({"lote", "--saida-csv", "ponto-e-virgula", "-"}, "modo\n\"a;b\"\n");
    QVERIFY2(quoted.out.find(";\"a;b\";") != std::string::npos, quoted.out.c_str());

    const Run bad = run_args({"lote", "--saida-csv", "tab", "-"}, commas);
    QCOMPARE(bad.status, exit_usage);
    QCOMPARE(bad.err, std::string("Erro: Saída CSV inválida: \"tab\" (use virgula ou "
                                  "ponto-e-virgula).\nUse --help para ver as opções.\n"));
  }

  void header_names_data() {
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QString>("message");  // empty: the header is taken
    QTest::newRow("case, accents, spaces") << QByteArray("  Volume ,DURAÇÃO,Área-Janela\n") << "";
    QTest::newRow("subscript two") << QByteArray("CO₂-Externo,co₂-inicial\n") << "";
    QTest::newRow("one letter short")
        << QByteArray("ocupante\n")
        << "Erro: Coluna desconhecida no cabeçalho: \"ocupante\"; a mais próxima é \"ocupantes\".";
    QTest::newRow("two edits, shown as typed")
        << QByteArray(" Abertura Janelas;ach\n")
        << "Erro: Coluna desconhecida no cabeçalho: \" Abertura Janelas\"; a mais próxima é "
           "\"abertura-janela\".";
    QTest::newRow("a space for the hyphen") << QByteArray("co2 externo\n") << "";
    QTest::newRow("labels with units, a no-break space")
        << QByteArray("Volume (m³);Número de ocupantes:;Abertura janela\xC2\xA0\n") << "";
    QTest::newRow("near a name, its words broken")
        << QByteArray("co2 externos\n")
        << "Erro: Coluna desconhecida no cabeçalho: \"co2 externos\"; a mais próxima é "
           "\"co2-externo\".";
    QTest::newRow("another unit")
        << QByteArray("ach;Volume (L)\n")
        << "Erro: A coluna \"Volume (L)\" está em L; o lote lê o volume em m³.";
    QTest::newRow("another unit on a label")
        << QByteArray("Taxa de CO₂ (mL/min):\n")
        << "Erro: A coluna \"Taxa de CO₂ (mL/min):\" está em mL/min; o lote lê a taxa de CO₂ em "
           "L/h/pessoa.";
    QTest::newRow("a unit on a column without one")
        << QByteArray("ocupantes (pessoas)\n")
        << "Erro: A coluna \"ocupantes (pessoas)\" está em pessoas; o lote lê o número de "
           "ocupantes sem unidade.";
    QTest::newRow("an opening in parts of one")
        << QByteArray("abertura-porta (fração)\n")
        << "Erro: A coluna \"abertura-porta (fração)\" está em fração; o lote lê a abertura da "
           "porta em %.";
    QTest::newRow("a unit on a name of no column")
        << QByteArray("Temperatura (°C)\n")
        << "Erro: Coluna desconhecida no cabeçalho: \"Temperatura (°C)\".";
    QTest::newRow("repeated by its label")
        << QByteArray("duracao,Duração (min)\n")
        << "Erro: Coluna repetida no cabeçalho: \"Duração (min)\".";
    QTest::newRow("repeated by its words")
        << QByteArray("area_porta;Área da porta:;AREA-PORTA\n")
        << "Erro: Coluna repetida no cabeçalho: \"Área da porta:\".";
    QTest::newRow("one edit of a short name")
        << QByteArray("acg\n")
        << "Erro: Coluna desconhecida no cabeçalho: \"acg\"; a mais próxima é \"ach\".";
    // Two edits are too many for a name of four letters, three for any.
    QTest::newRow("two edits of a short name")
        << QByteArray("md\n") << "Erro: Coluna desconhecida no cabeçalho: \"md\".";
    QTest::newRow("three edits") << QByteArray("volumexyz\n")
                                 << "Erro: Coluna desconhecida no cabeçalho: \"volumexyz\".";
    QTest::newRow("repeated after folding")
        << QByteArray("Volume;volume \n") << "Erro: Coluna repetida no cabeçalho: \"volume \".";
  }

  void header_names() {
    QFETCH(QByteArray, header);
    QFETCH(QString, message);
    const Run run = run_args({"lote", "-"}, header.toStdString());
    if (message.isEmpty()) {
      QCOMPARE(run.err, std::string());
      // A valid header with no rows under it is a successful batch.
      QCOMPARE(run.status, exit_ok);
    } else {
      QCOMPARE(run.status, exit_usage);
      // A bad header is refused before anything is written, so a caller does not get a partial
      // output.
      QCOMPARE(run.out, std::string());
      QCOMPARE(QString::fromStdString(run.err), message + u'\n');
    }
  }

  // In a file that writes decimal commas, a point groups thousands: the sheet gives the
  // figures of the plain file that writes its numbers with decimal points and no grouping. A file
  // that writes no decimal comma in its first 64 KiB reads its points as decimal points.
  void thousands_points_data() {
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<QByteArray>("plain");
    const auto row = [](const char* name, const std::string& sheet, const std::string& plain) {
      QTest::newRow(name) << QByteArray::fromStdString(sheet) << QByteArray::fromStdString(plain);
    };
    // Read as 1.5 m³, it gave 81,355 ppm.
    row("a volume in thousands", "ach;volume;ocupantes\n0,3;1.500;20\n",
        "ach,volume,ocupantes\n0.3,1500,20\n");
    row("thousands and a decimal comma", "volume;ach\n1.000,5;0,3\n", "volume,ach\n1000.5,0.3\n");
    row("groups of groups, a whole field", "volume;ocupantes;ach\n1.234.567;2.000;0,5\n",
        "volume,ocupantes,ach\n1234567,2000,0.5\n");
    row("decided by a later row", "volume;ach\n1.500;1\n2.000;0,3\n",
        "volume,ach\n1500,1\n2000,0.3\n");
    row("commas between fields, decided inside quotes", "volume,ach\n1.500,\"0,3\"\n",
        "volume,ach\n1500,0.3\n");
    row("a tab between fields", "volume\tach\n2.500\t0,3\n", "volume,ach\n2500,0.3\n");
    row("cells in spaces", "volume;ach\n 1.500 ; 0,3\n", "volume,ach\n1500,0.3\n");
    // Not decided: points are decimal points.
    row("no decimal comma", "volume;ach\n1.500;0.3\n", "volume,ach\n1.5,0.3\n");
    row("a comma but no digits about it", "volume;ach\n1.5;\",5\"\n", "volume,ach\n1.5,.5\n");
    row("a comma in the header only", "volume;\"ach\"\n1.5;0.3\n", "volume,ach\n1.5,0.3\n");
    row("commas between fields, unquoted", "volume,ach\n1.500,3\n", "volume,ach\n1.5,3\n");
    std::string late = "volume;ach\n";
    std::string late_plain = "volume,ach\n";
    while (late.size() < encoding_window) {
      late += "1.5;2\n";
      late_plain += "1.5,2\n";
    }
    row("a decimal comma after the first 64 KiB", late + "1.5;0,3\n", late_plain + "1.5,0.3\n");
  }

  void thousands_points() {
    QFETCH(QByteArray, sheet);
    QFETCH(QByteArray, plain);
    const Run run = run_args({"lote", "-"}, sheet.toStdString());
    const Run expected = run_args({"lote", "-"}, plain.toStdString());
    QCOMPARE(run.err, std::string());
    QCOMPARE(run.status, exit_ok);
    // The figures; the cells are echoed as written, which the next tests check.
    const auto figures = [](const std::string& out) {
      std::vector<std::vector<std::string>> rows = read_output(out).rows;
      for (auto& row : rows) row.erase(row.begin(), row.begin() + input_column_count);
      return rows;
    };
    QCOMPARE(figures(run.out), figures(expected.out));
  }

  // A point that groups no thousands in a file of decimal commas leaves its number in doubt:
  // the row is refused naming its line and column, and the other rows run.
  void ambiguous_points_data() {
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<QString>("error");  // the third line's row
    const auto row = [](const char* name, const char* sheet, const char* error) {
      QTest::newRow(name) << QByteArray(sheet) << QString::fromUtf8(error);
    };
    const auto doubt = [&row](const char* name, const char* sheet, const char* column,
                              const char* cell) {
      row(name, sheet,
          (std::string("Erro: A linha 3 tem um número ambíguo em ") + column + ": \"" + cell +
           "\" (o arquivo usa vírgula decimal).")
              .c_str());
    };
    doubt("a decimal point", "ach;volume;ocupantes\n0,3;2;20\n0,3;1.5;20\n", "volume", "1.5");
    doubt("a point before a fraction", "volume;ach\n1,5;1\n2;0.3\n", "ach", "0.3");
    doubt("a point in a comma's number", "volume;ach\n1,5;1\n1.50,5;0,3\n", "volume", "1.50,5");
    doubt("four digits after the point", "volume;ach\n1,5;1\n12.3456;1\n", "volume", "12.3456");
    doubt("a leading zero", "volume;ach\n1,5;1\n01.500;1\n", "volume", "01.500");
    doubt("four digits before", "volume;ach\n1,5;1\n1234.567;1\n", "volume", "1234.567");
    doubt("a sign", "co2-externo;ach\n1,5;1\n-1.500;1\n", "co2-externo", "-1.500");
    doubt("a comma with no fraction", "volume;ach\n1,5;1\n1.500,;1\n", "volume", "1.500,");
    doubt("commas between fields", "volume,duracao\n\"1,5\",1\n\"1.5\",2\n", "volume", "1.5");
    doubt("a text with a point", "volume;ocupantes\n1,5;1\n2;x.y\n", "ocupantes", "x.y");
    row("grouped thousands run", "volume;ach\n1,5;1\n1.500;1\n", "");
  }

  void ambiguous_points() {
    QFETCH(QByteArray, sheet);
    QFETCH(QString, error);
    const Run run = run_args({"lote", "-"}, sheet.toStdString());
    QCOMPARE(run.err, std::string());
    QCOMPARE(run.status, error.isEmpty() ? exit_ok : exit_refused);
    const Read read = read_output(run.out);
    QCOMPARE(read.rows.size(), std::size_t{3});
    QCOMPARE(read.rows[1].back(), std::string());
    QCOMPARE(QString::fromStdString(read.rows[2].back()), error);
  }

  // A field's cell comes back as it was written unless it was read as a number, which is
  // written in the output's dialect.
  void cells_echoed_as_written_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<QStringList>("cells");  // the volume's and the ach's, as written out
    const QStringList batch = {"lote", "-"};
    const QStringList to_semicolons = {"lote", "--saida-csv", "ponto-e-virgula", "-"};
    const QStringList to_commas = {"lote", "--saida-csv", "virgula", "-"};
    QTest::newRow("quoted commas") << batch << QByteArray("volume,ach\n\"a,b\",\"acumulo,\"\n")
                                   << QStringList{"a,b", "acumulo,"};
    QTest::newRow("a point, semicolons")
        << batch << QByteArray("volume;ach\nx.y;1\n") << QStringList{"x.y", "1"};
    QTest::newRow("numbers, semicolons")
        << batch << QByteArray("volume;ach\n2,5;0,3\n") << QStringList{"2,5", "0,3"};
    QTest::newRow("a whole field's decimal")
        << batch << QByteArray("ocupantes;volume;ach\n1,5;2,5;1\n") << QStringList{"2,5", "1"};
    QTest::newRow("to semicolons")
        << to_semicolons << QByteArray("volume,ach\nx.y,0.3\n") << QStringList{"x.y", "0,3"};
    QTest::newRow("to commas") << to_commas << QByteArray("volume;ach\na,b;0,3\n")
                               << QStringList{"a,b", "0.3"};
    QTest::newRow("thousands to commas")
        << to_commas << QByteArray("volume;ach\n1.000,5;0,3\n") << QStringList{"1000.5", "0.3"};
    QTest::newRow("thousands, semicolons")
        << batch << QByteArray("volume;ach\n1.000,5;0,3\n") << QStringList{"1000,5", "0,3"};
  }

  void cells_echoed_as_written() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, sheet);
    QFETCH(QStringList, cells);
    const Run run = run_args(args, sheet.toStdString());
    std::istringstream in(run.out);
    CsvReader reader(in, CsvReader::detect);
    CsvRecord header;
    CsvRecord row;
    QVERIFY(reader.next(header) && reader.next(row));
    QCOMPARE(QString::fromStdString(row.fields[index_of(Field::volume)]), cells[0]);
    QCOMPARE(QString::fromStdString(row.fields[index_of(Field::ach)]), cells[1]);
  }

  // The encoding is decided from the first 64 KiB: a byte that is not UTF-8 inside them makes
  // the whole file Windows-1252, and a sequence the window cuts in two is still UTF-8. After
  // them, when they were ASCII alone, the first byte that is not UTF-8 turns the rest of the
  // reading to Windows-1252, noted after the rows; when they held UTF-8, the row with the byte
  // is refused and the others run. The output is UTF-8 in every case.
  void encoding_after_the_window_data() {
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<int>("line");  // the last row's, and as many rows the output has
    QTest::addColumn<bool>("noted");
    QTest::addColumn<QString>("mode");   // the last row's, as written out
    QTest::addColumn<QString>("error");  // the last row's
    // Rows of filler after `first` up to `size` bytes, then `last`'s records.
    const auto row = [](const char* name, std::string_view first, std::size_t size,
                        std::string_view last, bool noted, const char* mode, bool refused) {
      std::string text = "modo,ocupantes\n";
      text += first;
      while (text.size() < size) text += "acumulo,1\n";
      int line = 1 + int(std::count(text.begin(), text.end(), '\n'));
      // The records of `last` before its last one.
      bool quoted = false;
      for (std::size_t i = 0; i + 1 < last.size(); ++i) {
        if (last[i] == '"') quoted = !quoted;
        if (last[i] == '\n' && !quoted) ++line;
      }
      text += last;
      const QString error =
          refused ? QString("Erro: A linha %1 tem texto que não é UTF-8.").arg(line) : QString();
      QTest::newRow(name) << QByteArray::fromStdString(text) << line << noted
                          << QString::fromUtf8(mode) << error;
    };
    const std::size_t late = encoding_window + 10;
    const std::string_view utf8 = "Dispersão,1\n";
    row("Windows-1252 after ASCII", "", late, "Dispers\xE3o,2\n", true, "dispersao", false);
    row("Windows-1252 after ASCII, then more", "", late, "Ac\xFAmulo,1\nDispers\xE3o,2\n", true,
        "dispersao", false);
    row("Windows-1252 inside the window", "", 100, "Dispers\xE3o,2\n", true, "dispersao", false);
    row("not UTF-8 after UTF-8", utf8, late, "Dispers\xE3o,2\n", false, "", true);
    row("not UTF-8 after UTF-8, quoted over two lines", utf8, late, "\"Disp\n\xE3\",2\n", false, "",
        true);
    row("a sequence cut off by the end", utf8, late, "acumulo,\xC3", false, "", true);
    row("UTF-8 after UTF-8", utf8, late, "Dispersão,2\n", false, "dispersao", false);
    row("UTF-8 after ASCII", "", late, "Dispersão,2\n", false, "dispersao", false);
    row("UTF-8 over the window's end", "", encoding_window - 4, "Dispersão,2\n", false, "dispersao",
        false);
  }

  void encoding_after_the_window() {
    QFETCH(QByteArray, sheet);
    QFETCH(int, line);
    QFETCH(bool, noted);
    QFETCH(QString, mode);
    QFETCH(QString, error);
    const Run run = run_args({"lote", "-"}, sheet.toStdString());
    QCOMPARE(run.err, noted ? std::string(note) : std::string());
    QCOMPARE(run.status, error.isEmpty() ? exit_ok : exit_refused);
    for (std::size_t i = 0; i < run.out.size();) {
      const auto byte = static_cast<unsigned char>(run.out[i]);
      const std::size_t length = byte < 0x80 ? 1 : utf8_sequence_at(run.out, i).length;
      QVERIFY2(length > 0, "the output is not UTF-8");
      i += length;
    }
    // Every row runs or is refused in its place: the filler's rows all ran.
    const Read read = read_output(run.out);
    QCOMPARE(read.rows.size(), std::size_t(line));
    for (std::size_t i = 1; i + 1 < read.rows.size(); ++i) QCOMPARE(read.rows[i].back(), "");
    const auto& last = read.rows.back();
    QCOMPARE(QString::fromStdString(last[mode_column]), mode);
    QCOMPARE(QString::fromStdString(last.back()), error);
  }

  // "ã" in UTF-8 across the window's end is still UTF-8: the window counts a sequence it cuts
  // off as one.
  void utf8_cut_by_the_window() {
    std::string cut = "modo,ocupantes\n";
    while (cut.size() < encoding_window - 8) cut += "acumulo,1\n";
    cut.resize(encoding_window - 8, 'x');
    cut.back() = '\n';
    cut += "Dispers\xC3\xA3o,2\n";
    QCOMPARE(cut.substr(encoding_window - 1, 2), std::string("\xC3\xA3"));
    const Run split = run_args({"lote", "-"}, cut);
    QCOMPARE(split.err, std::string());
    QVERIFY(split.out.find(",dispersao,") != std::string::npos);
  }

  void limit_above_outdoor() {
    const std::string sheet = "co2-externo;ocupantes\n400;20\n450;30\n420,5;0\nabc;1\n";
    const Run run = run_args({"lote", "--limite-acima-externo", "700", "-"}, sheet);
    QCOMPARE(run.status, exit_refused);
    const Read read = read_output(run.out);
    const auto& header = read.rows[0];
    const auto column = [&](std::string_view name) {
      return std::size_t(std::find(header.begin(), header.end(), name) - header.begin());
    };
    const std::size_t limit = column(limit_column_name);
    QCOMPARE(limit + 1, column("minutos_ate_limite"));
    QCOMPARE(header.size(), input_column_count + 7);
    const std::vector<std::string> limits = {"1100", "1150", "1120.5", ""};
    for (std::size_t i = 0; i < limits.size(); ++i) {
      QCOMPARE(read.rows[i + 1][limit], limits[i]);
    }
    QCOMPARE(read.rows[4].back(), std::string("Erro: Insira valores válidos em todos os campos."));
    // The same minutes as the fixed limit of the same level, and the same other columns.
    const Run fixed =
        run_args({"lote", "--limite", "1150", "-"}, "co2-externo;ocupantes\n450;30\n");
    std::vector<std::string> row = read.rows[2];
    row.erase(row.begin() + std::ptrdiff_t(limit));
    QCOMPARE(row, read_output(fixed.out).rows[1]);

    // One scenario: the key in the JSON, before minutos_ate_limite.
    const Run single = run_args({"--json", "--co2-externo", "450", "--limite-acima-externo=700"});
    QCOMPARE(single.status, exit_ok);
    QVERIFY2(single.out.find("\"limite_ppm\":1150,\"minutos_ate_limite\":") != std::string::npos,
             single.out.c_str());
    const Run refused = run_args({"--json", "--volume", "x", "--limite-acima-externo", "700"});
    QVERIFY(refused.out.find("\"limite_ppm\":null,") != std::string::npos);
    const Run without = run_args({"--json"});
    QVERIFY(without.out.find("limite_ppm") == std::string::npos);

    const std::string both =
        "Erro: As opções --limite e --limite-acima-externo não cabem juntas.\n"
        "Use --help para ver as opções.\n";
    for (const QStringList& args :
         {QStringList{"--limite", "1000", "--limite-acima-externo", "700"},
          QStringList{"lote", "--limite-acima-externo", "700", "--limite=900", "-"}}) {
      const Run bad = run_args(args, sheet);
      QCOMPARE(bad.status, exit_usage);
      QCOMPARE(bad.out, std::string());
      QCOMPARE(bad.err, both);
    }
    const Run bad_value = run_args({"--limite-acima-externo", "nan"});
    QCOMPARE(bad_value.err,
             std::string("Erro: Limite inválido: \"nan\" (ppm, maior que zero).\nUse --help "
                         "para ver as opções.\n"));
  }
};

// Needs no display, as the batch runs without a GUI. The moc include after it supplies the code
// for the Q_OBJECT class defined above.
QTEST_GUILESS_MAIN(TestCliDialects)
#include "test_cli_dialects.moc"
