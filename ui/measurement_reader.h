#pragma once
// Reading a logger's record on a thread of its own, so that the window keeps answering: one
// read at a time, a newer one dropping the one under way.

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "import/logger_file.h"

class QTimer;

namespace orvasta {

class BusyCursor;

// What one read gave: the record, or the sentences that say why there is none.
struct RecordRead {
  QString path;
  QString name;  // the file's name without its folder
  import::LoggerRequest request;
  // The reader's warnings, as the command line shows them ("Aviso: ..."), in order.
  std::vector<std::string> notes;
  // The whole "Erro: ..." sentence when there is no record; the file is then to be ignored.
  std::optional<std::string> failure;
  std::shared_ptr<const import::LoggerFile> file;
  // The header's cells, for choosing a column by hand; empty when none was found.
  QStringList columns;
};

// Reads a file by its path, each read on a thread of the project's (platform::Thread: a read
// only allocates and parses, it needs no event loop of its own). The window's thread looks at
// the read's progress a few times a second; past half a second it signals the readings counted.
// A read that ends posts a look to the window's thread, which then signals it. The busy pointer
// shows while a read is under way.
class RecordReader : public QObject {
  Q_OBJECT

 public:
  explicit RecordReader(QObject* parent = nullptr);
  ~RecordReader() override;  // drops every read and waits for their threads

  // Starts reading `path`; a read under way is dropped (its input ends at once and its result
  // is never signalled).
  void read(const QString& path, const import::LoggerRequest& request);
  bool reading() const { return current_ != nullptr; }

 signals:
  // The file's name and how many readings were met so far; only for a read past half a second.
  void progressed(const QString& name, quint64 readings);
  void finished(const std::shared_ptr<const RecordRead>& read);

 private:
  struct Job;
  void look();

  std::shared_ptr<Job> current_;
  std::vector<std::shared_ptr<Job>> dropped_;
  QTimer* timer_ = nullptr;
  std::unique_ptr<BusyCursor> busy_;
};

}  // namespace orvasta
