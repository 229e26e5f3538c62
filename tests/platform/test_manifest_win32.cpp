// Both programs carry the application manifest Windows reads when it starts them: without it
// Windows treats them as programs of an older version and gives them the old common controls;
// a code page or DPI setting in it would override what the programs and Qt do themselves.
#include <windows.h>

#include <QtTest>

class ManifestTest : public QObject {
  Q_OBJECT

 private slots:
  void manifest_data() {
    QTest::addColumn<QString>("program");
    QTest::newRow("orvasta.exe") << QStringLiteral(ORVASTA_WINDOW_PROGRAM);
    QTest::newRow("orvasta-cli.exe") << QStringLiteral(ORVASTA_CLI_PROGRAM);
  }

  void manifest() {
    QFETCH(QString, program);
    HMODULE module = ::LoadLibraryExW(reinterpret_cast<const wchar_t*>(program.utf16()), nullptr,
                                      LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    QVERIFY2(module != nullptr, qPrintable(program));
    const QByteArray text = [module] {
      HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
      if (!found) return QByteArray();
      HGLOBAL loaded = ::LoadResource(module, found);
      const char* bytes = loaded ? static_cast<const char*>(::LockResource(loaded)) : nullptr;
      return bytes ? QByteArray(bytes, static_cast<qsizetype>(::SizeofResource(module, found)))
                   : QByteArray();
    }();
    ::FreeLibrary(module);
    QVERIFY2(!text.isEmpty(), "no RT_MANIFEST resource of id 1");
    // Windows 10 and 11, then 8.1, 8 and 7.
    for (const char* os :
         {"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
          "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"}) {
      QVERIFY2(text.contains(QByteArray("<supportedOS Id=\"") + os + "\"/>"), os);
    }
    QVERIFY(text.contains("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""));
    QVERIFY(text.contains("<dependentAssembly>"));
    for (const char* absent : {"activeCodePage", "dpiAware", "dpiAwareness"}) {
      QVERIFY2(!text.contains(absent), absent);
    }
  }
};

QTEST_GUILESS_MAIN(ManifestTest)
#include "test_manifest_win32.moc"
