// Reading and writing numbers with a decimal point, whatever the process's locale.
#include <QtTest>
#include <algorithm>
#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "model/number_text.h"

using namespace orvasta;

namespace {
// Feeds texts to read_real and read_whole and doubles to format_two_decimals, and compares what
// comes back with fixed expectations. Most checks are pairs of slots: the one ending in _data
// fills a table, and its partner runs once for each row, fetching the columns by name. A refused
// text is an empty optional, while a real number out of range still reads, as infinity or zero.
// The locale test stands apart: it changes a setting of the whole process and then puts "C" back.
const double inf = std::numeric_limits<double>::infinity();
}

class TestNumberText : public QObject {
  Q_OBJECT

 private slots:
  // The value column must be a double and the text a QByteArray, since QFETCH in the partner slot
  // asks for exactly these types.
  void reads_real_numbers_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("integer") << QByteArray("220") << 220.0;
    QTest::newRow("spaces at both ends") << QByteArray("  220 ") << 220.0;
    QTest::newRow("every ASCII space") << QByteArray("\t\n\r\v\f 220\t\n\r\v\f ") << 220.0;
    QTest::newRow("exponent") << QByteArray("2.2e2") << 220.0;
    QTest::newRow("upper exponent, signed") << QByteArray("22E+1") << 220.0;
    QTest::newRow("negative exponent") << QByteArray("2200e-1") << 220.0;
    QTest::newRow("plus sign") << QByteArray("+220") << 220.0;
    QTest::newRow("minus sign") << QByteArray("-0.3") << -0.3;
    QTest::newRow("point only after") << QByteArray("5.") << 5.0;
    QTest::newRow("point only before") << QByteArray(".5") << 0.5;
    QTest::newRow("point then exponent") << QByteArray("5.e1") << 50.0;
    QTest::newRow("underscores") << QByteArray("1_000") << 1000.0;
    // Underscores may stand between digits in the whole part, the fraction and the exponent alike:
    // 10.25 times ten to the 10.
    QTest::newRow("underscores everywhere") << QByteArray("1_0.2_5e1_0") << 10.25e10;
    QTest::newRow("nearest double") << QByteArray("0.1") << 0.1;
    // These digits follow the exact value of the double nearest 0.3, so reading them must give
    // that same double back.
    QTest::newRow("many digits") << QByteArray(
                                        "0.2999999999999999888977697537484345957636833190918")
                                 << 0.3;
    // The midpoint between 0.3 and the next double is about 0.300000000000000016653345369377, a
    // hair below this text. A reader that dropped the digits after the 17th would see
    // 0.30000000000000001 and wrongly settle on 0.3.
    QTest::newRow("just above a midpoint")
        << QByteArray("0.30000000000000001665334536938") << 0.30000000000000004;
    QTest::newRow("largest double")
        << QByteArray("1.7976931348623157e308") << 1.7976931348623157e308;
    QTest::newRow("overflow") << QByteArray("1e400") << inf;
    // Numbers round to infinity from about 1.79769313486231581e308 upwards, so a last digit of 9
    // is past the limit although the exponent is still 308.
    QTest::newRow("just past the largest") << QByteArray("1.7976931348623159e308") << inf;
    QTest::newRow("negative overflow") << QByteArray("-1e309") << -inf;
    // The exponent itself does not fit in 64 bits, so it must not wrap round to a small or
    // negative one.
    QTest::newRow("huge exponent") << QByteArray("1e99999999999999999999") << inf;
    QTest::newRow("underflow") << QByteArray("1e-400") << 0.0;
    // The sign outlives the underflow. Only the comparison of bits in the partner slot tells -0.0
    // from 0.0.
    QTest::newRow("negative underflow") << QByteArray("-1e-400") << -0.0;
    QTest::newRow("subnormal") << QByteArray("5e-324") << 5e-324;
    // The exponent alone does not decide: 0.000001e315 is 1e309, which is too large. In the next
    // row 0.0001e-330 is 1e-334, far below the smallest subnormal.
    QTest::newRow("zeros before the digits overflow") << QByteArray("0.000001e315") << inf;
    QTest::newRow("leading zeros underflow") << QByteArray("00000.0001e-330") << 0.0;
    // Zero stays zero whatever its exponent, so a large exponent must not be taken for overflow by
    // itself.
    QTest::newRow("zero with huge exponent") << QByteArray("0e99999") << 0.0;
    QTest::newRow("inf") << QByteArray("inf") << inf;
    QTest::newRow("Infinity, signed") << QByteArray("-Infinity") << -inf;
    QTest::newRow("INF") << QByteArray(" +INF ") << inf;
  }

  void reads_real_numbers() {
    QFETCH(QByteArray, text);
    QFETCH(double, value);
    const auto read = read_real(text.toStdString());
    QVERIFY(read.has_value());
    // Bits are compared because == takes -0.0 for 0.0 and QCOMPARE lets doubles differ slightly,
    // which would hide an error in the last place. NaN has many bit patterns and is tested
    // separately.
    QVERIFY2(std::bit_cast<quint64>(*read) == std::bit_cast<quint64>(value),
             qPrintable(QString::number(*read, 'g', 17)));
  }

  // Plain decimals, the texts nearly every field holds, read as the nearest double: the
  // value std::from_chars gives, bit for bit, from one digit to more than a double's exact
  // whole numbers hold and with fractions of every length, the halfway cases included.
  void reads_plain_decimals_as_the_nearest_double() {
    // The seed is fixed, so each run tests the same texts and a failure can be repeated.
    std::mt19937_64 random(11);
    // 9007199254740993 is 2^53 + 1, halfway between two doubles, and goes to the even one,
    // 9007199254740992. Likewise 4503599627370496.5 goes down to ...496 and 4503599627370497.5 up
    // to ...498.
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "0.0",
                                      ".5",
                                      "007.50",
                                      "9007199254740992",
                                      "9007199254740993",
                                      "9007199254740993.0",
                                      "0.1",
                                      "0.30000000000000004",
                                      "123456789012345678",
                                      "1234567890123456789",
                                      "12345678901234567890.5",
                                      "1.0000000000000000000000001",
                                      "0.0000000000000000000001",
                                      "0.00000000000000000000001",
                                      "4503599627370496.5",
                                      "4503599627370497.5"};
    for (int i = 0; i < 20000; ++i) {
      std::string text;
      // Up to 11 whole digits and 23 decimals, either of which may be none. Leading zeros can
      // occur.
      const int whole = static_cast<int>(random() % 12);
      const int fraction = static_cast<int>(random() % 24);
      for (int k = 0; k < whole; ++k) text += static_cast<char>('0' + random() % 10);
      if (fraction > 0 || whole == 0) text += '.';
      // With no digits drawn on either side, one is still added after the point, giving ".7"
      // rather than a lone ".", which read_real refuses.
      for (int k = 0; k < std::max(fraction, whole == 0 ? 1 : 0); ++k) {
        text += static_cast<char>('0' + random() % 10);
      }
      texts.push_back(random() % 4 == 0 ? "-" + text : text);
    }
    for (const std::string& text : texts) {
      // The comparison counts as 0 or 1, so substr drops just a leading minus. Rounding to nearest
      // is symmetric, so negating the result afterwards gives the right expectation, -0.0
      // included.
      const std::string_view unsigned_text = std::string_view(text).substr(text[0] == '-');
      double expected = 0;
      const auto [end, ec] = std::from_chars(unsigned_text.data(),
                                             unsigned_text.data() + unsigned_text.size(), expected);
      // The reference value counts only if from_chars took the whole text without a range error.
      QVERIFY(ec == std::errc() && end == unsigned_text.data() + unsigned_text.size());
      if (text[0] == '-') expected = -expected;
      const auto read = read_real(text);
      QVERIFY2(read && std::bit_cast<quint64>(*read) == std::bit_cast<quint64>(expected),
               qPrintable(QString("%1: %2 against %3")
                              .arg(QString::fromStdString(text))
                              .arg(read ? *read : 0.0, 0, 'g', 17)
                              .arg(expected, 0, 'g', 17)));
    }
  }

  void reads_nan() {
    for (const char* text : {"nan", "NaN", "-nan", "+NAN", " nan "}) {
      const auto read = read_real(text);
      // Neither the sign nor the other bits of the NaN are checked, only that the text is accepted
      // as one.
      QVERIFY2(read && std::isnan(*read), text);
    }
  }

  void refuses_real_texts_data() {
    QTest::addColumn<QByteArray>("text");
    // Among these are decimal commas, hexadecimal, digits of other scripts, and underscores
    // without a digit on both sides. Each text doubles as its row's name.
    for (const char* text :
         {"",          " ",      "\t\n", "1,9",     "1 000", "1.000,5", "0x10", "0x1p3", ".",
          "-",         "+",      "e5",   "1e",      "1e+",   "1.5.2",   "220m", "2 2",   "--1",
          "+-1",       "1__000", "_1",   "1_",      "1_.5",  "1._5",    "1e_5", "1e5_",  "infinit",
          "infinityy", "nana",   "in f", "1.5e2.0", "١٢",    "１２"}) {
      QTest::newRow(text) << QByteArray(text);
    }
    // The literal is in two pieces because a hexadecimal escape takes in every hex digit after it,
    // and would swallow the 220.
    QTest::newRow("no-break space") << QByteArray(
        "\xc2\xa0"
        "220");
    // The length is given because QByteArray would otherwise stop at the NUL. The split keeps the
    // following 0 out of the octal escape, so the four bytes are 2, 2, NUL, 0.
    QTest::newRow("NUL inside") << QByteArray(
        "22\0"
        "0",
        4);
    QTest::newRow("trailing NUL") << QByteArray("220\0", 4);
  }

  void refuses_real_texts() {
    QFETCH(QByteArray, text);
    // The size is passed along, so that a NUL reaches read_real as part of the text instead of
    // ending it.
    QVERIFY(!read_real(std::string_view(text.constData(), text.size())).has_value());
  }

  void reads_whole_numbers_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("value");
    QTest::newRow("plain") << QByteArray("30") << qint64(30);
    QTest::newRow("leading zeros") << QByteArray("0030") << qint64(30);
    QTest::newRow("spaces") << QByteArray(" \t30\n") << qint64(30);
    QTest::newRow("plus") << QByteArray("+30") << qint64(30);
    QTest::newRow("minus") << QByteArray("-30") << qint64(-30);
    QTest::newRow("minus zero") << QByteArray("-0") << qint64(0);
    QTest::newRow("underscores") << QByteArray("1_000_000") << qint64(1000000);
    QTest::newRow("largest") << QByteArray("9223372036854775807") << qint64(9223372036854775807);
    // The magnitude is one more than the largest qint64, so the digits cannot be read as a
    // positive qint64 and negated afterwards. For the same reason the value has no plain literal
    // here.
    QTest::newRow("smallest") << QByteArray("-9223372036854775808")
                              << std::numeric_limits<qint64>::min();
  }

  void reads_whole_numbers() {
    QFETCH(QByteArray, text);
    QFETCH(qint64, value);
    // The expectation is spelled with std::int64_t because qint64 can be a different type of the
    // same width, and QCOMPARE wants both sides alike.
    QCOMPARE(read_whole(text.toStdString()), std::optional<std::int64_t>(value));
  }

  void refuses_whole_texts_data() {
    QTest::addColumn<QByteArray>("text");
    // A point or an exponent is refused even where the value is whole, as in "30.0" and "3e1".
    // Unlike in read_real, a number out of range is refused too, from one past either limit.
    for (const char* text : {"",
                             "  ",
                             "30.0",
                             "3e1",
                             "30.",
                             ".5",
                             "1,0",
                             "1 0",
                             "0x1e",
                             "inf",
                             "nan",
                             "+",
                             "-",
                             "+-3",
                             "1__0",
                             "_1",
                             "1_",
                             "9223372036854775808",
                             "-9223372036854775809",
                             "99999999999999999999999",
                             "٣٠"}) {
      QTest::newRow(text) << QByteArray(text);
    }
  }

  void refuses_whole_texts() {
    QFETCH(QByteArray, text);
    QCOMPARE(read_whole(text.toStdString()), std::optional<std::int64_t>());
  }

  void formats_two_decimals_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // 0.125 and 0.375 are exact in binary, so they are true ties and go to the even last digit:
    // 0.12 and 0.38.
    QTest::newRow("exact half down to even") << 0.125 << "0.12";
    QTest::newRow("exact half up to even") << 0.375 << "0.38";
    QTest::newRow("binary value above the half") << 2.675 << "2.67";  // 2.67499999...
    QTest::newRow("rounds up") << 1374.4867 << "1374.49";
    QTest::newRow("zero") << 0.0 << "0.00";
    QTest::newRow("negative rounding to zero") << -0.001 << "-0.00";
    QTest::newRow("negative zero") << -0.0 << "-0.00";
    QTest::newRow("negative") << -27.666 << "-27.67";
    QTest::newRow("large, every digit") << 1e20 << "100000000000000000000.00";
    // The text has 309 digits before the point, 312 characters in all, so it also tests that there
    // is room for the longest result.
    QTest::newRow("largest double")
        << 1.7976931348623157e308
        << QString(
               "179769313486231570814527423731704356798070567525844996598917476803157260780028"
               "538760589558632766878171540458953514382464234321326889464182768467546703537516"
               "986049910576551282076245490090389328944075868508455133942304583236903222948165"
               "808559332123348274797826204144723168738177180919299881250404026184124858368.00");
    QTest::newRow("inf") << inf << "inf";
    QTest::newRow("-inf") << -inf << "-inf";
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << "nan";
    // NaN loses its sign, whereas -inf and -0.00 keep theirs.
    QTest::newRow("negative nan") << -std::numeric_limits<double>::quiet_NaN() << "nan";
  }

  void formats_two_decimals() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(format_two_decimals(value)), text);
  }

  // A Brazilian desktop runs with a comma-decimal locale; reading must not follow it.
  void ignores_a_comma_decimal_locale() {
    // The C runtime of Windows has no UTF-8 locales; its Brazilian one has the same comma.
#ifdef Q_OS_WIN
    const char* name = "Portuguese_Brazil.1252";
#else
    const char* name = "pt_BR.UTF-8";
#endif
    const char* set = std::setlocale(LC_ALL, name);
    // A missing locale fails the test, since going on without a comma locale would prove nothing.
    if (!set) QFAIL("the pt_BR.UTF-8 locale is not installed (the set-up generates it)");
    // Makes sure that the comma is really in force before the readings below are trusted to show
    // independence from it.
    QCOMPARE(std::localeconv()->decimal_point, std::string_view(","));
    QCOMPARE(read_real("0.3"), std::optional(0.3));
    QCOMPARE(read_real("0,3"), std::optional<double>());
    QCOMPARE(format_two_decimals(1374.4867), std::string("1374.49"));
    std::setlocale(LC_ALL, "C");
  }
};

// A core application is enough, so the test runs without a display.
QTEST_GUILESS_MAIN(TestNumberText)
#include "test_number_text.moc"
