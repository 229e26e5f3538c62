// orvasta-cli against the model: the results text and the series for the same texts, the
// derived figures against hand-computed values, the batch's rows, and the usage errors.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <locale>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "cli/batch.h"
#include "cli/command_line.h"
#include "cli/command_table.h"
#include "cli/options.h"
#include "cli/scenario_row.h"
#include "import/csv.h"
#include "model/scenario.h"
#include "tests/cli/manual_page.h"
#include "tests/support/cli_run.h"
#include "tests/support/form_texts.h"

#ifdef Q_OS_UNIX
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

using namespace orvasta;
using namespace orvasta::cli;
using namespace orvasta::import;
using orvasta::testing::Run;
using orvasta::testing::run_args;

namespace {

// The options, written out here rather than taken from the program's table.
const std::pair<const char*, Field> option_fields[] = {
    {"--volume", Field::volume},
    {"--ach", Field::ach},
    {"--area-porta", Field::door_area},
    {"--abertura-porta", Field::door_open},
    {"--area-janela", Field::window_area},
    {"--abertura-janela", Field::window_open},
    {"--co2-externo", Field::co2_external},
    {"--co2-inicial", Field::co2_initial},
    {"--ocupantes", Field::occupants},
    {"--taxa-co2", Field::co2_rate},
    {"--duracao", Field::duration},
};

// The form's texts as the tests expect them, in form order.
FieldTexts form_defaults() {
  FieldTexts texts;
  for (const Field field : all_fields) texts[field] = testing::default_text(field);
  return texts;
}

// Starts as a run without options: the form's texts, acumulo, no air conditioning. model_call()
// then overwrites only what the arguments name.
struct ModelCall {
  FieldTexts texts = form_defaults();
  SimulationMode mode = SimulationMode::acumulo;
  bool ac_on = false;
};

// What the model itself makes of the options: the parsed texts, or the refusal.
ModelCall model_call(const QStringList& args) {
  ModelCall call;
  // Takes well-formed arguments only: each option except --ar-condicionado must be followed by its
  // value as a separate argument, because the value is read without a check. The form
  // --option=value is not split here, so tests of that form compare against fixed messages
  // instead.
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args[i] == u"--ar-condicionado") {
      call.ac_on = true;
    } else if (args[i] == u"--modo") {
      // The increment moves onto the mode's word, and the loop's own step then leaves it. A word
      // other than dispersao counts as acumulo, so a wrong mode cannot be expressed through this
      // function.
      call.mode = args[++i] == u"dispersao" ? SimulationMode::dispersao : SimulationMode::acumulo;
    } else {
      for (const auto& [option, field] : option_fields) {
        if (args[i] == QLatin1String(option)) call.texts[field] = args[i + 1].toStdString();
      }
      // Steps over the value whatever the option was, so that a value such as -0.1 is never looked
      // at as an option.
      ++i;
    }
  }
  return call;
}

// Reads the series back as one double for each minute, the index being the minute. Anything
// unexpected ends the test program through qFatal(), because QCOMPARE returns from its function
// without a value and so cannot be used in a helper that has a result.
std::vector<double> read_series(const std::string& csv) {
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);
  if (line != "minuto,co2_ppm") qFatal("series header: %s", line.c_str());
  std::vector<double> values;
  for (std::size_t minute = 0; std::getline(in, line); ++minute) {
    const std::size_t comma = line.find(',');
    // The minutes must count up from 0 by one. A missing or repeated line would otherwise shift
    // the later values and show up only as puzzling differences in the comparison.
    if (line.substr(0, comma) != std::to_string(minute))
      qFatal("minute %zu: %s", minute, line.c_str());
    double value = 0;
    const char* first = line.data() + comma + 1;
    const char* last = line.data() + line.size();
    // The word nan is matched whole; anything else must be a number up to its last character, so a
    // stray CR, a space or a decimal comma after the digits fails here.
    if (std::string_view(first, last) == "nan") {
      value = std::nan("");
    } else if (std::from_chars(first, last, value).ptr != last) {
      qFatal("not a number: %s", line.c_str());
    }
    values.push_back(value);
  }
  return values;
}

// Stricter than ==, which takes 0.0 and -0.0 as equal, and than QCOMPARE, which allows doubles a
// small difference. Two NaNs count as equal whatever their bits, since the text nan does not tell
// which one was written.
bool same_bits(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) ||
         std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

#define COMPARE_EXACT(actual, expected) \
  QVERIFY2(same_bits(actual, expected), \
           qPrintable(QString("%1 != %2").arg(actual, 0, 'g', 17).arg(expected, 0, 'g', 17)))

// Reads the program's output with its own CsvReader and ends the test program at a record with a
// problem. The callers can therefore address cells by row and column, row 0 being the header. The
// record is reused between calls and its fields are copied out before the next one.
std::vector<std::vector<std::string>> read_csv(const std::string& text) {
  std::istringstream in(text);
  CsvReader reader(in);
  std::vector<std::vector<std::string>> rows;
  CsvRecord record;
  while (reader.next(record)) {
    if (record.problem != CsvRecord::Problem::none) qFatal("output is not clean CSV");
    rows.push_back(record.fields);
  }
  return rows;
}

// A batch output row's cell of a field: the input columns come first, in the field table's order.
constexpr std::size_t cell_of(Field field) { return index_of(field); }

// Six columns follow the input columns: the first figure, co2_final_ppm, stands at
// input_column_count and erro is the last, at offset 5. A figure added between them moves this
// offset and the row width that bad_rows_keep_every_row() checks.
constexpr std::size_t erro_column = input_column_count + 5;

// The program run as a user runs it, with what the user's shell or system would do to it.
struct Child {
  QStringList args;
  QString input_file;         // the standard input; none: empty
  QString output_file;        // the standard output; none: read back
  QString working_directory;  // none: the test's own
  bool append = false;        // >> rather than >
  // This and the two limits below are applied on Unix only; a test that sets one calls
  // NEEDS_POSIX_LIMITS() first, so that it is skipped elsewhere rather than run without the
  // condition it is about.
  bool close_output = false;
  std::uint64_t file_size_limit = 0;  // RLIMIT_FSIZE in bytes, SIGXFSZ ignored; 0: none
  std::uint64_t memory_limit = 0;     // RLIMIT_AS in bytes; 0: none
};

// A status of -1 with a remark in err means that the program crashed or ran past the wait, so that
// a comparison with an expected status fails and the remark tells why.
struct Ran {
  int status = -1;
  QByteArray out;
  QString err;
};

Ran run_child(const Child& child) {
  QProcess process;
  if (!child.input_file.isEmpty()) process.setStandardInputFile(child.input_file);
  if (!child.output_file.isEmpty()) {
    process.setStandardOutputFile(child.output_file,
                                  child.append ? QIODevice::Append : QIODevice::Truncate);
  }
#ifdef Q_OS_UNIX
  process.setChildProcessModifier([&child] {
    if (child.close_output) ::close(STDOUT_FILENO);
    if (child.file_size_limit > 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      const auto bytes = static_cast<rlim_t>(child.file_size_limit);
      const rlimit limit{bytes, bytes};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (child.memory_limit > 0) {
      const auto bytes = static_cast<rlim_t>(child.memory_limit);
      const rlimit limit{bytes, bytes};
      ::setrlimit(RLIMIT_AS, &limit);
    }
  });
#endif
  if (!child.working_directory.isEmpty()) process.setWorkingDirectory(child.working_directory);
  process.start(QStringLiteral(ORVASTA_CLI_PATH), child.args);
  if (child.input_file.isEmpty()) process.closeWriteChannel();
  Ran ran;
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
    // What the system said, so that a failed start tells itself apart from a crash.
    ran.err = QStringLiteral("(did not finish normally: %1, exit code %2, %3)")
                  .arg(process.exitStatus() == QProcess::CrashExit ? u"crashed" : u"not finished")
                  .arg(process.exitCode())
                  .arg(process.errorString());
    return ran;
  }
  ran.status = process.exitCode();
  ran.out = process.readAllStandardOutput();
  ran.err = QString::fromUtf8(process.readAllStandardError());
#ifdef Q_OS_WIN
  // Windows' C runtime writes the standard streams in text mode, each LF as CR LF.
  ran.out.replace("\r\n", "\n");
  ran.err.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
#endif
  return ran;
}

// Skips what needs POSIX process limits where they do not exist, saying so.
#ifdef Q_OS_UNIX
#define NEEDS_POSIX_LIMITS() (void)0
#else
#define NEEDS_POSIX_LIMITS() QSKIP("needs setrlimit and closing a child's output: POSIX only")
#endif

// Under the sanitizers a process reserves terabytes of address space at its start: no limit on
// it leaves room to run.
#if defined(__SANITIZE_ADDRESS__)
#define NEEDS_PLAIN_BUILD() \
  QSKIP("the sanitizers reserve more address space than any memory limit leaves")
#else
#define NEEDS_PLAIN_BUILD() (void)0
#endif

// A missing or unreadable file gives the same empty array as an empty one. A test that has to tell
// them apart must check for the file on its own.
QByteArray read_file(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// The file is closed when the function returns, so a program started afterwards finds every byte
// in place. A failure here is one of the test's surroundings and ends the whole run instead of
// failing a single case.
void write_file(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
    qFatal("cannot write %s", qPrintable(path));
}

// The names in `dir` other than `keep`: what a failed write left behind.
QStringList leftovers(const QString& dir, const QStringList& keep) {
  // QDir::System adds entries such as dangling links, which are left out by default. Temporary
  // names begin with the name of the file they replace, here names without a leading point, so
  // they are listed without asking for hidden entries.
  QStringList names = QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
  for (const QString& name : keep) names.removeAll(name);
  return names;
}

// `rows` of the form's defaults after the header.
QByteArray small_batch(int rows) {
  // Only the column ocupantes is given, so the other cells take their defaults. Its value runs
  // from 0 to 39 and starts again, which lets out_of_memory() work out the expected cell of each
  // row from its position and notice a missing or misplaced row.
  QByteArray text = "ocupantes\n";
  for (int i = 0; i < rows; ++i) text += QByteArray::number(i % 40) + '\n';
  return text;
}

}  // namespace

// Both are column types of derived_figures_data(): the test's values travel through Qt's meta-type
// system, and a figure that is absent stays an empty optional instead of some agreed number.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<std::int64_t>)

class TestCli : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this before the test of the same name and runs that test once for each row. The
  // rows hold arguments only, accepted and refused ones mixed: what should come out is asked of
  // the model in the test, so a new row needs no expected value.
  void same_as_the_model_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("defaults") << QStringList{};
    QTest::newRow("air-conditioning") << QStringList{"--ar-condicionado"};
    QTest::newRow("dispersion") << QStringList{"--modo", "dispersao"};
    QTest::newRow("door and window open")
        << QStringList{"--abertura-porta", "100", "--abertura-janela", "100"};
    QTest::newRow("no occupants") << QStringList{"--ocupantes", "0"};
    // Kept as a variable because two rows use it: one as it stands, with the default duration of
    // 60 minutes, the other with a single minute.
    const QStringList help_example = {
        "--ach",         "0.3", "--area-porta",      "2.0", "--abertura-porta", "50",
        "--area-janela", "6.0", "--abertura-janela", "50",  "--ocupantes",      "5",
        "--volume",      "50"};
    QTest::newRow("help example, 1 minute") << help_example + QStringList{"--duracao", "1"};
    QTest::newRow("help example, 60 minutes") << help_example;
    QTest::newRow("strong ventilation")
        << QStringList{"--ach", "3.0",           "--ocupantes", "1",         "--volume",
                       "50",    "--co2-inicial", "1000",        "--duracao", "10"};
    // Spaces around a number, an exponent, leading zeros, an underscore between digits and a plus
    // sign. The row does not say which of them are valid, only that the program and parse_inputs()
    // must agree on them.
    QTest::newRow("form's grammar") << QStringList{"--volume",   " 2.2e2 ", "--ocupantes",  "0030",
                                                   "--taxa-co2", "1_0",     "--area-porta", "+1.9"};
    QTest::newRow("door alone") << QStringList{"--area-porta", "10", "--abertura-porta", "50"};
    QTest::newRow("opening over 100 %") << QStringList{"--abertura-janela", "150"};
    // The value begins with a hyphen and must still be taken as the value of --ach, not as an
    // option that leaves --ach without one.
    QTest::newRow("negative value as the next argument") << QStringList{"--ach", "-0.1"};
    QTest::newRow("non-finite") << QStringList{"--co2-externo", "inf", "--duracao", "5"};
    QTest::newRow("nan") << QStringList{"--taxa-co2", "nan", "--duracao", "5"};
    QTest::newRow("decimal comma") << QStringList{"--area-porta", "1,9"};
    QTest::newRow("empty text") << QStringList{"--volume", ""};
    QTest::newRow("whole field with a point") << QStringList{"--ocupantes", "30.0"};
    QTest::newRow("duration 0") << QStringList{"--duracao", "0"};
    // One minute more than series_file() runs with success, so the two together hold the bound at
    // 1000000 from both sides.
    QTest::newRow("duration past the longest") << QStringList{"--duracao", "1000001"};
    QTest::newRow("zero volume") << QStringList{"--volume", "-0"};
  }

  // The results text is format_result_text's, the refusal is the form's message with status 1,
  // and the series reads back to run_model's bits.
  void same_as_the_model() {
    QFETCH(QStringList, args);
    const ModelCall call = model_call(args);
    auto parsed = parse_inputs(call.texts, call.mode, call.ac_on);
    // A scenario can be refused at two stages: parse_inputs() refuses the texts, check_runnable()
    // the numbers they gave. The second is asked only when the first has passed, as the variant
    // holds inputs only then.
    std::optional<ScenarioError> refusal;
    if (auto* error = std::get_if<ScenarioError>(&parsed)) {
      refusal = *error;
    } else {
      refusal = check_runnable(std::get<ScenarioInputs>(parsed));
    }

    // Each scenario is run twice, once for the results text and once for the series on the
    // standard output. A refusal has to stop both with the same status and with nothing printed,
    // so that a reader of the output never sees half a result.
    const Run text = run_args(args);
    const Run series = run_args(args + QStringList{"--serie", "-"});
    if (refusal) {
      QCOMPARE(text.status, exit_refused);
      QCOMPARE(text.out, std::string());
      QCOMPARE(text.err, std::string(refusal->message) + "\n");
      QCOMPARE(series.status, exit_refused);
      QCOMPARE(series.out, std::string());
      return;
    }
    const ScenarioInputs& inputs = std::get<ScenarioInputs>(parsed);
    const SimulationResult result = run_model(inputs);
    QCOMPARE(text.status, exit_ok);
    QCOMPARE(text.err, std::string());
    QCOMPARE(text.out, format_result_text(inputs, result) + "\n");

    QCOMPARE(series.status, exit_ok);
    // The series passes through decimal text and back before it is compared bit for bit, so the
    // program must print enough digits to tell each double from its neighbours; one digit cut off
    // would fail here.
    const std::vector<double> values = read_series(series.out);
    QCOMPARE(values.size(), result.co2.size());
    for (std::size_t i = 0; i < values.size(); ++i) COMPARE_EXACT(values[i], result.co2[i]);
  }

  // A one-million-minute series through a file: the file holds every minute and the results
  // text still goes to the standard output.
  void series_file() {
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("serie.csv")).toStdString();
    const Run run = run_args({"--duracao", "1000000", "--serie", QString::fromStdString(path)});
    QCOMPARE(run.status, exit_ok);
    QVERIFY(run.out.find("Concentração final") != std::string::npos);
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function instead of reading the file.
    const std::string csv((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    FieldTexts texts = form_defaults();
    texts[Field::duration] = "1000000";
    const SimulationResult result =
        run_model(std::get<ScenarioInputs>(parse_inputs(texts, SimulationMode::acumulo, false)));
    const std::vector<double> values = read_series(csv);
    // Minute 0 is written as well as minute 1000000, which makes 1000001 values.
    QCOMPARE(values.size(), std::size_t{1'000'001});
    for (std::size_t i = 0; i < values.size(); ++i) COMPARE_EXACT(values[i], result.co2[i]);

    // A refused scenario creates no file.
    const std::string refused = dir.filePath(QStringLiteral("recusado.csv")).toStdString();
    // Both commands fail but not alike: a scenario the model will not run gives exit_refused,
    // while a target in a folder that does not exist gives exit_usage, although the scenario
    // itself would run.
    QCOMPARE(run_args({"--volume", "0", "--serie", QString::fromStdString(refused)}).status,
             exit_refused);
    QVERIFY(!QFile::exists(QString::fromStdString(refused)));
    QCOMPARE(run_args({"--serie", dir.filePath(QStringLiteral("falta/serie.csv"))}).status,
             exit_usage);
  }

  // The expected values are written out instead of taken from the model. One step by hand for the
  // defaults, from 600 ppm: 954.545 / 60 = 15.909 comes in and 0.3 / 60 × (600 - 400) = 1 goes
  // out, so minute 1 is at 614.909. Without exchange minute 25 is at 997.7 and minute 26 at
  // 1013.6, hence 26 for a limit of 1000.
  void derived_figures_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<double>("limit");
    QTest::addColumn<double>("final");
    QTest::addColumn<double>("highest");
    QTest::addColumn<std::optional<double>>("steady");
    QTest::addColumn<std::optional<std::int64_t>>("minutes");
    QTest::addColumn<std::optional<double>>("air");
    using D = std::optional<double>;
    using M = std::optional<std::int64_t>;
    // 400 + 954.5454545454545 / 0.3; 220 × 0.3 × 1000 / 3600 / 30.
    QTest::newRow("defaults") << QStringList{} << 1000.0 << 1374.4945988680083 << 1374.4945988680083
                              << D(3581.818181818182) << M(29) << D(0.611111111111111);
    // Only the minutes to the limit may differ from the row above, since the limit does not act on
    // the simulation. Minute 6 is at about 688 ppm and minute 7 at about 703, so the first minute
    // at 700 or more is 7.
    QTest::newRow("defaults, limit 700")
        << QStringList{} << 700.0 << 1374.4945988680083 << 1374.4945988680083
        << D(3581.818181818182) << M(7) << D(0.611111111111111);
    // Falls from 600 toward 400: the highest is minute 0 and 1000 is never reached.
    QTest::newRow("no occupants never reaches the limit")
        << QStringList{"--ocupantes", "0"} << 1000.0 << 548.0521915393407 << 600.0 << D(400.0)
        << M() << D();
    // No exchange: a straight rise of 954.54.../60 ppm a minute, no level to tend to, no air.
    QTest::newRow("ach_adjusted 0") << QStringList{"--ach", "0"} << 1000.0 << 1554.5454545454566
                                    << 1554.5454545454566 << D() << M(26) << D(0.0);
    // At the limit from minute 0; 400 + 140 / 3; 50 × 3 × 1000 / 3600.
    QTest::newRow("strong ventilation")
        << QStringList{"--ach", "3.0",           "--ocupantes", "1",         "--volume",
                       "50",    "--co2-inicial", "1000",        "--duracao", "10"}
        << 1000.0 << 777.9677730452364 << 1000.0 << D(446.6666666666667) << M(0)
        << D(41.666666666666664);
    // Past 120 changes an hour the step overshoots: no steady level, and the swing reaches
    // the limit at minute 4.
    QTest::newRow("ach 150 diverges")
        << QStringList{"--ach", "150", "--duracao", "5"} << 1000.0 << -1064.0624999999998
        << 1386.6477272727273 << D() << M(4) << D(305.55555555555554);
    // A minute now takes out 120 / 60 × (600 - 400) = 400 ppm: 600 + 15.909 - 400 = 215.909. Each
    // step turns the distance from the balance round without making it smaller, so the series
    // swings for ever and there is no steady level, just as above 120.
    QTest::newRow("ach 120 is the edge")
        << QStringList{"--ach", "120", "--duracao", "1"} << 1000.0 << 215.90909090909093 << 600.0
        << D() << M() << D(244.44444444444443);
    // The steady level and the air for each person do not depend on the starting concentration, so
    // they stay finite while the final and highest values are NaN. No comparison with NaN holds,
    // so the limit is never reached.
    QTest::newRow("nan in the series")
        << QStringList{"--co2-inicial", "nan", "--duracao", "2"} << 1000.0 << qQNaN() << qQNaN()
        << D(3581.818181818182) << M() << D(0.611111111111111);
  }

  void derived_figures() {
    QFETCH(QStringList, args);
    QFETCH(double, limit);
    QFETCH(double, final);
    QFETCH(double, highest);
    QFETCH(std::optional<double>, steady);
    QFETCH(std::optional<std::int64_t>, minutes);
    QFETCH(std::optional<double>, air);
    ScenarioTexts texts = default_scenario_texts();
    // Only the field texts are carried over; the mode and the air conditioning stay at their
    // defaults, so a data row for this test can use field options only.
    const ModelCall call = model_call(args);
    texts.fields = call.texts;
    const Evaluation evaluation = evaluate(texts, limit);
    QCOMPARE(evaluation.error, std::string_view());
    const Figures& f = evaluation.figures;
    COMPARE_EXACT(f.co2_final, final);
    COMPARE_EXACT(f.co2_max, highest);
    // Whether the figure is present is compared first. QCOMPARE leaves the test on a difference,
    // so the optional read in the next line is known to hold a value.
    QCOMPARE(f.co2_steady.has_value(), steady.has_value());
    if (steady) COMPARE_EXACT(*f.co2_steady, *steady);
    QCOMPARE(f.minutes_to_limit, minutes);
    QCOMPARE(f.outdoor_air_per_person.has_value(), air.has_value());
    if (air) COMPARE_EXACT(*f.outdoor_air_per_person, *air);
  }

  // One object whose keys are the batch's columns in order; figures that are missing or not
  // finite are null, and so is erro after a run.
  void json_summary() {
    // With no occupants the level falls from 600 toward 400 ppm, so a limit of 500 is already
    // passed at minute 0 and minutos_ate_limite is 0, not null. The air for each person is null
    // because there is nobody to divide it by.
    const Run ok = run_args({"--json", "--ocupantes", "0", "--limite", "500"});
    QCOMPARE(ok.status, exit_ok);
    QCOMPARE(ok.out.back(), '\n');
    QJsonParseError error;
    const QJsonObject object =
        QJsonDocument::fromJson(QByteArray::fromStdString(ok.out), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    std::string header;
    append_header_csv(header);
    // QJsonObject drops repeated keys, so an equal count shows that no column is missing or
    // written twice.
    QCOMPARE(object.keys().size(), QString::fromStdString(header).trimmed().split(u',').size());
    QCOMPARE(object[u"ocupantes"].toString(), QStringLiteral("0"));
    QCOMPARE(object[u"modo"].toString(), QStringLiteral("acumulo"));
    QCOMPARE(object[u"ar-condicionado"].toString(), QStringLiteral("nao"));
    COMPARE_EXACT(object[u"co2_final_ppm"].toDouble(), 548.0521915393407);
    QCOMPARE(object[u"minutos_ate_limite"].toInt(), 0);
    QVERIFY(object[u"ar_externo_l_s_pessoa"].isNull());
    QVERIFY(object[u"erro"].isNull());
    // The keys in the batch's column order, as written.
    std::size_t at = 0;
    // QJsonObject also sorts its keys, so their order can be checked in the raw text only: each
    // name is searched from where the one before was found, and a key out of its place is not
    // found any more.
    for (const QString& name : QString::fromStdString(header).trimmed().split(u',')) {
      const std::size_t found = ok.out.find('"' + name.toStdString() + "\":", at);
      QVERIFY2(found != std::string::npos, qPrintable(name));
      at = found;
    }

    const Run infinite = run_args({"--json", "--co2-externo", "inf", "--duracao", "3"});
    const QJsonObject inf_object =
        QJsonDocument::fromJson(QByteArray::fromStdString(infinite.out)).object();
    // JSON has no way to write an infinite number, so such figures have to be null for the object
    // to stay readable.
    QVERIFY(inf_object[u"co2_final_ppm"].isNull());
    QVERIFY(inf_object[u"co2_estacionario_ppm"].isNull());

    // A refusal: status 1, the message in erro, every figure null, the texts as given, even
    // bytes that are not UTF-8.
    const Run refused = run_args({"--json", "--volume", "2\xff\"0"});
    QCOMPARE(refused.status, exit_refused);
    const QJsonObject bad =
        QJsonDocument::fromJson(QByteArray::fromStdString(refused.out), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(bad[u"erro"].toString(), QString::fromUtf8(testing::parse_error_text));
    // The byte that is not UTF-8 comes back as U+FFFD, and the quote inside the value comes back
    // as a quote, which shows that it was escaped on the way out.
    QCOMPARE(bad[u"volume"].toString(), QStringLiteral("2\uFFFD\"0"));
    QVERIFY(bad[u"co2_final_ppm"].isNull());
  }

  // Case, accents and spaces around the word do not matter, and an empty cell takes the default.
  // An accepted word is written back in one plain form without accents, whatever was typed.
  void mode_and_flag_words_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("shown");  // the word written back; empty: the row is refused
    QTest::newRow("acumulo") << "modo"
                             << "acumulo"
                             << "acumulo";
    QTest::newRow("Acúmulo") << "modo"
                             << "Acúmulo"
                             << "acumulo";
    QTest::newRow("ACÚMULO") << "modo"
                             << "ACÚMULO"
                             << "acumulo";
    QTest::newRow("Dispersão") << "modo"
                               << "Dispersão"
                               << "dispersao";
    QTest::newRow("DISPERSÃO spaced") << "modo"
                                      << " DISPERSÃO "
                                      << "dispersao";
    QTest::newRow("empty mode") << "modo"
                                << ""
                                << "acumulo";
    // Close to an accepted word but not one once case and accents are set aside, so the row is
    // refused instead of being matched by its beginning.
    QTest::newRow("other mode") << "modo"
                                << "acumulação"
                                << "";
    QTest::newRow("sim") << "ar-condicionado"
                         << "SIM"
                         << "sim";
    QTest::newRow("1") << "ar-condicionado"
                       << "1"
                       << "sim";
    QTest::newRow("não") << "ar-condicionado"
                         << "Não"
                         << "nao";
    QTest::newRow("0") << "ar-condicionado"
                       << "0"
                       << "nao";
    QTest::newRow("empty flag") << "ar-condicionado"
                                << ""
                                << "nao";
    QTest::newRow("other flag") << "ar-condicionado"
                                << "2"
                                << "";
  }

  void mode_and_flag_words() {
    QFETCH(QString, column);
    QFETCH(QString, cell);
    QFETCH(QString, shown);
    // A second column keeps a row of one empty cell from being blank.
    const Run run = run_args({"lote", "-"}, (column + QStringLiteral(",ocupantes\n\"") + cell +
                                             QStringLiteral("\",30\n"))
                                                .toStdString());
    const auto rows = read_csv(run.out);
    QCOMPARE(rows.size(), std::size_t{2});
    const std::size_t at = column == u"modo" ? mode_column : ac_column;
    if (shown.isEmpty()) {
      QCOMPARE(run.status, exit_refused);
      QCOMPARE(rows[1][at], cell.toStdString());
      QCOMPARE(rows[1][erro_column],
               std::string(at == mode_column ? mode_error_message : ac_error_message));
    } else {
      QCOMPARE(run.status, exit_ok);
      QCOMPARE(rows[1][at], shown.toStdString());
      QCOMPARE(rows[1][erro_column], std::string());
    }
    // The flag changes the run; the mode never does.
    if (column == u"ar-condicionado" && shown == u"sim") {
      QCOMPARE(rows[1][input_column_count], std::string("1322.761762160157"));
    }
  }

  // The batch writes a row straight from its texts and evaluation: the very bytes of the row
  // report_row builds, for scenarios that run, overflow and are refused at each stage, in every
  // dialect, with and without the limit's column.
  void rows_written_from_their_texts_are_report_rows() {
    struct Case {
      const char* name;
      std::vector<std::pair<Field, std::string>> fields;
      std::string mode, ac;
    };
    const std::vector<Case> cases = {
        {"defaults", {}, "", ""},
        {"words as typed", {{Field::ach, "1.5"}, {Field::duration, "90"}}, " DISPERSÃO ", "Sim"},
        {"mode refused", {{Field::ach, "0.25"}}, "acumulação", ""},
        {"flag refused", {}, "dispersao", "2"},
        {"number refused", {{Field::volume, "2;\"0"}}, "Acúmulo", "não"},
        {"a text with a point", {{Field::volume, "x.y"}, {Field::ach, "0.5"}}, "", ""},
        {"duration refused", {{Field::duration, "0"}}, "", "1"},
        {"volume refused", {{Field::volume, "0"}}, "", ""},
        {"overflows", {{Field::ach, "-1e300"}, {Field::duration, "30"}}, "", ""},
        {"no occupant, no ventilation", {{Field::occupants, "0"}, {Field::ach, "0"}}, "", "0"},
        {"at the limit at once", {{Field::co2_initial, "1000.5"}}, "", ""},
    };
    const RowFormat formats[] = {
        {',', false, false}, {';', true, false}, {'\t', true, true}, {',', false, true}};
    for (const Case& c : cases) {
      ScenarioTexts texts = default_scenario_texts();
      for (const auto& [field, text] : c.fields) texts.fields[field] = text;
      texts.mode = c.mode;
      texts.ac = c.ac;
      for (const RowFormat& format : formats) {
        const Evaluation evaluation = evaluate(texts, LimitRule{700, format.limit_column});
        std::string expected;
        append_row_csv(expected, report_row(texts, evaluation, format.limit_column), format);
        std::string got = "kept";
        append_row_csv(got, texts, evaluation, format);
        QVERIFY2(got == "kept" + expected, qPrintable(QString("%1, separator %2: %3 against %4")
                                                          .arg(c.name)
                                                          .arg(int(format.separator))
                                                          .arg(QString::fromStdString(got),
                                                               QString::fromStdString(expected))));
      }
    }
  }

  // Every input row gives one output row, in order, whatever is wrong with it; the status
  // says that some row failed.
  void bad_rows_keep_every_row() {
    const std::string input =
        "ocupantes,duracao,volume\r\n"
        "30,60,220\r\n"                 // 2: fine
        "30,abc,220\r\n"                // 3: not a number
        "30,60\r\n"                     // 4: a field short
        "\"30\"x,60,220\r\n"            // 5: bad quotes
        "30,0,220\r\n"                  // 6: duration 0
        ",,0\r\n"                       // 7: zero volume
        "\r\n"                          // an empty line is no row
        "\"1\",\"60\",\"2\r\n20\"\r\n"  // 9: a line break inside a number
        "5,1000001,1\r\n"               // 11: past the longest duration
        ",,\r\n"                        // all cells empty: no row, as an empty line
        "30,,\r\n";                     // 13: defaults for the empty cells
    const Run run = run_args({"lote", "-"}, input);
    QCOMPARE(run.status, exit_refused);
    QCOMPARE(run.err, std::string());
    const auto rows = read_csv(run.out);
    QCOMPARE(rows.size(), std::size_t{10});
    std::string header;
    append_header_csv(header);
    QCOMPARE(rows[0], read_csv(header)[0]);
    const std::vector<std::string> errors = {
        "",
        std::string(parse_error_message),
        "Erro: A linha 4 tem 2 campos; o cabeçalho tem 3.",
        "Erro: A linha 5 tem aspas malformadas.",
        std::string(duration_error_message),
        std::string(volume_error_message),
        std::string(parse_error_message),
        std::string(duration_error_message),
        "",
    };
    for (std::size_t i = 0; i < errors.size(); ++i) {
      const auto& row = rows[i + 1];
      QCOMPARE(row.size(), input_column_count + 6);
      QCOMPARE(row[erro_column], errors[i]);
      // A refused row has no figure at all.
      if (!errors[i].empty()) {
        for (std::size_t c = input_column_count; c < erro_column; ++c)
          QCOMPARE(row[c], std::string());
      }
    }
    QCOMPARE(rows[3][cell_of(Field::volume)],
             std::string());  // an unreadable record echoes nothing
    QCOMPARE(rows[2][cell_of(Field::duration)], std::string("abc"));
    QCOMPARE(rows[7][cell_of(Field::volume)], std::string("2\r\n20"));
    QCOMPARE(rows[9], rows[1]);  // defaults fill missing columns and empty cells alike
    QCOMPARE(rows[1][input_column_count], std::string("1374.4945988680083"));
  }

  // A row whose cells are all empty, bare or quoted, is what a spreadsheet writes for a
  // formatted row left empty: it is skipped as an empty line is, in every dialect, and the
  // lines of the rows after it still count it.
  void blank_rows_are_skipped_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("error");  // the last row's
    QTest::newRow("semicolons") << QByteArray("ach;volume;ocupantes\n;;\n;;\n1;2;x\n") << 1
                                << "Erro: Insira valores válidos em todos os campos.";
    QTest::newRow("commas") << QByteArray("ach,volume\r\n,\r\n1,2\r\n,\r\n") << 1 << "";
    QTest::newRow("tabs") << QByteArray("ach\tvolume\n\t\n") << 0 << "";
    QTest::newRow("quoted") << QByteArray("ach;volume\n\"\";\"\"\n\"\";\n;\"\"\n") << 0 << "";
    QTest::newRow("one column, quoted") << QByteArray("ach\n\"\"\n0.5\n") << 1 << "";
    QTest::newRow("fewer separators") << QByteArray("ach;volume;ocupantes\n;\n") << 0 << "";
    QTest::newRow("more separators") << QByteArray("ach;volume\n;;;\n1;2;3\n") << 1
                                     << "Erro: A linha 3 tem 3 campos; o cabeçalho tem 2.";
    // Not blank: a space, a quoted quote, a quoted separator.
    QTest::newRow("a space") << QByteArray("ach,volume\n ,\n") << 1
                             << "Erro: Insira valores válidos em todos os campos.";
    QTest::newRow("a quoted quote") << QByteArray("ach;volume\n\"\"\"\";\n") << 1
                                    << "Erro: Insira valores válidos em todos os campos.";
    QTest::newRow("a quoted separator") << QByteArray("ach;volume\n\";\";\n") << 1
                                        << "Erro: Insira valores válidos em todos os campos.";
  }

  void blank_rows_are_skipped() {
    QFETCH(QByteArray, input);
    QFETCH(int, rows);
    QFETCH(QString, error);
    const Run run = run_args({"lote", "-"}, input.toStdString());
    QCOMPARE(run.err, std::string());
    std::istringstream out(run.out);
    CsvReader reader(out, CsvReader::detect);
    std::vector<std::vector<std::string>> written;
    CsvRecord record;
    while (reader.next(record)) written.push_back(record.fields);
    QCOMPARE(int(written.size()) - 1, rows);
    if (rows > 0) QCOMPARE(QString::fromStdString(written.back()[erro_column]), error);
  }

  // A row of more fields than its header, in a file of commas, most likely holds a decimal
  // comma left unquoted: the message says so, and only then.
  void field_counts_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("error");
    QTest::newRow("an unquoted decimal comma")
        << QByteArray("ach,volume,ocupantes,duracao\n0,3,220,20,60\n")
        << "Erro: A linha 2 tem 5 campos; o cabeçalho tem 4 (vírgula decimal sem aspas?).";
    QTest::newRow("semicolons, more fields")
        << QByteArray("ach;volume;ocupantes;duracao\n0,3;220;20;60;1;2\n")
        << "Erro: A linha 2 tem 6 campos; o cabeçalho tem 4.";
    QTest::newRow("commas, fewer fields") << QByteArray("ach,volume,ocupantes\n0.3,220\n")
                                          << "Erro: A linha 2 tem 2 campos; o cabeçalho tem 3.";
  }

  void field_counts() {
    QFETCH(QByteArray, input);
    QFETCH(QString, error);
    const Run run = run_args({"lote", "-"}, input.toStdString());
    QCOMPARE(run.status, exit_refused);
    std::istringstream out(run.out);
    CsvReader reader(out, CsvReader::detect);
    CsvRecord record;
    QVERIFY(reader.next(record) && reader.next(record));
    QCOMPARE(QString::fromStdString(record.fields[erro_column]), error);
  }

  // Any number of threads and any chunk size give the same bytes as one thread.
  void threads_keep_the_order() {
    std::string input = "ocupantes,duracao,ach,modo\n";
    // The rows are made uneven on purpose. Durations run from 1 to 900 minutes, so threads finish
    // at different times and a mistake in the order has a chance to show. Each seventeenth row,
    // from i = 0 to i = 289, has an x for ach and is refused: 18 of the 300.
    for (int i = 0; i < 300; ++i) {
      input += std::to_string(i % 50) + ',' + std::to_string(1 + (i * 37) % 900) + ',' +
               (i % 17 == 0 ? std::string("x") : std::to_string(i % 7) + ".5") + ',' +
               (i % 2 ? "Dispersão" : "") + '\n';
    }
    // Every call reads the same text through a stream of its own, so the runs differ in nothing
    // but threads and chunk size. A helper with a result cannot use QCOMPARE, hence qFatal().
    const auto batch = [&](unsigned threads, std::size_t chunk_rows) {
      std::istringstream in(input);
      std::ostringstream out;
      BatchOptions options;
      options.threads = threads;
      options.chunk_rows = chunk_rows;
      const BatchOutcome outcome = run_batch(in, out, options);
      if (outcome.status != BatchOutcome::Status::done || outcome.rows != 300) qFatal("batch");
      return std::pair(out.str(), outcome.failed_rows);
    };
    const auto reference = batch(1, 4096);
    QCOMPARE(reference.second, std::uint64_t{18});
    // Chunks of 4096 hold all 300 rows in one piece, chunks of 7 make 43 pieces with a short last
    // one, and chunks of 1 make each row a piece of its own, where putting the results back in
    // order matters most.
    for (const auto& [threads, chunk] :
         {std::pair(8u, std::size_t{4096}), std::pair(3u, std::size_t{7}),
          std::pair(16u, std::size_t{1})}) {
      const auto other = batch(threads, chunk);
      QCOMPARE(other.second, reference.second);
      QVERIFY2(other.first == reference.first, qPrintable(QString("threads %1").arg(threads)));
    }
    // And each row is the single scenario's figures.
    const auto rows = read_csv(reference.first);
    // The scenario of i = 3, written out: 3 occupants, 1 + 3 × 37 = 112 minutes, 3.5 changes an
    // hour and, i being odd, dispersao. It stands in output row 4 because row 0 is the header.
    const Run single = run_args(
        {"--json", "--ocupantes", "3", "--duracao", "112", "--ach", "3.5", "--modo", "dispersao"});
    const QJsonObject object =
        QJsonDocument::fromJson(QByteArray::fromStdString(single.out)).object();
    std::string final_text;
    // The JSON number is turned back into text by append_double(), so that two texts are compared
    // and a difference in the last digit would show.
    append_double(final_text, object[u"co2_final_ppm"].toDouble());
    QCOMPARE(rows[4][input_column_count], final_text);
  }

  // A record past the size limit costs its own row only.
  void overlong_row() {
    const std::string input = "volume\n" + std::string(2000, '1') + "\n100\n";
    std::istringstream in(input);
    std::ostringstream out;
    BatchOptions options;
    options.record_limit = 1000;
    const BatchOutcome outcome = run_batch(in, out, options);
    QCOMPARE(outcome.rows, std::uint64_t{2});
    QCOMPARE(outcome.failed_rows, std::uint64_t{1});
    const auto rows = read_csv(out.str());
    QCOMPARE(rows[1][erro_column],
             std::string("Erro: A linha 2 passa do limite de tamanho de uma linha."));
    QCOMPARE(rows[2][cell_of(Field::volume)], std::string("100"));
    QCOMPARE(rows[2][erro_column], std::string());
  }

  void errors_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("message");  // the first line of the standard error, whole
    QTest::addColumn<bool>("hint");        // a usage error: the hint follows
    QTest::newRow("unknown option") << QStringList{"--volumen", "1"} << QByteArray()
                                    << "Erro: Opção desconhecida: --volumen." << true;
    QTest::newRow("unknown option's bytes escaped")
        << QStringList{QString::fromUtf8("--x\x1b[31m\xc2\x85")} << QByteArray()
        << "Erro: Opção desconhecida: --x\\x1B[31m\\xC2\\x85." << true;
    QTest::newRow("no value") << QStringList{"--volume"} << QByteArray()
                              << "Erro: Falta o valor de --volume." << true;
    QTest::newRow("repeated") << QStringList{"--ach", "1", "--ach=2"} << QByteArray()
                              << "Erro: Opção repetida: --ach." << true;
    // Every option, flag or value, is given once at most.
    QTest::newRow("repeated flag")
        << QStringList{"--ar-condicionado", "--ar-condicionado"} << QByteArray()
        << "Erro: Opção repetida: --ar-condicionado." << true;
    QTest::newRow("repeated json") << QStringList{"--json", "--ocupantes", "2", "--json"}
                                   << QByteArray() << "Erro: Opção repetida: --json." << true;
    QTest::newRow("repeated in a batch")
        << QStringList{"lote", "--threads=2", "--threads", "3", "-"} << QByteArray()
        << "Erro: Opção repetida: --threads." << true;
    // An option where a value belongs is no value; after '=' it is one.
    QTest::newRow("option as a value") << QStringList{"--serie", "--json"} << QByteArray()
                                       << "Erro: Falta o valor de --serie." << true;
    QTest::newRow("option with a value as a value")
        << QStringList{"--volume", "--ach=2"} << QByteArray() << "Erro: Falta o valor de --volume."
        << true;
    QTest::newRow("option as a value in a batch")
        << QStringList{"lote", "--limite", "--threads", "2", "-"} << QByteArray()
        << "Erro: Falta o valor de --limite." << true;
    QTest::newRow("empty series name")
        << QStringList{"--serie="} << QByteArray() << "Erro: Falta o arquivo de --serie." << true;
    QTest::newRow("bad mode") << QStringList{"--modo", "rapido"} << QByteArray()
                              << "Erro: Modo inválido: \"rapido\" (use acumulo ou dispersao)."
                              << true;
    QTest::newRow("bad limit") << QStringList{"--limite", "nan"} << QByteArray()
                               << "Erro: Limite inválido: \"nan\" (ppm, maior que zero)." << true;
    QTest::newRow("flag with a value") << QStringList{"--ar-condicionado=sim"} << QByteArray()
                                       << "Erro: A opção --ar-condicionado não leva valor." << true;
    QTest::newRow("stray argument")
        << QStringList{"220"} << QByteArray() << "Erro: Argumento inesperado: \"220\"." << true;
    QTest::newRow("json and series on stdout")
        << QStringList{"--json", "--serie", "-"} << QByteArray()
        << "Erro: As opções --json e --serie - não cabem juntas na saída padrão." << true;
    QTest::newRow("empty output name") << QStringList{"lote", "--saida=", "-"} << QByteArray()
                                       << "Erro: Falta o arquivo de --saida." << true;
    QTest::newRow("output file for one scenario")
        << QStringList{"--saida", "s.txt"} << QByteArray()
        << "Erro: A opção --saida vale só para o lote." << true;
    QTest::newRow("bad CSV dialect for one scenario")
        << QStringList{"--saida-csv", "tab", "--serie", "-"} << QByteArray()
        << "Erro: Saída CSV inválida: \"tab\" (use virgula ou ponto-e-virgula)." << true;
    QTest::newRow("threads for one scenario")
        << QStringList{"--threads", "2"} << QByteArray()
        << "Erro: A opção --threads vale só para o lote." << true;
    QTest::newRow("batch without a file")
        << QStringList{"lote"} << QByteArray()
        << "Erro: Falta o arquivo do lote (ou - para a entrada padrão)." << true;
    QTest::newRow("batch with two files") << QStringList{"lote", "-", "b.csv"} << QByteArray()
                                          << "Erro: Argumento inesperado: \"b.csv\"." << true;
    QTest::newRow("field option in a batch")
        << QStringList{"lote", "--volume", "1", "-"} << QByteArray()
        << "Erro: A opção --volume não vale no lote; use a coluna volume." << true;
    QTest::newRow("series in a batch")
        << QStringList{"lote", "--serie", "s.csv", "-"} << QByteArray()
        << "Erro: A opção --serie vale só para um cenário." << true;
    QTest::newRow("zero threads") << QStringList{"lote", "--threads", "0", "-"} << QByteArray()
                                  << "Erro: Número de threads inválido: \"0\" (de 1 a 256)."
                                  << true;
    // Not about the options: no hint.
    QTest::newRow("missing file")
        << QStringList{"lote", "/nonexistent/lote.csv"} << QByteArray()
        << "Erro: Não foi possível abrir \"/nonexistent/lote.csv\": pasta inexistente." << false;
    QTest::newRow("a folder as the batch")
        << QStringList{"lote", "."} << QByteArray()
        << "Erro: Não foi possível abrir \".\": é uma pasta." << false;
    QTest::newRow("empty input") << QStringList{"lote", "-"} << QByteArray()
                                 << "Erro: A entrada está vazia; falta o cabeçalho." << false;
    QTest::newRow("unknown column")
        << QStringList{"lote", "-"} << QByteArray("volume,pessoas\n1,2\n")
        << "Erro: Coluna desconhecida no cabeçalho: \"pessoas\"." << false;
    QTest::newRow("unknown column near a known one")
        << QStringList{"lote", "-"} << QByteArray("volume,ocupante\n1,2\n")
        << "Erro: Coluna desconhecida no cabeçalho: \"ocupante\"; a mais próxima é \"ocupantes\"."
        << false;
    // Bytes that are not UTF-8 in the header make it Windows-1252: the controls stay escaped.
    QTest::newRow("header bytes escaped")
        << QStringList{"lote", "-"} << QByteArray("vol\x01ume\x1b[31m\xc2\x85\n")
        << "Erro: Coluna desconhecida no cabeçalho: \"vol\\x01ume\\x1B[31m\\xC2\\x85\"." << false;
    QTest::newRow("repeated column") << QStringList{"lote", "-"} << QByteArray("ach,volume,ach\n")
                                     << "Erro: Coluna repetida no cabeçalho: \"ach\"." << false;
    QTest::newRow("bad header quotes") << QStringList{"lote", "-"} << QByteArray("\"volume\"x\n")
                                       << "Erro: O cabeçalho tem aspas malformadas." << false;
    QTest::newRow("header over 64 KiB") << QStringList{"lote", "-"} << QByteArray(65537, 'v')
                                        << "Erro: O cabeçalho tem mais de 65536 bytes." << false;
  }

  // Status 2, nothing on the standard output, the message, and the hint after usage errors
  // only.
  void errors() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QString, message);
    QFETCH(bool, hint);
    const Run run = run_args(args, input.toStdString());
    QCOMPARE(run.status, exit_usage);
    QCOMPARE(run.out, std::string());
    // The whole standard error is compared and not just its beginning, so a second message, or a
    // hint where none belongs, fails the case as well.
    const QString expected =
        message + u'\n' + (hint ? QStringLiteral("Use --help para ver as opções.\n") : QString());
    QCOMPARE(QString::fromStdString(run.err), expected);
  }

  // A limit is a finite number of ppm above zero, for every command that takes one; every
  // other value is refused alike.
  void limits_above_zero_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("taken");
    QTest::newRow("negative") << "-50" << false;
    QTest::newRow("zero") << "0" << false;
    QTest::newRow("negative zero") << "-0" << false;
    QTest::newRow("infinite") << "inf" << false;
    QTest::newRow("not a number") << "nan" << false;
    QTest::newRow("a word") << "abc" << false;
    QTest::newRow("small") << "0.001" << true;
    QTest::newRow("the default") << "1000" << true;
  }

  void limits_above_zero() {
    QFETCH(QString, value);
    QFETCH(bool, taken);
    for (const char* option : {"--limite", "--limite-acima-externo"}) {
      for (const QStringList& command : {QStringList{}, QStringList{"lote", "-"}}) {
        const Run run = run_args(command + QStringList{option, value}, "ocupantes\n1\n");
        if (taken) {
          QVERIFY2(run.status == exit_ok, run.err.c_str());
          continue;
        }
        QCOMPARE(run.status, exit_usage);
        QCOMPARE(run.out, std::string());
        QCOMPARE(QString::fromStdString(run.err),
                 QString::fromUtf8("Erro: Limite inválido: \"%1\" (ppm, maior que zero).\n"
                                   "Use --help para ver as opções.\n")
                     .arg(value));
      }
    }
  }

  // A window of --de and --ate that is not inside the record (on the sample, from 07:00:38 to
  // 17:00:38 on one day) is refused, named with its ends as they were typed; one inside it is
  // fitted, or refused for its readings.
  void window_outside_the_record_data() {
    QTest::addColumn<QStringList>("window");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");  // the standard error's first line
    const QString record =
        QString::fromUtf8(" está fora do registro (de 2025-03-18 07:00:38 a 2025-03-18 17:00:38).");
    QTest::newRow("an end earlier in the day: the next day's")
        << QStringList{"--de", "14:00", "--ate", "09:00"} << exit_usage
        << "Erro: A janela de 14:00 a 09:00" + record;
    QTest::newRow("a start after the record")
        << QStringList{"--de", "18:00"} << exit_usage
        << "Erro: A janela de 18:00 a 2025-03-18 17:00:38" + record;
    QTest::newRow("an end after the record")
        << QStringList{"--ate", "17:01"} << exit_usage
        << "Erro: A janela de 2025-03-18 07:00:38 a 17:01" + record;
    QTest::newRow("a time of day before the first reading's: the next day's")
        << QStringList{"--de", "07:00", "--ate", "09:00"} << exit_usage
        << "Erro: A janela de 07:00 a 09:00" + record;
    QTest::newRow("an ISO start before the record")
        << QStringList{"--de", "2025-03-18 06:00:00", "--ate", "09:00"} << exit_usage
        << "Erro: A janela de 2025-03-18 06:00:00 a 09:00" + record;
    QTest::newRow("an ISO start after an ISO end")
        << QStringList{"--de", "2025-03-18T12:00:00", "--ate", "2025-03-18T11:00:00"} << exit_usage
        << "Erro: A janela de 2025-03-18T12:00:00 a 2025-03-18T11:00:00" + record;
    QTest::newRow("the record's own ends")
        << QStringList{"--de", "2025-03-18 07:00:38", "--ate", "2025-03-18 17:00:38"} << exit_ok
        << "";
    QTest::newRow("inside, with too few readings")
        << QStringList{"--de", "08:00", "--ate", "08:03"} << exit_refused
        << "Erro: A janela de 2025-03-18 08:00:00 a 2025-03-18 08:03:00 tem menos de 3 leituras.";
  }

  void window_outside_the_record() {
    QFETCH(QStringList, window);
    QFETCH(int, status);
    QFETCH(QString, message);
    const Run run = run_args(
        QStringList{"ajuste", "--metodo", "balanco", "--ajustar-geracao", "--co2-externo", "400"} +
        window + QStringList{QFINDTESTDATA("../data/loggers/aranetctl.csv")});
    QCOMPARE(run.status, status);
    QCOMPARE(QString::fromStdString(run.err).section(u'\n', 0, 0), message);
    QCOMPARE(run.out.empty(), status != exit_ok);
  }

  // A header is refused as soon as it is too long: what follows is never read.
  void long_header_is_not_read_to_its_end() {
    // A header that goes on without a line break and counts the bytes taken from it. It ends a
    // little after 1 MiB, so a reader that ignored its limit would stop and fail the check below
    // instead of running for ever.
    struct Endless : std::streambuf {
      std::size_t given = 0;
      char bytes[4096];
      Endless() { std::fill(std::begin(bytes), std::end(bytes), 'v'); }
      int_type underflow() override {
        if (given > (std::size_t{1} << 20)) return traits_type::eof();
        given += sizeof bytes;
        // The same buffer is offered again from its start. Nothing in it changes, so one block of
        // 4096 letters is enough for a stream of any length.
        setg(bytes, bytes, bytes + sizeof bytes);
        return 'v';
      }
    } endless;
    std::istream in(&endless);
    std::ostringstream out;
    const BatchOutcome outcome = run_batch(in, out, BatchOptions{});
    QCOMPARE(outcome.status, BatchOutcome::Status::bad_header);
    // The reader may fetch ahead in blocks, so the bound is looser than the header's limit: twice
    // 65536 and one more block, 135168 bytes, still far below the 1 MiB at which the stream would
    // end.
    QVERIFY2(endless.given <= 2 * 65536 + 4096, qPrintable(QString::number(endless.given)));
  }

  void help_and_version() {
    for (const QStringList& args :
         {QStringList{"--help"}, QStringList{"-h"}, QStringList{"lote", "--help"}}) {
      const Run help = run_args(args);
      QCOMPARE(help.status, exit_ok);
      QVERIFY(help.out.find("vírgula como separador e ponto como separador decimal") !=
              std::string::npos);
      for (const auto& [option, field] : option_fields) {
        QVERIFY2(help.out.find(std::string(option) + ' ') != std::string::npos, option);
      }
    }
    const Run version = run_args({"--version"});
    QCOMPARE(version.status, exit_ok);
    QCOMPARE(version.out, std::string("orvasta-cli " ORVASTA_VERSION "\n"));
    // The release counted too: two releases of one version tell themselves apart.
    QVERIFY2(QRegularExpression(QStringLiteral("^orvasta-cli [0-9]+\\.[0-9]+\\.[0-9]+\n$"))
                 .match(QString::fromStdString(version.out))
                 .hasMatch(),
             version.out.c_str());

    // Either wins wherever it stands: after a usage error, as a value, in a batch; the first
    // of the two answers.
    const std::string help = run_args({"--help"}).out;
    for (const QStringList& args :
         {QStringList{"--bogus", "--help"}, QStringList{"--serie", "--help"},
          QStringList{"--ach", "1", "--ach", "2", "-h"}, QStringList{"lote", "a", "b", "--help"},
          QStringList{"--help", "--version"}}) {
      const Run run = run_args(args);
      QCOMPARE(run.status, exit_ok);
      QCOMPARE(run.out, help);
      QCOMPARE(run.err, std::string());
    }
    QCOMPARE(run_args({"lote", "--threads", "0", "--version"}).out, version.out);
    QCOMPARE(run_args({"--version", "--help"}).out, version.out);
  }

  // The help's lines as a reader sees them: each option once, its value's word, its
  // description and its default, the descriptions in one column.
  void help_lines() {
    const QStringList lines = QString::fromStdString(run_args({"--help"}).out).split(u'\n');
    const char* const expected[] = {
        "  --volume M3               Volume do ambiente (m³) [220]",
        "  --abertura-porta PCT      % abertura da porta [0]",
        "  --co2-externo PPM         CO₂ externo (ppm) [400]",
        "  --duracao MIN             Duração da simulação (min) [60]",
        "  --modo MODO               acumulo ou dispersao [acumulo]",
        "  --ar-condicionado         ar-condicionado ligado",
        "  --serie ARQUIVO           a série minuto a minuto em CSV (minuto,co2_ppm);",
        "                            - escreve só a série na saída padrão",
        "  --limite PPM              o limite de minutos_ate_limite e, em dia, dos minutos acima",
        "                            do limite [1000; em dia, co2-externo + 700]",
        "                            de cada trecho [em dia, 700]",
        "  --threads N               cenários simulados em paralelo [os núcleos da máquina]",
        "  -h, --help                mostra esta ajuda",
        "  --version                 mostra a versão",
        "  volume, ach, area-porta, abertura-porta, area-janela, abertura-janela, co2-externo,",
        "  co2_estacionario_ppm, minutos_ate_limite, ar_externo_l_s_pessoa e erro.",
    };
    for (const char* line : expected) {
      QVERIFY2(lines.count(QString::fromUtf8(line)) == 1, line);
    }
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("--limite(?![-\\w])"))).size(), 1);
    QCOMPARE(lines.filter(QStringLiteral("--threads")).size(), 1);
  }

  // The manual page's option list and batch columns are the program's, field by field.
  void manual_page_matches_the_options() {
    // The page as a reader sees it, line by line: the roff escapes of its option names and of
    // the subscript two undone.
    QStringList lines;
    for (QString line : QString::fromUtf8(manual_page).split(u'\n')) {
      line.replace(QStringLiteral("\\-"), QStringLiteral("-"));
      line.replace(QStringLiteral("\\[u2082]"), QString::fromUtf8("₂"));
      lines << line;
    }
    const auto text = [](std::string_view view) {
      return QString::fromUtf8(view.data(), qsizetype(view.size()));
    };
    qsizetype at = lines.indexOf(QString::fromUtf8(".SH CENÁRIO"));
    QVERIFY(at >= 0);
    for (const Field field : all_fields) {
      const FieldDescription& row = field_table[field];
      const QString heading =
          QStringLiteral(".BI --%1 \" %2\"").arg(text(row.option), text(row.metavar));
      const qsizetype found = lines.indexOf(heading, at);
      QVERIFY2(found > at && lines[found - 1] == u".TP", qPrintable(heading));
      // The form's label first and the default last; the page may say more between them.
      const QString description = lines[found + 1];
      QVERIFY2(description.startsWith(text(label_of(field))), qPrintable(description));
      QVERIFY2(description.endsWith(QStringLiteral(" [%1]").arg(text(row.default_text))),
               qPrintable(description));
      at = found;
    }
    for (const OptionEntry& entry : all_options()) {
      if (entry.id == OptionId::help || entry.id == OptionId::version) continue;
      const QString name = QStringLiteral("--") + text(entry.name);
      const QString heading = entry.metavar.empty()
                                  ? QStringLiteral(".B ") + name
                                  : QStringLiteral(".BI %1 \" %2\"").arg(name, text(entry.metavar));
      QVERIFY2(lines.contains(heading), qPrintable(heading));
    }

    // The batch's columns, named in order in the paragraph after the section's heading.
    at = lines.indexOf(QStringLiteral(".SH LOTE"));
    QVERIFY(at >= 0);
    const qsizetype end = lines.indexOf(QStringLiteral(".PP"), at);
    const QString paragraph = lines.mid(at + 1, end - at - 1).join(u' ');
    QStringList columns;
    for (std::size_t i = 0; i + 1 < input_column_count; ++i) columns << text(input_column_name(i));
    const QString named = columns.join(QStringLiteral(", ")) + QStringLiteral(" e ") +
                          text(input_column_name(input_column_count - 1));
    QVERIFY2(paragraph.contains(named), qPrintable(paragraph));
  }

  // A value given after '=' is taken as it stands, even when it looks like an option.
  void value_after_equals_is_a_value() {
    // The value --volume reaches the number parser and fails there, so the status is exit_refused
    // and no hint follows. Taken as an option it would have been a usage error for a missing
    // value.
    const Run run = run_args({"--ach=--volume"});
    QCOMPARE(run.status, exit_refused);
    QCOMPARE(run.err, std::string(testing::parse_error_text) + "\n");
  }

  // Under a decimal-comma locale, numbers are still read and written with a point.
  void locale_does_not_matter() {
    const std::string input = "ach,volume\n0.5,1_000\n";
    // The two reference runs are made before the locale changes, so that a dependence on it shows
    // as a difference between the pairs.
    const Run plain = run_args({"lote", "-"}, input);
    const Run plain_json = run_args({"--json", "--ach", "0.5"});
#ifdef Q_OS_WIN
    // Windows' C runtime has its Brazilian locale under this name; the C++ library there knows
    // only the "C" locale, so the C one alone is set.
    if (!std::setlocale(LC_ALL, "Portuguese_Brazil.1252")) QSKIP("no Brazilian locale here");
    const Run local = run_args({"lote", "-"}, input);
    const Run local_json = run_args({"--json", "--ach", "0.5"});
#else
    if (!std::setlocale(LC_ALL, "pt_BR.UTF-8")) QSKIP("the pt_BR.UTF-8 locale is not installed");
    // The C library and the C++ streams each have a locale of their own to consult, so both are
    // set. The C++ one is put back as soon as the two runs are done.
    const std::locale previous = std::locale::global(std::locale("pt_BR.UTF-8"));
    const Run local = run_args({"lote", "-"}, input);
    const Run local_json = run_args({"--json", "--ach", "0.5"});
    std::locale::global(previous);
#endif
    // Put back before the comparisons, because a failing QCOMPARE leaves the test at once and the
    // tests after it would then run under the Brazilian locale.
    std::setlocale(LC_ALL, "C");
    QCOMPARE(plain.status, exit_ok);
    QCOMPARE(local.out, plain.out);
    QCOMPARE(local_json.out, plain_json.out);
  }

  // Every write to the standard output is checked, the last flush and the close included: a
  // failure is said in one line, with status 2, whatever was being written.
  void output_failures_data() {
    // The cases cross what is written (results, JSON, help, series, batch) with how the writing
    // fails. Short outputs matter as much as long ones: they may sit in a buffer until the last
    // flush, where an error is easily missed.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("output");  // "full": /dev/full; "closed"; "limited": a file of at
                                          // most `limit` bytes
    QTest::addColumn<int>("limit");
    // Enough rows to pass the 65536 bytes of the last case: with 3000 of them, 22 bytes a row
    // suffice.
    const QByteArray rows = small_batch(3000);
    QTest::newRow("results text, disk full") << QStringList{} << QByteArray() << "full" << 0;
    QTest::newRow("json, disk full") << QStringList{"--json"} << QByteArray() << "full" << 0;
    QTest::newRow("refused scenario's json, disk full")
        << QStringList{"--json", "--volume", "0"} << QByteArray() << "full" << 0;
    QTest::newRow("help, disk full") << QStringList{"--help"} << QByteArray() << "full" << 0;
    QTest::newRow("series to the output, disk full")
        << QStringList{"--duracao", "100000", "--serie", "-"} << QByteArray() << "full" << 0;
    // The %1 stands for the temporary folder, which does not exist yet when the rows are made;
    // output_failures() puts its path in.
    QTest::newRow("results text after a series file, disk full")
        << QStringList{"--duracao", "3", "--serie", "%1/s.csv"} << QByteArray() << "full" << 0;
    QTest::newRow("batch, disk full") << QStringList{"lote", "-"} << rows << "full" << 0;
    QTest::newRow("version, closed") << QStringList{"--version"} << QByteArray() << "closed" << 0;
    QTest::newRow("help, closed") << QStringList{"-h"} << QByteArray() << "closed" << 0;
    QTest::newRow("results text, closed") << QStringList{} << QByteArray() << "closed" << 0;
    QTest::newRow("results text after a series file, closed")
        << QStringList{"--duracao", "3", "--serie", "%1/s.csv"} << QByteArray() << "closed" << 0;
    QTest::newRow("batch, closed") << QStringList{"lote", "-"} << rows << "closed" << 0;
    QTest::newRow("results text past a size limit")
        << QStringList{} << QByteArray() << "limited" << 100;
    QTest::newRow("series past a size limit")
        << QStringList{"--duracao", "100000", "--serie", "-"} << QByteArray() << "limited" << 65536;
    QTest::newRow("batch past a size limit")
        << QStringList{"lote", "-"} << rows << "limited" << 65536;
  }

  void output_failures() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QString, output);
    QFETCH(int, limit);
    if (output == u"full" && !QFile::exists(QStringLiteral("/dev/full")))
      QSKIP("no /dev/full on this system");
    // /dev/full is just a file to redirect to and needs nothing more, while a closed or a limited
    // output has to be set up inside the child.
    if (output != u"full") NEEDS_POSIX_LIMITS();
    QTemporaryDir dir;
    Child child;
    // The argument is copied because replace() changes it in place, while `args` has to keep its
    // %1 for the check of the series file at the end.
    for (QString arg : args) child.args << arg.replace(QStringLiteral("%1"), dir.path());
    if (!input.isEmpty()) {
      child.input_file = dir.filePath(QStringLiteral("lote.csv"));
      write_file(child.input_file, input);
    }
    if (output == u"full") child.output_file = QStringLiteral("/dev/full");
    child.close_output = output == u"closed";
    if (output == u"limited") {
      child.output_file = dir.filePath(QStringLiteral("saida"));
      child.file_size_limit = static_cast<std::uint64_t>(limit);
    }
    const Ran ran = run_child(child);
    // One message and one status for all cases, and nothing after it: a program that noticed the
    // failure twice, at a write and again at the close, would print the line twice.
    QCOMPARE(ran.err, QStringLiteral("Erro: Falha ao escrever a saída.\n"));
    QCOMPARE(ran.status, exit_usage);
    // The series file does not depend on the output.
    if (args.contains(QStringLiteral("%1/s.csv"))) {
      // The series must be complete although the results text could not be written. Its first
      // steps by hand: 600 + 15.909 - 1 = 614.909, then 614.909 + 15.909 - 0.005 × 214.909 =
      // 629.744.
      QCOMPARE(read_file(dir.filePath(QStringLiteral("s.csv"))),
               QByteArray("minuto,co2_ppm\n0,600\n1,614.9090909090909\n2,629.7436363636364\n"
                          "3,644.5040090909091\n"));
    }
  }

  // --serie FILE replaces the file whole or not at all: on failure the reason is named, an
  // earlier file stays byte for byte and nothing is left beside it.
  void series_file_promises_data() {
    QTest::addColumn<QString>("setup");   // what stands there before: "", "earlier", "folder",
                                          // "read-only folder", "read-only file", "link"
    QTest::addColumn<QString>("target");  // under the temporary folder
    QTest::addColumn<int>("limit");       // RLIMIT_FSIZE; 0: none
    QTest::addColumn<QString>("reason");  // empty: written
    QTest::newRow("new file") << ""
                              << "s.csv" << 0 << "";
    QTest::newRow("earlier file replaced") << "earlier"
                                           << "s.csv" << 0 << "";
    QTest::newRow("missing folder") << ""
                                    << "falta/s.csv" << 0 << "pasta inexistente";
    QTest::newRow("a folder") << "folder"
                              << "s.csv" << 0 << "é uma pasta";
    QTest::newRow("read-only folder") << "read-only folder"
                                      << "ro/s.csv" << 0 << "permissão negada";
    // Kept as Windows' own programs keep it; on POSIX a file's mode does not keep its name in a
    // writable folder from being replaced.
#ifdef Q_OS_WIN
    QTest::newRow("read-only file") << "read-only file"
                                    << "s.csv" << 0 << "o arquivo é somente leitura";
#else
    QTest::newRow("read-only file") << "read-only file"
                                    << "s.csv" << 0 << "";
#endif
    QTest::newRow("disk full") << "earlier"
                               << "s.csv" << 65536 << "disco cheio";
    QTest::newRow("through a link") << "link"
                                    << "s.csv" << 0 << "";
    QTest::newRow("through a link, disk full") << "link"
                                               << "s.csv" << 65536 << "disco cheio";
  }

  void series_file_promises() {
    QFETCH(QString, setup);
    QFETCH(QString, target);
    QFETCH(int, limit);
    QFETCH(QString, reason);
    if (limit > 0 || setup == u"link" || setup == u"read-only folder") NEEDS_POSIX_LIMITS();
#ifdef Q_OS_UNIX
    if (setup == u"read-only folder" && ::geteuid() == 0)
      QSKIP("root writes into a read-only folder");
#endif
    QTemporaryDir dir;
    const QString path = dir.filePath(target);
    // Where the bytes end up: a link's target.
    QString real = path;
    const QByteArray earlier = "minuto,co2_ppm\n0,1\n";
    if (setup == u"earlier" || setup == u"read-only file") write_file(path, earlier);
    if (setup == u"read-only file") QFile::setPermissions(path, QFileDevice::ReadOwner);
    if (setup == u"folder") QVERIFY(QDir().mkpath(path));
    if (setup == u"read-only folder") {
      QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("ro"))));
      write_file(path, earlier);
      QFile::setPermissions(dir.filePath(QStringLiteral("ro")),
                            QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    if (setup == u"link") {
      real = dir.filePath(QStringLiteral("alvo.csv"));
      write_file(real, earlier);
      QVERIFY(QFile::link(real, path));
    }
    const QStringList args = {"--duracao", "100000", "--ocupantes", "12"};
    Child child;
    child.args = args + QStringList{"--serie", path};
    child.file_size_limit = static_cast<std::uint64_t>(limit);
    const Ran ran = run_child(child);
    if (setup == u"read-only folder") {
      QFile::setPermissions(dir.filePath(QStringLiteral("ro")), QFileDevice::ReadOwner |
                                                                    QFileDevice::WriteOwner |
                                                                    QFileDevice::ExeOwner);
    }
    if (setup == u"read-only file") {
      QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    const QStringList names = {QFileInfo(target).fileName(), QStringLiteral("alvo.csv")};
    if (reason.isEmpty()) {
      QCOMPARE(ran.err, QString());
      QCOMPARE(ran.status, exit_ok);
      QVERIFY(ran.out.contains("Concentração final"));
      Child series;
      series.args = args + QStringList{"--serie", "-"};
      QCOMPARE(read_file(real), run_child(series).out);
      if (setup == u"link") QVERIFY(QFileInfo(path).isSymLink());
    } else {
      QCOMPARE(ran.err,
               QStringLiteral("Erro: Não foi possível gravar \"%1\": %2.\n").arg(path, reason));
      QCOMPARE(ran.status, exit_usage);
      QVERIFY(ran.out.isEmpty());
      if (setup == u"earlier" || setup == u"link" || setup == u"read-only folder" ||
          setup == u"read-only file")
        QCOMPARE(read_file(real), earlier);
    }
    const QString folder = QFileInfo(real).absolutePath();
    if (QFileInfo(folder).isDir()) QCOMPARE(leftovers(folder, names), QStringList());
  }

  // A real file system filling up, where a mount of one's own is allowed.
  void series_file_on_a_full_tmpfs() {
#ifndef Q_OS_LINUX
    QSKIP("mounts a tmpfs: Linux only");
#else
    QTemporaryDir dir;
    QProcess probe;
    // A trial run that does nothing but create the namespaces. Where unshare is not installed or
    // not permitted this fails, and the test is skipped instead of blaming the program.
    probe.start(QStringLiteral("unshare"), {"-rm", "true"});
    if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit ||
        probe.exitCode() != 0) {
      QSKIP("no mount namespace of our own here (unshare -rm)");
    }
    QProcess process;
    // The script receives the folder as $1 and the program as $2, the word sh before them being
    // its $0. The mount lives in the namespace of this shell and vanishes with it, so nothing
    // needs unmounting. Status 99 is kept for a mount that failed, apart from the statuses of the
    // program, which the script prints.
    process.start(QStringLiteral("unshare"),
                  {"-rm", "sh", "-c",
                   "mount -t tmpfs -o size=64k tmpfs \"$1\" || exit 99; "
                   "printf 'minuto,co2_ppm\\n0,1\\n' > \"$1/s.csv\"; "
                   "\"$2\" --duracao 100000 --serie \"$1/s.csv\" > /dev/null; echo \"status $?\"; "
                   "cat \"$1/s.csv\"; ls -A \"$1\"",
                   "sh", dir.path(), QStringLiteral(ORVASTA_CLI_PATH)});
    QVERIFY(process.waitForFinished(30000));
    if (process.exitCode() == 99) QSKIP("mounting a tmpfs is not allowed here");
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()),
             QStringLiteral("Erro: Não foi possível gravar \"%1/s.csv\": disco cheio.\n")
                 .arg(dir.path()));
    // Three checks in one text: the program's status, the earlier file unchanged, and a folder
    // holding s.csv alone, with no temporary file taking up the small disk.
    QCOMPARE(process.readAllStandardOutput(), QByteArray("status 2\nminuto,co2_ppm\n0,1\ns.csv\n"));
#endif
  }

  // Two runs writing one name at once leave one of the two complete series; a run that loses
  // says why.
  void two_writers_of_one_series() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.csv"));
    const QStringList first = {"--duracao", "150000"};
    // One occupant more than the default of 30, so that the two series differ and the content
    // shows which run it came from, or that it is a mixture of both.
    const QStringList second = {"--duracao", "150000", "--ocupantes", "31"};
    const auto series_of = [](const QStringList& args) {
      Child child;
      child.args = args + QStringList{"--serie", "-"};
      return run_child(child).out;
    };
    const QByteArray first_series = series_of(first);
    const QByteArray second_series = series_of(second);
    const QString lost = QStringLiteral("Erro: Não foi possível gravar \"%1\": ").arg(path);
    // How the two runs overlap is left to the system, so a single trial could pass by luck.
    // Removing the file each time makes both start without an earlier one.
    for (int trial = 0; trial < 6; ++trial) {
      QFile::remove(path);
      QProcess a;
      QProcess b;
      a.start(QStringLiteral(ORVASTA_CLI_PATH), first + QStringList{"--serie", path});
      b.start(QStringLiteral(ORVASTA_CLI_PATH), second + QStringList{"--serie", path});
      QVERIFY(a.waitForFinished(30000) && b.waitForFinished(30000));
      int written = 0;
      for (QProcess* run : {&a, &b}) {
        // CR LF: Windows' text mode, as in run_child.
        const QString err = QString::fromUtf8(run->readAllStandardError())
                                .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // Both runs may succeed, the later one replacing the file of the earlier. One that does
        // not must give the usual single line with a reason; which reason is not fixed, as it
        // depends on the system and the moment.
        if (run->exitCode() == exit_ok) {
          QCOMPARE(err, QString());
          ++written;
        } else {
          QCOMPARE(run->exitCode(), exit_usage);
          QVERIFY2(err.startsWith(lost) && err.endsWith(u".\n") && err.count(u'\n') == 1,
                   qPrintable(err));
        }
      }
      // Two runs that each gave way to the other would leave no file at all, so at least one has
      // to succeed.
      QVERIFY(written >= 1);
      const QByteArray content = read_file(path);
      QVERIFY2(content == first_series || content == second_series,
               qPrintable(QString("trial %1: %2 bytes").arg(trial).arg(content.size())));
      QCOMPARE(leftovers(dir.path(), {QStringLiteral("s.csv")}), QStringList());
    }
  }

  // --saida FILE gets, byte for byte, what the standard output gets without it, and the
  // standard output nothing; a command that stops (status 2) or has no output (a fit that could
  // not be made) leaves an earlier FILE as it was. IN is a batch or a logger's export as the
  // command needs, OUT the output file.
  void output_file_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");  // a batch's; empty: the logger sample
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("written");
    const QStringList fit = {"ajuste", "--co2-externo", "420"};
    QTest::newRow("lote") << QStringList{"lote", "IN"} << QByteArray("ocupantes\n1\n2\n") << exit_ok
                          << true;
    QTest::newRow("lote with a refused row")
        << QStringList{"lote", "IN"} << QByteArray("volume\n0\n220\n") << exit_refused << true;
    QTest::newRow("lote in a spreadsheet's dialect")
        << QStringList{"lote", "--saida-csv", "ponto-e-virgula", "IN"}
        << QByteArray("ocupantes,ach\n1,0.5\n") << exit_ok << true;
    QTest::newRow("lote with a bad header")
        << QStringList{"lote", "IN"} << QByteArray("pessoas\n1\n") << exit_usage << false;
    QTest::newRow("ajuste") << fit + QStringList{"IN"} << QByteArray() << exit_ok << true;
    QTest::newRow("ajuste --json")
        << fit + QStringList{"--json", "IN"} << QByteArray() << exit_ok << true;
    QTest::newRow("ajuste --serie -")
        << fit + QStringList{"--serie", "-", "IN"} << QByteArray() << exit_ok << true;
    QTest::newRow("ajuste that cannot fit")
        << fit + QStringList{"--de", "08:00", "--ate", "08:03", "IN"} << QByteArray()
        << exit_refused << false;
  }

  void output_file() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(int, status);
    QFETCH(bool, written);
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("entrada.csv"));
    write_file(in,
               input.isEmpty() ? read_file(QFINDTESTDATA("../data/loggers/aranetctl.csv")) : input);
    const QString out = dir.filePath(QStringLiteral("saida.txt"));
    const QByteArray earlier = "anterior\n";
    write_file(out, earlier);
    args.replaceInStrings(QRegularExpression(QStringLiteral("^IN$")), in);
    const Run plain = run_args(args);
    QCOMPARE(plain.status, status);
    const Run run = run_args(QStringList{args.front(), "--saida", out} + args.mid(1));
    QCOMPARE(run.status, status);
    QCOMPARE(run.out, std::string());
    QCOMPARE(run.err, plain.err);
    QCOMPARE(read_file(out), written ? QByteArray::fromStdString(plain.out) : earlier);
    if (written) QVERIFY(!plain.out.empty());
    QCOMPARE(leftovers(dir.path(), {"entrada.csv", "saida.txt"}), QStringList());
    // "-" is the standard output itself.
    const Run to_standard_output =
        run_args(QStringList{args.front(), "--saida", "-"} + args.mid(1));
    QCOMPARE(to_standard_output.out, plain.out);
  }

  // --saida-csv ponto-e-virgula writes every series as a spreadsheet in Portuguese reads it:
  // the byte order mark, semicolons and decimal commas, the same figures; virgula is the
  // default. SERIES is the series' file, or "-".
  void series_in_a_spreadsheets_dialect_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("to_file");
    QTest::newRow("one scenario, to a file")
        << QStringList{"--duracao", "30", "--serie", "SERIES"} << true;
    QTest::newRow("one scenario, to the standard output")
        << QStringList{"--duracao", "30", "--serie", "-"} << false;
    // Longer than one piece of the standard output's writes.
    QTest::newRow("one scenario, a long one to the standard output")
        << QStringList{"--duracao", "20000", "--serie", "-"} << false;
    QTest::newRow("ajuste, to a file")
        << QStringList{"ajuste", "--co2-externo", "420", "--serie", "SERIES", "IN"} << true;
    QTest::newRow("ajuste, to the standard output")
        << QStringList{"ajuste", "--co2-externo", "420", "--serie", "-", "IN"} << false;
  }

  void series_in_a_spreadsheets_dialect() {
    QFETCH(QStringList, args);
    QFETCH(bool, to_file);
    QTemporaryDir dir;
    const QString series = dir.filePath(QStringLiteral("serie.csv"));
    args.replaceInStrings(QRegularExpression(QStringLiteral("^SERIES$")), series);
    args.replaceInStrings(QRegularExpression(QStringLiteral("^IN$")),
                          QFINDTESTDATA("../data/loggers/aranetctl.csv"));
    const auto series_of = [&](const QStringList& extra) {
      const qsizetype word = args.front() == u"ajuste" ? 1 : 0;
      const Run run = run_args(args.mid(0, word) + extra + args.mid(word));
      if (run.status != exit_ok) qFatal("%s", run.err.c_str());
      return to_file ? read_file(series) : QByteArray::fromStdString(run.out);
    };
    const QByteArray commas = series_of({});
    QCOMPARE(series_of({"--saida-csv", "virgula"}), commas);
    const QByteArray semicolons = series_of({"--saida-csv", "ponto-e-virgula"});
    QVERIFY(semicolons.startsWith("\xEF\xBB\xBF"));
    QVERIFY(commas.contains('.') && commas.count(',') > 2);
    QByteArray expected = commas;
    expected.replace(',', ';').replace('.', ',');
    QCOMPARE(semicolons, "\xEF\xBB\xBF" + expected);
  }

  // No output is written onto the input, however it names it: a series or an output file by
  // the same path, another spelling, a hard or a symbolic link, or the standard output (appended
  // to, as cat refuses it; with > the shell has already emptied the file, and the message is
  // the same). The input stays byte for byte; another file, or a pipe, is no such case.
  // In the arguments, IN is the input's name in the working folder and OUT the output's.
  void input_is_output_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("out");       // how OUT names a file: the input's name, a link, ...
    QTest::addColumn<QString>("redirect");  // the standard output: "", ">> IN", "> IN", "< IN"
    QTest::addColumn<bool>("same");
    const QStringList fit = {"ajuste", "--co2-externo", "420"};
    QTest::newRow("lote IN >> IN") << QStringList{"lote", "IN"} << ""
                                   << ">> IN" << true;
    QTest::newRow("lote - < IN >> IN") << QStringList{"lote", "-"} << ""
                                       << "< IN >> IN" << true;
    QTest::newRow("lote IN >> OTHER") << QStringList{"lote", "IN"} << ""
                                      << ">> OTHER" << false;
    QTest::newRow("ajuste --serie IN IN") << fit + QStringList{"--serie", "OUT", "IN"} << "IN"
                                          << "" << true;
    QTest::newRow("ajuste --serie ./IN IN") << fit + QStringList{"--serie", "OUT", "IN"} << "./IN"
                                            << "" << true;
    QTest::newRow("ajuste --serie IN by its full path")
        << fit + QStringList{"--serie", "OUT", "IN"} << "full path"
        << "" << true;
    QTest::newRow("ajuste --serie HARD-LINK IN")
        << fit + QStringList{"--serie", "OUT", "IN"} << "hard link"
        << "" << true;
    QTest::newRow("ajuste --serie SYMBOLIC-LINK IN")
        << fit + QStringList{"--serie", "OUT", "IN"} << "symbolic link"
        << "" << true;
    QTest::newRow("ajuste --serie IN - < IN") << fit + QStringList{"--serie", "OUT", "-"} << "IN"
                                              << "< IN" << true;
    QTest::newRow("ajuste IN >> IN") << fit + QStringList{"IN"} << ""
                                     << ">> IN" << true;
    QTest::newRow("ajuste --serie - IN >> IN") << fit + QStringList{"--serie", "-", "IN"} << ""
                                               << ">> IN" << true;
    QTest::newRow("ajuste IN > IN") << fit + QStringList{"IN"} << ""
                                    << "> IN" << true;
    QTest::newRow("lote --saida IN IN") << QStringList{"lote", "--saida", "OUT", "IN"} << "IN"
                                        << "" << true;
    QTest::newRow("ajuste --saida SYMBOLIC-LINK IN")
        << fit + QStringList{"--saida", "OUT", "IN"} << "symbolic link"
        << "" << true;
    // The standard output gets nothing with --saida.
    QTest::newRow("ajuste --saida OTHER IN >> IN")
        << fit + QStringList{"--saida", "OUT", "IN"} << "other"
        << ">> IN" << false;
    QTest::newRow("ajuste --serie OTHER IN >> OTHER")
        << fit + QStringList{"--serie", "OUT", "IN"} << "other"
        << ">> OTHER" << false;
  }

  void input_is_output() {
    QFETCH(QStringList, args);
    QFETCH(QString, out);
    QFETCH(QString, redirect);
    QFETCH(bool, same);
    QTemporaryDir dir;
    const bool batch = args.front() == u"lote";
    const QString in_name = batch ? QStringLiteral("lote.csv") : QStringLiteral("export.csv");
    const QString path = dir.filePath(in_name);
    const QByteArray input = batch ? QByteArray("ocupantes\n1\n2\n")
                                   : read_file(QFINDTESTDATA("../data/loggers/aranetctl.csv"));
    QVERIFY(!input.isEmpty());
    write_file(path, input);
    QString out_name = out;
    namespace fs = std::filesystem;
    const fs::path native = fs::path(path.toStdU16String());
    if (out == u"IN") out_name = in_name;
    if (out == u"./IN") out_name = QStringLiteral("./") + in_name;
    if (out == u"full path") out_name = path;
    if (out == u"other") out_name = QStringLiteral("serie.csv");
    if (out == u"hard link" || out == u"symbolic link") {
      out_name = QStringLiteral("link.csv");
      const fs::path link = native.parent_path() / "link.csv";
      std::error_code error;
      if (out == u"hard link") {
        fs::create_hard_link(native, link, error);
      } else {
        fs::create_symlink(native.filename(), link, error);
      }
      if (error) QSKIP(qPrintable(QString::fromStdString("no link here: " + error.message())));
    }
    Child child;
    child.working_directory = dir.path();
    for (const QString& arg : args) {
      child.args << (arg == u"IN" ? in_name : arg == u"OUT" ? out_name : arg);
    }
    if (redirect.contains(u"< IN")) child.input_file = path;
    if (redirect.contains(u">")) {
      child.output_file =
          redirect.contains(u"OTHER") ? dir.filePath(QStringLiteral("outro.txt")) : path;
      child.append = redirect.contains(u">>");
    }
    const Ran ran = run_child(child);
    if (same) {
      QCOMPARE(ran.err, QStringLiteral("Erro: A entrada e a saída são o mesmo arquivo.\n"));
      QCOMPARE(ran.status, exit_usage);
      QCOMPARE(ran.out, QByteArray());
      // What > left: the shell emptied the file before the program started.
      QCOMPARE(read_file(path),
               redirect.contains(u"> IN") && !redirect.contains(u">>") ? QByteArray() : input);
      QCOMPARE(leftovers(dir.path(), {in_name, QStringLiteral("link.csv")}), QStringList());
    } else {
      QCOMPARE(ran.err, QString());
      QCOMPARE(ran.status, exit_ok);
      QCOMPARE(read_file(path), input);
      QVERIFY(!read_file(child.output_file).isEmpty());
    }
  }

  // The line a message names is the one a text editor shows: a lone CR ends a line inside
  // quotes too.
  void line_numbers_as_an_editor_shows_them() {
    QTemporaryDir dir;
    Child child;
    child.args = {"lote", "-"};
    child.input_file = dir.filePath(QStringLiteral("lote.csv"));
    write_file(child.input_file, "ocupantes,modo\r\"1\r2\",x\r5\r");
    const Ran ran = run_child(child);
    QCOMPARE(ran.status, exit_refused);
    const auto rows = read_csv(ran.out.toStdString());
    QCOMPARE(rows.size(), std::size_t{3});
    QCOMPARE(rows[2][erro_column], std::string("Erro: A linha 4 tem 1 campo; o cabeçalho tem 2."));
  }

  // Short of memory the program says so and stops with status 2; a batch first writes every
  // row it completed, in order. Many threads within a bounded address space are no shortage.
  void out_of_memory_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("limit_mib");
    QTest::addColumn<QString>("message");  // empty: the run completes
    QTest::newRow("small series within the limit")
        << QStringList{"--duracao", "1000", "--serie", "%1/s.csv"} << QByteArray() << 16 << "";
    QTest::newRow("long series past the limit")
        << QStringList{"--duracao", "1000000", "--serie", "%1/s.csv"} << QByteArray() << 16
        << "Erro: memória insuficiente para simular 1000000 minutos.";
    // Rows within the record limit whose fields take more memory than there is: 500,000 to a
    // row, each a string of its own.
    QByteArray big = small_batch(4096);
    // One such row is 1,000,000 bytes of text but 500,001 strings, the last comma leaving an empty
    // one. At 32 bytes for an empty or short string, as in GNU's library on 64-bit systems, that
    // is 16 MB for a single row, half of what the process may have.
    QByteArray many_fields;
    for (int i = 0; i < 500'000; ++i) many_fields += "1,";
    for (int i = 0; i < 40; ++i) big += many_fields + '\n';
    QTest::newRow("small batch within the limit")
        << QStringList{"lote", "--threads", "4", "-"} << small_batch(4096) << 32 << "";
    QTest::newRow("large rows past the limit")
        << QStringList{"lote", "--threads", "1", "-"} << big << 32 << "linhas";
    QTest::newRow("large rows past the limit, 4 threads")
        << QStringList{"lote", "--threads", "4", "-"} << big << 32 << "linhas";
    // More input than the memory allowed, every field given: the batch holds a few chunks at a
    // time, whatever the size of its input.
    QByteArray wide =
        "volume,ach,area-porta,abertura-porta,area-janela,abertura-janela,"
        "co2-externo,co2-inicial,ocupantes,taxa-co2,duracao,modo\n";
    // Every column is filled with changing values of about the same length, some 50 bytes a row,
    // so 800,000 rows exceed the 32 MiB allowed. A program that gathered the whole input, or all
    // its results, before writing could not finish.
    for (int i = 0; i < 800'000; ++i) {
      wide += QByteArray::number(100 + i % 400) + ".5,0." + QByteArray::number(10 + i % 90) +
              ",1.9,25,6.5,10,410," + QByteArray::number(500 + i % 500) + ',' +
              QByteArray::number(1 + i % 60) + ",7.5,60,dispersao\n";
    }
    QTest::newRow("40 MB of rows in 32 MB, 4 threads")
        << QStringList{"lote", "--threads", "4", "-"} << wide << 32 << "";
    // Each row runs the longest duration, so that the threads are kept busy side by side and their
    // memory is needed at the same time.
    QByteArray long_rows = "duracao\n";
    for (int i = 0; i < 600; ++i) long_rows += "1000000\n";
    // Heaps of 64 MiB for each thread would reserve 16 GiB for 256 of them, four times the 3906
    // MiB given here, so the run completes only if the heaps are bounded.
    QTest::newRow("256 threads in 4 GB")
        << QStringList{"lote", "--threads", "256", "-"} << long_rows << 3906 << "";
    QTest::newRow("16 threads in 600 MB")
        << QStringList{"lote", "--threads", "16", "-"} << long_rows << 586 << "";
  }

  void out_of_memory() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(int, limit_mib);
    QFETCH(QString, message);
    NEEDS_POSIX_LIMITS();
    NEEDS_PLAIN_BUILD();
    QTemporaryDir dir;
    Child child;
    for (QString arg : args) child.args << arg.replace(QStringLiteral("%1"), dir.path());
    if (!input.isEmpty()) {
      child.input_file = dir.filePath(QStringLiteral("lote.csv"));
      write_file(child.input_file, input);
    }
    child.memory_limit = static_cast<std::uint64_t>(limit_mib) << 20;
    const Ran ran = run_child(child);
    const bool batch = args.front() == u"lote";
    if (message.isEmpty()) {
      QCOMPARE(ran.err, QString());
      QCOMPARE(ran.status, exit_ok);
      if (batch) QCOMPARE(qsizetype(read_csv(ran.out.toStdString()).size()), input.count('\n'));
      return;
    }
    QCOMPARE(ran.status, exit_usage);
    if (!batch) {
      QCOMPARE(ran.err, message + u'\n');
      QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("s.csv"))));
      QCOMPARE(leftovers(dir.path(), {}), QStringList());
      return;
    }
    // The rows it says it wrote are there, whole, in order, the small ones at least.
    const QRegularExpression said(
        QStringLiteral("^Erro: memória insuficiente; (\\d+) linhas gravadas\\.\n$"));
    const QRegularExpressionMatch match = said.match(ran.err);
    QVERIFY2(match.hasMatch(), qPrintable(ran.err));
    const std::size_t written = match.captured(1).toULongLong();
    QVERIFY(written >= 4096);
    const auto rows = read_csv(ran.out.toStdString());
    QCOMPARE(rows.size(), written + 1);
    for (std::size_t i = 1; i <= 4096; ++i) {
      QCOMPARE(rows[i][cell_of(Field::occupants)], std::to_string((i - 1) % 40));
      QCOMPARE(rows[i][erro_column], std::string());
    }
    QVERIFY(ran.out.endsWith('\n'));
  }

  // The program itself: arguments, standard input and the exit status.
  void as_a_process() {
    QProcess process;
    // The batch comes through a pipe here and not from a file, with several threads at work, and
    // the exit status is the one a shell would see. The second row, 1.5 occupants, is refused
    // because that field takes whole numbers.
    process.start(QStringLiteral(ORVASTA_CLI_PATH), {"lote", "--threads", "4", "-"});
    process.write("ocupantes\n10\n1.5\n");
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), exit_refused);
    const auto rows = read_csv(process.readAllStandardOutput().toStdString());
    QCOMPARE(rows.size(), std::size_t{3});
    QCOMPARE(rows[2][erro_column], std::string(parse_error_message));

    // The same object may be started again once its first process has finished, and the output
    // read below belongs to the new run.
    process.start(QStringLiteral(ORVASTA_CLI_PATH), {"--bogus"});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), exit_usage);
    QVERIFY(process.readAllStandardOutput().isEmpty());
  }
};

// Builds a main() without a graphical application, so the tests run on a machine without a
// display. The include after it is needed because a class with Q_OBJECT stands in this source file
// and not in a header: it brings in the code Qt's moc makes for it.
QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
