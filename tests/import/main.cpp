// The import library's tests, one program: the CSV reader and the logger reader.
#include <QCoreApplication>

int run_import_csv_tests(int argc, char** argv);
int run_import_logger_tests(int argc, char** argv);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int failed = run_import_csv_tests(argc, argv);
  failed += run_import_logger_tests(argc, argv);
  return failed;
}
