#include "ui/measurement_reader.h"

#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <istream>
#include <new>
#include <sstream>
#include <streambuf>

#include "import/csv.h"
#include "import/text.h"
#include "platform/file_error.h"
#include "platform/files.h"
#include "platform/threads.h"
#include "qt_bridge/qt_text.h"
#include "ui/busy_cursor.h"

namespace orvasta {

using import::LoggerRequest;

struct RecordReader::Job {
  std::atomic<bool> dropped{false};
  std::atomic<bool> done{false};
  std::atomic<std::uint64_t> line_breaks{0};
  QElapsedTimer started;
  RecordRead result;  // written by the thread until `done`, read by the window's after
  std::optional<platform::Thread> thread;
};

namespace {

// Thrown out of underflow(): a stream turns an exception of its buffer into badbit, which is
// how a failed read differs from the end of the input.
struct ReadFailed {};

// The file's bytes as the reader pulls them, counting line breaks on the way (each chunk as it
// comes, so the count is of the bytes read so far), and ending the input when the read is
// dropped.
class CountingInput : public std::streambuf {
 public:
  CountingInput(platform::InputFile file, std::atomic<std::uint64_t>& line_breaks,
                const std::atomic<bool>& dropped)
      : file_(std::move(file)),
        buffer_(std::size_t{1} << 16),
        line_breaks_(line_breaks),
        dropped_(dropped) {}

  const std::optional<platform::Error>& error() const { return error_; }
  // The input's first bytes, where its header stands.
  const std::string& start() const { return start_; }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (error_) throw ReadFailed{};
    if (dropped_.load(std::memory_order_relaxed)) return traits_type::eof();
    auto read = file_.read(buffer_.data(), buffer_.size());
    if (const platform::Error* error = platform::error_of(read)) {
      error_ = *error;
      throw ReadFailed{};
    }
    const std::size_t count = std::get<std::size_t>(read);
    if (count == 0) return traits_type::eof();
    if (start_.size() < import::encoding_window) {
      start_.append(buffer_.data(), std::min(count, import::encoding_window - start_.size()));
    }
    const auto breaks = std::count(buffer_.data(), buffer_.data() + count, '\n');
    line_breaks_.fetch_add(static_cast<std::uint64_t>(breaks), std::memory_order_relaxed);
    setg(buffer_.data(), buffer_.data(), buffer_.data() + count);
    return traits_type::to_int_type(*gptr());
  }

 private:
  platform::InputFile file_;
  std::vector<char> buffer_;
  std::atomic<std::uint64_t>& line_breaks_;
  const std::atomic<bool>& dropped_;
  std::optional<platform::Error> error_;
  std::string start_;
};

// Title lines above a header are looked through up to this many, as the reader does.
constexpr int most_header_lines = 10;

// The header's cells, from the input's first bytes: the first of the first lines that names a
// time or a CO₂ column, else the first line.
QStringList header_columns(const std::string& start) {
  std::istringstream in(start);
  import::CsvReader reader(in, import::CsvReader::detect);
  import::CsvRecord record;
  std::optional<std::vector<std::string>> first;
  for (int k = 0; k < most_header_lines && reader.next(record); ++k) {
    if (!first) first = record.fields;
    if (import::find_time_column(record.fields) || import::find_co2_column(record.fields)) {
      first = record.fields;
      break;
    }
  }
  QStringList columns;
  if (first) {
    for (const std::string& cell : *first) columns << to_qstring(cell);
  }
  return columns;
}

// The reader's sentence, pointing to the tab's controls where one helps, as the command line
// points to its options.
std::string reading_error_text(const import::ImportError& error) {
  switch (error.kind) {
    case import::ErrorKind::no_time_column:
      return import::error_text(error, "; escolha-a em \"Coluna do horário\"");
    case import::ErrorKind::no_co2_column:
      return import::error_text(error, "; escolha-a em \"Coluna do CO₂\"");
    case import::ErrorKind::unreadable_time:
      return import::error_text(error, " (indique o \"Formato da data\")");
    default:
      return import::error_text(error);
  }
}

void read_file(RecordRead& result, std::atomic<std::uint64_t>& line_breaks,
               const std::atomic<bool>& dropped) {
  const std::string path = to_std_string(result.path);
  auto opened = platform::InputFile::open(path);
  if (const platform::Error* error = platform::error_of(opened)) {
    result.failure = "Erro: Não foi possível abrir " + import::quoted(path) + ": " +
                     std::string(platform::reason(error->cause)) + ".";
    return;
  }
  CountingInput buffer(std::get<platform::InputFile>(std::move(opened)), line_breaks, dropped);
  std::istream in(&buffer);
  import::LoggerReading reading = import::read_logger_file(in, result.request);
  if (reading.encoding == import::TextEncoding::windows_1252) {
    result.notes.emplace_back(import::windows_1252_note);
  }
  if (import::is_utf16(reading.encoding)) result.notes.emplace_back(import::utf16_note);
  for (const import::ImportNote& note : reading.file.notes) {
    result.notes.push_back(import::note_text(note));
  }
  if (reading.error) {
    if (reading.error->kind == import::ErrorKind::read_failed && buffer.error()) {
      result.failure =
          "Erro: Falha ao ler a entrada: " + std::string(platform::reason(buffer.error()->cause)) +
          ".";
    } else {
      result.failure = reading_error_text(*reading.error);
    }
    return;
  }
  // Fewer readings make no record to fit or to draw: refused as ajuste refuses them.
  if (reading.file.series.points.size() < 3) {
    result.failure = "Erro: O arquivo tem menos de 3 leituras com horário e CO₂.";
    return;
  }
  result.file = std::make_shared<const import::LoggerFile>(std::move(reading.file));
  result.columns = header_columns(buffer.start());
}

void run_job(RecordRead& result, std::atomic<std::uint64_t>& line_breaks,
             const std::atomic<bool>& dropped) {
  try {
    read_file(result, line_breaks, dropped);
  } catch (const std::bad_alloc&) {
    result.file.reset();
    result.failure = import::error_text(import::ImportError{});
  }
}

// The reader allocates on the heap; its frames are few and small.
constexpr std::size_t reading_stack_bytes = std::size_t{4} << 20;
// How often the window's thread looks at a read, and from when on it shows its progress.
constexpr int look_interval_ms = 50;
constexpr qint64 progress_after_ms = 500;

}  // namespace

RecordReader::RecordReader(QObject* parent) : QObject(parent), timer_(new QTimer(this)) {
  timer_->setInterval(look_interval_ms);
  connect(timer_, &QTimer::timeout, this, &RecordReader::look);
}

RecordReader::~RecordReader() {
  if (current_) dropped_.push_back(std::move(current_));
  for (const auto& job : dropped_) job->dropped = true;
  dropped_.clear();  // each job's thread is joined with it
}

void RecordReader::read(const QString& path, const LoggerRequest& request) {
  if (current_) {
    current_->dropped = true;
    dropped_.push_back(std::move(current_));
  }
  auto job = std::make_shared<Job>();
  job->result.path = path;
  job->result.name = QFileInfo(path).fileName();
  job->result.request = request;
  job->started.start();
  Job* raw = job.get();
  // The read's end is shown at once, not at the next look: the thread posts a look to the
  // window's. It cannot outlive this reader, whose destructor joins every job's thread.
  std::optional<platform::Thread> thread = platform::Thread::start(
      [this, raw] {
        run_job(raw->result, raw->line_breaks, raw->dropped);
        raw->done.store(true, std::memory_order_release);
        QMetaObject::invokeMethod(this, &RecordReader::look, Qt::QueuedConnection);
      },
      reading_stack_bytes);
  if (thread) job->thread.emplace(std::move(*thread));
  // Without a thread to be had, the window's thread reads it.
  if (!job->thread) {
    run_job(job->result, job->line_breaks, job->dropped);
    job->done = true;
  }
  current_ = std::move(job);
  if (!busy_) busy_ = std::make_unique<BusyCursor>();
  timer_->start();
}

void RecordReader::look() {
  std::erase_if(dropped_, [](const std::shared_ptr<Job>& job) {
    return job->done.load(std::memory_order_acquire);
  });
  if (!current_) {
    if (dropped_.empty()) timer_->stop();
    return;
  }
  if (!current_->done.load(std::memory_order_acquire)) {
    if (current_->started.elapsed() >= progress_after_ms) {
      const std::uint64_t breaks = current_->line_breaks.load(std::memory_order_relaxed);
      // The header's line is no reading.
      emit progressed(current_->result.name, breaks > 0 ? breaks - 1 : 0);
    }
    return;
  }
  const std::shared_ptr<Job> job = std::move(current_);
  if (job->thread) job->thread->join();
  busy_.reset();
  if (dropped_.empty()) timer_->stop();
  emit finished(std::shared_ptr<const RecordRead>(job, &job->result));
}

}  // namespace orvasta
