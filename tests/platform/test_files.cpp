// The file work's promises as the command line's series file and the report rely on them: a
// file is replaced whole or not at all, with the reason of a failure; special files and folders
// are refused; turns are taken; what a stopped program left is cleaned up, and nothing else.
#include <QtGlobal>
#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <future>
#include <thread>

#include "platform/files.h"

using namespace orvasta::platform;

namespace {

// Paths go to the platform functions as UTF-8 bytes with the system's own separators, so the
// accented names in these tests reach them unchanged.
std::string path_of(const QString& path) { return QDir::toNativeSeparators(path).toStdString(); }

// A file that cannot be opened gives a marker text instead of an empty array, so a comparison
// cannot take it for an empty file.
QByteArray read_all(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The local QFile is closed on return, which flushes its buffer, so the callers' next step finds
// the content on disk.
bool put(const QString& path, const QByteArray& content) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

// System and Hidden are needed to list FIFOs, dangling links and dot files, which a plain listing
// omits. The order by name makes two listings comparable with a single equality check.
QStringList entries(const QString& folder) {
  return QDir(folder).entryList(
      QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System | QDir::Hidden, QDir::Name);
}

}  // namespace

// The data table stores Cause in a typed column, which needs it known to Qt's meta-type system.
// The macro has to stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(orvasta::platform::Cause)

class TestFiles : public QObject {
  Q_OBJECT

 private slots:
  // QtTest calls this before every test function and every data row. Emplacing destroys the
  // previous temporary folder and its content, so each row starts from an empty one.
  void init() { root_.emplace(); }

  // What stands at the name before, and what replace_file makes of it.
  void replace_file_whole_or_not_at_all_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("written");
    QTest::addColumn<Cause>("cause");
    QTest::newRow("nothing") << ""
                             << "s.csv" << true << Cause::system;
    QTest::newRow("an earlier file") << "file"
                                     << "s.csv" << true << Cause::system;
    QTest::newRow("a name with accents") << ""
                                         << "série ç.csv" << true << Cause::system;
    QTest::newRow("a folder") << "folder"
                              << "s.csv" << false << Cause::is_folder;
    QTest::newRow("in a missing folder") << ""
                                         << "falta/s.csv" << false << Cause::missing_folder;
    QTest::newRow("under a file") << "file"
                                  << "s.csv/x.csv" << false << Cause::not_a_folder;
    QTest::newRow("a folder's path") << ""
                                     << "pasta/" << false << Cause::is_folder;
    // Windows' programs keep a file marked read-only; a POSIX file's mode does not keep its
    // name in a writable folder from being replaced.
#ifdef Q_OS_WIN
    QTest::newRow("a read-only file") << "read-only"
                                      << "s.csv" << false << Cause::read_only_file;
#else
    QTest::newRow("a read-only file") << "read-only"
                                      << "s.csv" << true << Cause::system;
#endif
#ifndef Q_OS_WIN
    QTest::newRow("a FIFO") << "fifo"
                            << "s.csv" << false << Cause::not_regular_file;
    QTest::newRow("a link to nothing") << "dangling"
                                       << "s.csv" << false << Cause::not_regular_file;
    QTest::newRow("a link to a folder") << "folder-link"
                                        << "s.csv" << false << Cause::is_folder;
#endif
  }
  void replace_file_whole_or_not_at_all() {
    QFETCH(QString, before);
    QFETCH(QString, name);
    QFETCH(bool, written);
    QFETCH(Cause, cause);
    const QString target = root_->filePath(QStringLiteral("s.csv"));
    if (before == "file" || before == "read-only") QVERIFY(put(target, "earlier series"));
    if (before == "read-only") QVERIFY(QFile::setPermissions(target, QFile::ReadOwner));
    if (before == "folder") QVERIFY(QDir().mkpath(target));
#ifndef Q_OS_WIN
    if (before == "fifo") QCOMPARE(::mkfifo(QFile::encodeName(target), 0600), 0);
    if (before == "dangling") QVERIFY(QFile::link(root_->filePath("nowhere"), target));
    if (before == "folder-link") {
      QVERIFY(QDir().mkpath(root_->filePath("elsewhere")));
      QVERIFY(QFile::link(root_->filePath("elsewhere"), target));
    }
#endif
    const QStringList was = entries(root_->path());
    const bool earlier_file = before == "file" || before == "read-only";
    const QByteArray earlier = earlier_file ? read_all(target) : QByteArray();

    const std::string bytes(100000, 'x');
    const auto outcome = replace_file(path_of(root_->filePath(name)), bytes);
    if (before == "read-only") QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(std::holds_alternative<FileId>(outcome), written);
    if (written) {
      QCOMPARE(read_all(root_->filePath(name)), QByteArray::fromStdString(bytes));
      QCOMPARE(identity_of(path_of(root_->filePath(name))), std::get<FileId>(outcome));
    } else {
      QCOMPARE(std::get<Error>(outcome).cause, cause);
      QCOMPARE(entries(root_->path()), was);
      if (earlier_file) QCOMPARE(read_all(target), earlier);
    }
    // No temporary file is left beside it, whatever the outcome.
    for (const QString& entry : entries(root_->path()))
      QVERIFY2(!entry.contains('.') || entry.endsWith(".csv"), qPrintable(entry));
  }

  // A link to a regular file is written through: the link stays, its target gets the content.
  void a_link_to_a_file_is_written_through() {
#ifdef Q_OS_WIN
    QSKIP("on Windows a link in the file's place is refused (the report's tests)");
#else
    const QString target = root_->filePath(QStringLiteral("kept.csv"));
    QVERIFY(put(target, "old"));
    const QString link = root_->filePath(QStringLiteral("s.csv"));
    QVERIFY(QFile::link(target, link));
    QVERIFY(std::holds_alternative<FileId>(replace_file(path_of(link), "new")));
    // A replacement that renamed a new file over the link would pass the content check through the
    // link but fail here.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(read_all(target), QByteArray("new"));
#endif
  }

  // A file's identity is the same by every name it has (another spelling, a hard or a symbolic
  // link) and through an opened file; another file with the same bytes, a copy, is another
  // file, and a missing one has none.
  void identity_by_every_name_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("same");
    QTest::newRow("its name") << "dados.csv" << true;
    QTest::newRow("through . and ..") << "./sub/../dados.csv" << true;
    QTest::newRow("a hard link") << "duro.csv" << true;
    QTest::newRow("a symbolic link") << "simbolico.csv" << true;
    QTest::newRow("a copy") << "copia.csv" << false;
    QTest::newRow("nothing") << "nada.csv" << false;
  }

  void identity_by_every_name() {
    QFETCH(QString, name);
    QFETCH(bool, same);
    namespace fs = std::filesystem;
    const QString path = root_->filePath(QStringLiteral("dados.csv"));
    QVERIFY(put(path, "horario,co2\n"));
    QVERIFY(put(root_->filePath(QStringLiteral("copia.csv")), "horario,co2\n"));
    QVERIFY(QDir(root_->path()).mkdir(QStringLiteral("sub")));
    const fs::path folder(root_->path().toStdU16String());
    std::error_code error;
    if (name == u"duro.csv") fs::create_hard_link(folder / "dados.csv", folder / "duro.csv", error);
    if (name == u"simbolico.csv") fs::create_symlink("dados.csv", folder / "simbolico.csv", error);
    if (error) QSKIP(qPrintable(QString::fromStdString("no link here: " + error.message())));

    const auto id = identity_of(path_of(path));
    QVERIFY(id.has_value());
    const std::string other = path_of(root_->path() + u'/' + name);
    QCOMPARE(identity_of(other) == id, same);
    auto opened = InputFile::open(other);
    if (name != u"nada.csv") QCOMPARE(std::get<InputFile>(opened).identity() == id, same);
  }

  // A file another program holds open. On Windows one held as viewers do without sharing its
  // deletion is refused with that reason and stays; one whose deletion is shared is replaced
  // under its reader where the system renames with POSIX semantics, and refused with the same
  // reason where it does not. Elsewhere the reader keeps the earlier content.
  void a_file_held_open_elsewhere_data() {
    QTest::addColumn<bool>("shares_deletion");
    QTest::newRow("deletion not shared") << false;
    QTest::newRow("deletion shared") << true;
  }
  void a_file_held_open_elsewhere() {
    QFETCH(bool, shares_deletion);
    const QString path = root_->filePath(QStringLiteral("s.csv"));
    QVERIFY(put(path, "earlier"));
#ifdef Q_OS_WIN
    HANDLE held = ::CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), GENERIC_READ,
                                FILE_SHARE_READ | (shares_deletion ? FILE_SHARE_DELETE : 0),
                                nullptr, OPEN_EXISTING, 0, nullptr);
    QVERIFY(held != INVALID_HANDLE_VALUE);
    const auto outcome = replace_file(path_of(path), "later");
    char seen[16] = {};
    DWORD read = 0;
    const bool held_read = ::ReadFile(held, seen, sizeof seen, &read, nullptr) != 0;
    ::CloseHandle(held);
    QVERIFY(held_read);
    QCOMPARE(QByteArray(seen, static_cast<int>(read)), QByteArray("earlier"));
    if (std::holds_alternative<FileId>(outcome)) {
      // Only a rename with POSIX semantics replaces a file that is open.
      QVERIFY(shares_deletion);
      QCOMPARE(read_all(path), QByteArray("later"));
      qInfo("a file open with its deletion shared was replaced by a POSIX rename");
    } else {
      if (shares_deletion) qInfo("no rename with POSIX semantics here: the file was refused");
      QCOMPARE(std::get<Error>(outcome).cause, Cause::in_use);
      QCOMPARE(reason(Cause::in_use), std::string_view("o arquivo está aberto em outro programa"));
      QCOMPARE(read_all(path), QByteArray("earlier"));
    }
#else
    Q_UNUSED(shares_deletion);
    QFile reader(path);
    QVERIFY(reader.open(QIODevice::ReadOnly));
    QVERIFY(std::holds_alternative<FileId>(replace_file(path_of(path), "later")));
    QCOMPARE(reader.readAll(), QByteArray("earlier"));
    QCOMPARE(read_all(path), QByteArray("later"));
#endif
    QCOMPARE(entries(root_->path()), QStringList{QStringLiteral("s.csv")});
  }

  // Two writers of one name at once: the name always holds one whole content, never a mix, and
  // a writer that loses a race says so.
  void two_writers_leave_one_whole_file() {
    const std::string path = path_of(root_->filePath(QStringLiteral("s.csv")));
    // The two contents differ in letter and length, so a mix matches neither: 200,000 b's written
    // over the a's, for example, would leave 100,000 a's at the end.
    const std::string a(300000, 'a');
    const std::string b(200000, 'b');
    // Counts only failures other than a lost race. The threads record here and the main thread
    // checks after joining them; it is atomic because both may add to it.
    std::atomic<int> refused{0};
    const auto writer = [&](const std::string& content) {
      for (int i = 0; i < 100; ++i) {
        const auto outcome = replace_file(path, content);
        if (const Error* error = error_of(outcome)) {
          if (error->cause != Cause::changed && error->cause != Cause::in_use) {
            ++refused;
            qWarning("%s", error->detail.c_str());
          }
        }
      }
    };
    std::thread first(writer, std::cref(a));
    std::thread second(writer, std::cref(b));
    // Both joins come before the first check: a failing check returns, and destroying a thread
    // that is still joinable ends the program.
    first.join();
    second.join();
    QCOMPARE(refused.load(), 0);
    const QByteArray now = read_all(QString::fromStdString(path));
    QVERIFY(now == QByteArray::fromStdString(a) || now == QByteArray::fromStdString(b));
    QCOMPARE(entries(root_->path()), QStringList{QStringLiteral("s.csv")});
  }

  void make_folders_and_read_regular_files() {
    const QString deep = root_->filePath(QStringLiteral("a/b c/ção"));
    QVERIFY(std::holds_alternative<Done>(make_folders(path_of(deep))));
    QVERIFY(QFileInfo(deep).isDir());
    // Asking again for folders that already exist is a success, not an error.
    QVERIFY(std::holds_alternative<Done>(make_folders(path_of(deep))));
    QVERIFY(put(root_->filePath(QStringLiteral("f")), "content"));
    const auto under_file = make_folders(path_of(root_->filePath(QStringLiteral("f/g"))));
    QCOMPARE(std::get<Error>(under_file).cause, Cause::not_a_folder);

    const auto read = [&](const char* name, std::uint64_t max) {
      return read_regular_file(path_of(root_->filePath(QString::fromUtf8(name))), max);
    };
    // "content" is 7 bytes, so a limit of 100 returns it whole and a limit of 3 refuses it instead
    // of cutting it short.
    QCOMPARE(std::get<std::string>(read("f", 100)), std::string("content"));
    QCOMPARE(std::get<Error>(read("f", 3)).cause, Cause::too_large);
    QCOMPARE(std::get<Error>(read("missing", 100)).cause, Cause::missing_file);
    // The cause tells a missing file from a missing folder on the way to it.
    QCOMPARE(std::get<Error>(read("missing/f", 100)).cause, Cause::missing_folder);
    QCOMPARE(std::get<Error>(read("a", 100)).cause, Cause::is_folder);
  }

  // One lock per folder at a time, across threads as across programs; waiting is bounded.
  void a_folder_is_locked_by_one_at_a_time() {
    auto opened = Folder::open(path_of(root_->path()));
    // A reference into the variant above, which must therefore outlive every use of it.
    const Folder& folder = std::get<Folder>(opened);
    std::promise<void> held;
    std::promise<void> release;
    // The holder opens the folder for itself, so the two sides compete through separate Folder
    // objects, as two programs would. Its lock lives until the lambda returns, after "release" is
    // set.
    std::thread holder([&] {
      auto again = Folder::open(path_of(root_->path()));
      auto lock = std::get<Folder>(again).lock(std::chrono::milliseconds(1000));
      held.set_value();
      release.get_future().wait();
    });
    // Without this wait the main thread could take the lock first and the busy check would depend
    // on timing.
    held.get_future().wait();
    const auto waited = folder.lock(std::chrono::milliseconds(200));
    QCOMPARE(std::get<Error>(waited).cause, Cause::busy);
    // Has to precede the join, as the holder waits for it before ending.
    release.set_value();
    holder.join();
    const auto taken = folder.lock(std::chrono::milliseconds(200));
    QVERIFY(std::holds_alternative<FolderLock>(taken));
    QVERIFY(std::get<FolderLock>(taken).holds());
    // Checked while the lock is still held: locking adds no entry to the folder.
    QCOMPARE(entries(root_->path()), QStringList());
  }

  // Only "<name>.XXXXXX" regular files of the names given are leftovers.
  void leftovers_and_only_they_are_removed() {
    // AbC123 and x9Y8z7 have six characters after a given name and go. "bak" has three and AbC1234
    // seven, so both stay; s.csv.a1b2c3 has the right form, but s.csv is not among the names
    // given.
    for (const char* name : {"OrvASTA.pdf.AbC123", "OrvASTA.pdf.bak", "OrvASTA.pdf.AbC1234",
                             "orvasta_chart.png.x9Y8z7", "s.csv.a1b2c3", "notas.txt"}) {
      QVERIFY(put(root_->filePath(QLatin1String(name)), "x"));
    }
    // "Folder" also has six letters, so only its being a folder keeps it.
    QVERIFY(QDir().mkpath(root_->filePath(QStringLiteral("OrvASTA.pdf.Folder"))));
    auto opened = Folder::open(path_of(root_->path()));
    std::get<Folder>(opened).remove_leftovers({"OrvASTA.pdf", "orvasta_chart.png"});
    // The order is case-sensitive, with capitals first: AbC1234, Folder, bak.
    QCOMPARE(entries(root_->path()), QStringList({"OrvASTA.pdf.AbC1234", "OrvASTA.pdf.Folder",
                                                  "OrvASTA.pdf.bak", "notas.txt", "s.csv.a1b2c3"}));
  }

 private:
  // Optional so that init can build a fresh folder for each run; the last one is removed with the
  // test object.
  std::optional<QTemporaryDir> root_;
};

// Runs without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(TestFiles)
#include "test_files.moc"
