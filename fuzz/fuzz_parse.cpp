// libFuzzer target for the model's number reading and the form's parsing.
//
// Every text the model reads is read a second time here, by a grammar written apart from the
// model's and by the C library's strtod under the "C" locale, and the two readings must agree
// bit for bit, in what they accept as much as in the value. The input is also cut into the
// form's eleven texts (separated by '|'), and the parsed record, the run and its summary are
// checked against the texts read one by one.
//
// The process runs under a comma-decimal locale when one is installed, so a reading that
// followed the process's locale would show up as a mismatch.

#include <locale.h>

#include <bit>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/fields.h"
#include "model/number_text.h"
#include "model/scenario.h"

namespace {

// Set once in LLVMFuzzerInitialize, before the first input, and kept for the life of the process.
// It must not be null: uselocale(nullptr) only queries the current locale, so the printing below
// would stay in the process's locale.
locale_t c_locale = nullptr;

// Prints the reason, the text and the detail, then aborts, which libFuzzer records as a crash and
// for which it keeps the input. Being noreturn, it lets callers use values after a failed check
// without another test.
[[noreturn]] void fail(const char* what, std::string_view text, const std::string& detail) {
  std::fprintf(stderr, "\n*** %s\n    text (%zu bytes): \"", what, text.size());
  // Unsigned, so that byte 0xC3 prints as \xc3; a negative char would be widened to \xffffffc3.
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
      std::fputc(c, stderr);
    } else {
      std::fprintf(stderr, "\\x%02x", c);
    }
  }
  std::fprintf(stderr, "\"\n    %s\n", detail.c_str());
  std::abort();
}

// Shows 17 significant digits, which are enough to tell any two finite doubles apart, and the
// bits, which also tell NaNs apart.
std::string show(double value) {
  // The longest number takes 24 characters, as in -2.2250738585072014e-308; with the bits and the
  // final zero that makes 49.
  char buffer[64];
  // Switches the locale of this thread alone and only around the print, so the report has a
  // decimal point while the code under test keeps the comma locale.
  const locale_t previous = uselocale(c_locale);
  std::snprintf(buffer, sizeof buffer, "%.17g (bits %016llx)", value,
                static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(value)));
  uselocale(previous);
  return buffer;
}

std::string show(const std::optional<double>& value) {
  return value ? show(*value) : std::string("refused");
}

std::string show(const std::optional<std::int64_t>& value) {
  return value ? std::to_string(*value) : std::string("refused");
}

// Compares bits, so 0 and -0 differ although == calls them equal. NaNs match one another whatever
// their sign or payload, which a reading of "nan" does not fix.
bool same(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

bool same(const std::optional<double>& a, const std::optional<double>& b) {
  if (a.has_value() != b.has_value()) return false;
  // Two refusals agree; the test of `a` also guards both dereferences, since the line above made
  // the two alike.
  return !a || same(*a, *b);
}

// --- The independent reading ---------------------------------------------------------------

bool space_byte(char c) {
  // Spelled out instead of calling isspace, whose answer depends on the locale. A no-break space
  // is not among these bytes and so makes a text unreadable.
  switch (c) {
    case ' ':
    case '\t':
    case '\n':
    case '\r':
    case '\v':
    case '\f':
      return true;
    default:
      return false;
  }
}

std::string_view strip(std::string_view text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && space_byte(text[first])) ++first;
  while (last > first && space_byte(text[last - 1])) --last;
  // For a text of spaces alone `first` reaches `last` and the view is empty, which both readings
  // below refuse.
  return text.substr(first, last - first);
}

// Compares without regard to ASCII case. `word` must be given in lower case, because only the
// text's letters are folded.
bool is_word(std::string_view text, const char* word) {
  if (text.size() != std::strlen(word)) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const unsigned char lower = (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
    if (lower != static_cast<unsigned char>(word[i])) return false;
  }
  return true;
}

// The decimal form as a state machine over the text after the sign.
bool decimal_form(std::string_view body) {
  // The states after an underscore exist to demand a digit next. A point with no digit before it
  // is kept apart from one after digits, so "5." can be accepted while "." cannot.
  enum State {
    start,
    int_digit,
    int_underscore,
    lone_point,
    point,
    frac_digit,
    frac_underscore,
    exp_mark,
    exp_sign,
    exp_digit,
    exp_underscore,
    dead
  };
  // For example "1_0.5e-3" goes through int_digit, int_underscore, int_digit, point, frac_digit,
  // exp_mark, exp_sign and exp_digit, and is accepted.
  State s = start;
  for (char c : body) {
    const bool digit = c >= '0' && c <= '9';
    const bool e = c == 'e' || c == 'E';
    switch (s) {
      case start:
        s = digit ? int_digit : c == '.' ? lone_point : dead;
        break;
      case int_digit:
        s = digit ? int_digit : c == '_' ? int_underscore : c == '.' ? point : e ? exp_mark : dead;
        break;
      case int_underscore:
        s = digit ? int_digit : dead;
        break;
      case lone_point:
        s = digit ? frac_digit : dead;
        break;
      case point:
        // An exponent may follow the point directly, as in "5.e3", but an underscore may not, so
        // "1._5" is refused.
        s = digit ? frac_digit : e ? exp_mark : dead;
        break;
      case frac_digit:
        s = digit ? frac_digit : c == '_' ? frac_underscore : e ? exp_mark : dead;
        break;
      case frac_underscore:
        s = digit ? frac_digit : dead;
        break;
      case exp_mark:
        s = digit ? exp_digit : (c == '+' || c == '-') ? exp_sign : dead;
        break;
      case exp_sign:
        s = digit ? exp_digit : dead;
        break;
      case exp_digit:
        // Neither a point nor a second exponent mark has a way on from here: "1e5.0" is refused.
        s = digit ? exp_digit : c == '_' ? exp_underscore : dead;
        break;
      case exp_underscore:
        s = digit ? exp_digit : dead;
        break;
      case dead:
        break;
    }
    if (s == dead) return false;
  }
  // Ending in any other state means something is still owed: "1_", "1e" and "1e+" stop too early,
  // and an empty text never leaves `start`.
  return s == int_digit || s == point || s == frac_digit || s == exp_digit;
}

// The grammar alone decides whether the text is accepted, and strtod only supplies the value. The
// order matters because strtod also takes forms the grammar refuses, such as "0x10".
std::optional<double> reference_real(std::string_view text) {
  const std::string_view t = strip(text);
  std::string_view body = t;
  // Removes one sign only, so "+-1" leaves "-1", which the grammar refuses. The sign stays in `t`,
  // from which strtod reads it.
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) body.remove_prefix(1);
  const bool word = is_word(body, "inf") || is_word(body, "infinity") || is_word(body, "nan");
  if (!word && !decimal_form(body)) return std::nullopt;

  // strtod knows no underscores, so "1_000" is passed as "1000". The copy also gives it the
  // terminating zero that a string_view does not promise.
  std::string clean;
  for (char c : t) {
    if (c != '_') clean.push_back(c);
  }
  char* end = nullptr;
  errno = 0;
  // The locale is an argument here, so the process's comma locale has no say in where the number
  // ends.
  const double value = strtod_l(clean.c_str(), &end, c_locale);
  // ERANGE only says the value overflowed or underflowed; strtod still gives the nearest
  // double (±inf, a subnormal or ±0), which is what the model must give too.
  if (end != clean.c_str() + clean.size()) {
    // Reached when strtod stops before the end, which would mean that this file's grammar and the
    // C library differ.
    fail("strtod did not read a text the grammar accepts", text, clean);
  }
  return value;
}

// Reads an optional sign, then digits with single underscores between them. The magnitude is
// gathered without its sign, so that the lowest 64-bit value needs no special path.
std::optional<std::int64_t> reference_whole(std::string_view text) {
  std::string_view t = strip(text);
  bool negative = false;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  if (t.empty()) return std::nullopt;
  // 2^63 is 9223372036854775808, one more than the largest int64_t, hence the wider type.
  const __int128 limit = static_cast<__int128>(1) << 63;  // |INT64_MIN|
  __int128 magnitude = 0;
  bool after_digit = false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (c >= '0' && c <= '9') {
      // With saturation the largest value formed here is (2^63 + 1) × 10 + 9, far inside 128 bits,
      // however long the text is.
      magnitude = magnitude * 10 + (c - '0');
      if (magnitude > limit) magnitude = limit + 1;  // saturate: already out of range
      after_digit = true;
    } else if (c == '_' && after_digit && i + 1 < t.size() && t[i + 1] >= '0' && t[i + 1] <= '9') {
      after_digit = false;
    } else {
      return std::nullopt;
    }
  }
  if (!after_digit) return std::nullopt;
  // The negative side reaches one further: "-9223372036854775808" reads, while the same digits
  // without the sign are refused.
  if (negative) {
    if (magnitude > limit) return std::nullopt;
    return static_cast<std::int64_t>(-magnitude);
  }
  if (magnitude >= limit) return std::nullopt;
  return static_cast<std::int64_t>(magnitude);
}

std::string reference_two_decimals(double value) {
  // Handled before printf, which may write a NaN with a sign.
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // The largest double has 309 digits before the point; with sign, point, two decimals and the
  // final zero it takes 314 bytes.
  char buffer[400];
  const locale_t previous = uselocale(c_locale);
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  uselocale(previous);
  return buffer;
}

// --- The checks ----------------------------------------------------------------------------

void check_real(std::string_view text) {
  const std::optional<double> model = orvasta::read_real(text);
  const std::optional<double> reference = reference_real(text);
  if (!same(model, reference)) {
    fail("read_real disagrees with the independent reading", text,
         "model " + show(model) + ", reference " + show(reference));
  }
  // Only accepted values are formatted, so the input also drives the two-decimal formatting over
  // the doubles that can be typed.
  if (model) {
    const std::string formatted = orvasta::format_two_decimals(*model);
    const std::string expected = reference_two_decimals(*model);
    if (formatted != expected) {
      fail("format_two_decimals disagrees with printf", text,
           show(*model) + ": model \"" + formatted + "\", printf \"" + expected + "\"");
    }
  }
}

void check_whole(std::string_view text) {
  const std::optional<std::int64_t> model = orvasta::read_whole(text);
  const std::optional<std::int64_t> reference = reference_whole(text);
  // Two empty optionals are equal and an empty one differs from any value, so acceptance and value
  // are compared at once.
  if (model != reference) {
    fail("read_whole disagrees with the independent reading", text,
         "model " + show(model) + ", reference " + show(reference));
  }
}

// The record's value of a field, written out here rather than taken from the model, so that a
// field the model stores in the wrong member shows up.
double real_member(const orvasta::ScenarioInputs& inputs, orvasta::Field field) {
  using orvasta::Field;
  switch (field) {
    case Field::volume:
      return inputs.volume;
    case Field::ach:
      return inputs.ach;
    case Field::door_area:
      return inputs.door_area;
    case Field::door_open:
      return inputs.door_open;
    case Field::window_area:
      return inputs.window_area;
    case Field::window_open:
      return inputs.window_open;
    case Field::co2_external:
      return inputs.co2_external;
    case Field::co2_initial:
      return inputs.co2_initial;
    case Field::co2_rate:
      return inputs.co2_rate;
    case Field::occupants:
    case Field::duration:
      break;
  }
  // Occupants and duration have no real member. Asking for one is a mistake in this target, so it
  // stops at once.
  std::abort();
}

std::int64_t whole_member(const orvasta::ScenarioInputs& inputs, orvasta::Field field) {
  if (field == orvasta::Field::occupants) return inputs.occupants;
  // The field is called duration but the record's member is `minutes`.
  if (field == orvasta::Field::duration) return inputs.minutes;
  std::abort();
}

// A percentage counts as a real here, since its text is read the same way before the division.
bool reads(orvasta::Field field, const std::string& text) {
  return orvasta::kind_of(field) == orvasta::FieldKind::whole
             ? orvasta::read_whole(text).has_value()
             : orvasta::read_real(text).has_value();
}

// Each field of the record must be its own text's reading, alone.
void check_field(const orvasta::ScenarioInputs& inputs, orvasta::Field field,
                 const std::string& text, std::string_view input) {
  const std::string name(orvasta::key_of(field));
  if (orvasta::kind_of(field) == orvasta::FieldKind::whole) {
    const std::optional<std::int64_t> alone = orvasta::read_whole(text);
    const std::int64_t value = whole_member(inputs, field);
    if (!alone || value != *alone) {
      fail("parse_inputs gave a field that differs from reading its text alone", input,
           name + " = " + std::to_string(value) + ", text \"" + text + "\" reads " + show(alone));
    }
    return;
  }
  // A text of "50" must be held as 0.5. The comparison is bit for bit, so the model has to divide
  // by 100; multiplying by 0.01 can round differently. Dividing by 1 changes nothing.
  const double scale = orvasta::kind_of(field) == orvasta::FieldKind::percentage ? 100 : 1;
  const std::optional<double> alone = orvasta::read_real(text);
  const double value = real_member(inputs, field);
  if (!alone || !same(value, *alone / scale)) {
    fail("parse_inputs gave a field that differs from reading its text alone", input,
         name + " = " + show(value) + ", text \"" + text + "\" reads " + show(alone) +
             (scale != 1 ? " (the field holds it divided by 100)" : ""));
  }
}

// Works out from the record alone whether a run must be refused, compares that with
// check_runnable, and only then runs the model.
void check_run(const orvasta::ScenarioInputs& inputs, std::string_view input) {
  const auto refusal = orvasta::check_runnable(inputs);
  const bool duration_ok =
      inputs.minutes >= 1 && inputs.minutes <= orvasta::longest_duration_minutes;
  const bool volume_ok = inputs.volume != 0;  // NaN is not zero, so it runs
  if (!duration_ok || !volume_ok) {
    // When duration and volume are both wrong, the duration's message is the one expected.
    const std::string_view expected =
        !duration_ok ? orvasta::duration_error_message : orvasta::volume_error_message;
    if (!refusal || refusal->message != expected) {
      fail("check_runnable let through or misnamed a scenario it must refuse", input,
           refusal ? std::string(refusal->message) : std::string("accepted"));
    }
    return;
  }
  if (refusal) {
    fail("check_runnable refused a runnable scenario", input, std::string(refusal->message));
  }
  // Longer runs are left out to keep each input cheap; their acceptance has been checked above.
  if (inputs.minutes > 2000) return;

  const orvasta::SimulationResult result = orvasta::run_model(inputs);
  // One point for the start and one for each minute: 60 minutes give 61 points.
  const auto points = static_cast<std::size_t>(inputs.minutes) + 1;
  // The size is tested first, so front() and back() are reached only when there are at least two
  // points.
  if (result.co2.size() != points || !same(result.co2.front(), inputs.co2_initial) ||
      !same(result.co2_final, result.co2.back())) {
    fail("run_model gave a malformed result", input,
         "minutes " + std::to_string(inputs.minutes) + ", points " +
             std::to_string(result.co2.size()));
  }
  const std::string text = orvasta::format_result_text(inputs, result);
  const std::string head =
      "\n    - Concentração inicial de CO₂: " + orvasta::format_two_decimals(inputs.co2_initial) +
      " ppm\n";
  if (text.compare(0, head.size(), head) != 0) {
    fail("format_result_text does not start with the initial concentration", input, text);
  }
}

// The input holds the form's texts in form order, separated by '|'; missing ones read "1".
void check_form(std::string_view input) {
  orvasta::FieldTexts texts;
  std::size_t from = 0;
  bool more = true;
  for (const orvasta::Field field : orvasta::all_fields) {
    // "220|0.3" gives the volume and the air changes, then "1" for the other nine. Whatever
    // follows an eleventh bar is ignored.
    if (!more) {
      texts[field] = "1";
      continue;
    }
    const std::size_t bar = input.find('|', from);
    texts[field] =
        std::string(input.substr(from, bar == std::string_view::npos ? bar : bar - from));
    more = bar != std::string_view::npos;
    // When no bar was found this wraps to 0, but `more` is then false and `from` is not used
    // again. After a final bar it equals the input's size, which substr accepts and turns into an
    // empty text.
    from = bar + 1;
  }

  bool all_read = true;
  for (const orvasta::Field field : orvasta::all_fields) {
    if (orvasta::kind_of(field) == orvasta::FieldKind::whole) {
      check_whole(texts[field]);
    } else {
      check_real(texts[field]);
    }
    // Computed after the checks, so that every field's text is compared even once one has failed
    // to read.
    all_read = all_read && reads(field, texts[field]);
  }

  // The mode and the air conditioning only label the run; take them from the input's length
  // so both values of each are covered without spending input bytes.
  const auto mode =
      (input.size() & 1) ? orvasta::SimulationMode::dispersao : orvasta::SimulationMode::acumulo;
  // Lengths 0 to 3 modulo 4 give the four combinations; a length of 5 gives dispersao with the air
  // conditioning off.
  const bool ac_on = (input.size() & 2) != 0;

  const auto parsed = orvasta::parse_inputs(texts, mode, ac_on);
  if (const auto* error = std::get_if<orvasta::ScenarioError>(&parsed)) {
    if (error->message != orvasta::parse_error_message) {
      fail("parse_inputs gave an unexpected error", input, std::string(error->message));
    }
    // Together with the opposite test below, this holds the form to parsing exactly when each of
    // its texts reads.
    if (all_read) fail("parse_inputs refused a form whose every text reads", input, "");
    return;
  }
  const auto& inputs = std::get<orvasta::ScenarioInputs>(parsed);
  if (!all_read) fail("parse_inputs accepted a form with a text that does not read", input, "");
  for (const orvasta::Field field : orvasta::all_fields) {
    check_field(inputs, field, texts[field], input);
  }
  if (inputs.mode != mode || inputs.ac_on != ac_on) {
    fail("parse_inputs changed the mode or the air conditioning", input, "");
  }
  check_run(inputs, input);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
  if (c_locale == nullptr) {
    std::fprintf(stderr, "newlocale(\"C\") failed\n");
    std::abort();
  }
  // setlocale returns null and changes nothing for a locale that is not installed, so the first
  // one found stays. With none, the process keeps the "C" locale it started in.
  for (const char* name : {"pt_BR.UTF-8", "pt_BR.utf8", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
    if (std::setlocale(LC_ALL, name) != nullptr) break;
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The bytes have no terminating zero and may hold any value, so they are passed on as a view
  // with its length.
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The whole input is first read as a single number, bars included, so a plain number reaches
  // both readers without any form around it.
  check_real(input);
  check_whole(input);
  check_form(input);
  return 0;
}
