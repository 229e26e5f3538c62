#include "model/fit.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace orvasta {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The continued fraction of the regularized incomplete beta function (modified Lentz).
double beta_fraction(double a, double b, double x) {
  // Stands in for a denominator that comes out as zero, so the reciprocals below stay finite.
  constexpr double tiny = 1e-300;
  const double qab = a + b;
  const double qap = a + 1;
  const double qam = a - 1;
  double c = 1;
  double d = 1 - qab * x / qap;
  if (std::abs(d) < tiny) d = tiny;
  d = 1 / d;
  double h = d;
  for (int m = 1; m <= 1000; ++m) {
    const double m2 = 2.0 * m;
    // Each turn applies two terms of the fraction, this one and the one of opposite sign below,
    // and multiplies `h` by the correction each brings.
    double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
    d = 1 + aa * d;
    if (std::abs(d) < tiny) d = tiny;
    c = 1 + aa / c;
    if (std::abs(c) < tiny) c = tiny;
    d = 1 / d;
    h *= d * c;
    aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
    d = 1 + aa * d;
    if (std::abs(d) < tiny) d = tiny;
    c = 1 + aa / c;
    if (std::abs(c) < tiny) c = tiny;
    d = 1 / d;
    const double step = d * c;
    h *= step;
    // Doubles just below 1 are 1.1e-16 apart, so this holds only once the correction is exactly 1.
    // The limit on turns ends the loop if rounding keeps it from that.
    if (std::abs(step - 1) < 1e-16) break;
  }
  return h;
}

// I_x(a, b).
double incomplete_beta(double a, double b, double x) {
  // The ends are answered directly, because the logarithms below are infinite there.
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  // x^a·(1 − x)^b divided by the beta function, summed as logarithms because the gamma functions
  // themselves overflow for large arguments.
  const double front = std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) +
                                a * std::log(x) + b * std::log1p(-x));
  // The fraction converges quickly only on this side. Beyond it the symmetry I_x(a, b) = 1 −
  // I_(1−x)(b, a) brings the argument back.
  if (x < (a + 1) / (a + b + 2)) return front * beta_fraction(a, b, x) / a;
  return 1 - front * beta_fraction(b, a, 1 - x) / b;
}

// The t whose two-sided tail P(|T| > t) is `tail`, by bisection on the tail, which falls
// steadily with t: slow beside a series, but exact to the last bits for every degree up to
// 10⁴. Past that the logarithms of the gamma functions lose digits, and the Cornish–Fisher
// series about the normal quantile `z` of the same tail is exact instead.
double t_quantile(double degrees, double tail, double z) {
  // Written as a negation so that a NaN is turned away too.
  if (!(degrees >= 1)) return nan;
  if (degrees >= 1e4) {
    const double z2 = z * z;
    const double g1 = (z2 + 1) * z / 4;
    const double g2 = ((5 * z2 + 16) * z2 + 3) * z / 96;
    const double g3 = (((3 * z2 + 19) * z2 + 17) * z2 - 15) * z / 384;
    return z + (g1 + (g2 + g3 / degrees) / degrees) / degrees;
  }
  const auto tail_at = [&](double t) {
    // At t = 0 the argument is 1 and the tail is 1; as t grows the argument falls towards 0 and
    // the tail with it.
    return incomplete_beta(degrees / 2, 0.5, degrees / (degrees + t * t));
  };
  double low = 0;
  // Doubled until the tail is no larger than asked, which brackets the answer. For one degree and
  // a tail of 0.05 the answer is 12.706, so `high` stops at 16.
  double high = 1;
  while (tail_at(high) > tail) high *= 2;
  for (int i = 0; i < 200 && high - low > 0; ++i) {
    const double middle = low + (high - low) / 2;
    // No double is left between the two ends, so the interval cannot shrink further.
    if (middle <= low || middle >= high) break;
    (tail_at(middle) > tail ? low : high) = middle;
  }
  return low + (high - low) / 2;
}

// The quantile behind a 99 % test.
double t_quantile_995(double degrees) { return t_quantile(degrees, 0.01, 2.5758293035489004); }

// (1 − e^(−λt))/λ, which is t at λ = 0.
double rise(double lambda, double t) { return lambda == 0 ? t : -std::expm1(-lambda * t) / lambda; }

// d rise / dλ = t²·(x·e^(−x) − (1 − e^(−x)))/x² with x = λt; a series where that cancels.
double rise_slope(double lambda, double t) {
  const double x = lambda * t;
  // At λ = 0 this gives −t²/2. The first term dropped is x⁴/144, below 1e-14 over the range where
  // the series is used.
  if (std::abs(x) < 1e-3) return t * t * (-0.5 + x / 3 - x * x / 8 + x * x * x / 30);
  return (t * std::exp(-x) - rise(lambda, t)) / lambda;
}

// Room for λ, the initial excess, G and the drift. The arrays have this fixed size, and only the
// leading entries of the current layout are used.
constexpr std::size_t max_parameters = 4;
using Matrix = std::array<std::array<double, max_parameters>, max_parameters>;
using Vector = std::array<double, max_parameters>;

// Solves a · x = b for the leading `size` unknowns by elimination with partial pivoting; false
// when the matrix is singular.
bool solve(Matrix a, Vector b, std::size_t size, Vector& x) {
  // The matrix and right side are copies, so the elimination leaves the caller's intact; fit_curve
  // relies on that when it solves against one matrix several times.
  for (std::size_t col = 0; col < size; ++col) {
    std::size_t pivot = col;
    for (std::size_t row = col + 1; row < size; ++row) {
      if (std::abs(a[row][col]) > std::abs(a[pivot][col])) pivot = row;
    }
    // Only a pivot of exactly zero, or a NaN, counts as singular; a nearly singular matrix is
    // still solved.
    if (!(std::abs(a[pivot][col]) > 0)) return false;
    std::swap(a[pivot], a[col]);
    std::swap(b[pivot], b[col]);
    for (std::size_t row = col + 1; row < size; ++row) {
      const double factor = a[row][col] / a[col][col];
      for (std::size_t k = col; k < size; ++k) a[row][k] -= factor * a[col][k];
      b[row] -= factor * b[col];
    }
  }
  // Back substitution from the last unknown. The test comes before the decrement, so the unsigned
  // index visits 0 and does not wrap.
  for (std::size_t col = size; col-- > 0;) {
    double sum = b[col];
    for (std::size_t k = col + 1; k < size; ++k) sum -= a[col][k] * x[k];
    x[col] = sum / a[col][col];
  }
  return true;
}

// The parameters in order: λ, the initial excess, then G when fitted, then the drift, then the
// outdoor level's offset from the one given.
struct Layout {
  std::size_t count = 2;
  std::optional<std::size_t> generation;
  std::optional<std::size_t> drift;
  std::optional<std::size_t> outdoor;
};

Layout layout_of(const CurveRequest& request) {
  Layout layout;
  if (request.terms == CurveTerms::fitted_generation) layout.generation = layout.count++;
  if (request.with_drift) layout.drift = layout.count++;
  if (request.fit_co2_external) layout.outdoor = layout.count++;
  return layout;
}

struct Curve {
  std::span<const Reading> readings;
  const CurveRequest& request;
  Layout layout;

  double time(std::size_t i) const { return readings[i].hours - readings[0].hours; }
  double generation(const Vector& p) const {
    return layout.generation ? p[*layout.generation] : request.generation;
  }
  double value(const Vector& p, std::size_t i) const {
    const double t = time(i);
    double m = continuous_co2(request.co2_external, p[1], p[0], generation(p), t);
    if (layout.drift) m += p[*layout.drift] * t;
    if (layout.outdoor) m += p[*layout.outdoor];
    return m;
  }
  void gradient(const Vector& p, std::size_t i, Vector& g) const {
    const double t = time(i);
    const double decay = std::exp(-p[0] * t);
    g[0] = -p[1] * t * decay + generation(p) * rise_slope(p[0], t);
    g[1] = decay;
    if (layout.generation) g[*layout.generation] = rise(p[0], t);
    if (layout.drift) g[*layout.drift] = t;
    if (layout.outdoor) g[*layout.outdoor] = 1;
  }
  double residual_sum(const Vector& p) const {
    double sum = 0;
    for (std::size_t i = 0; i < readings.size(); ++i) {
      const double r = readings[i].co2 - value(p, i);
      sum += r * r;
    }
    return sum;
  }
  // JᵀJ and Jᵀr at p.
  void normal_equations(const Vector& p, Matrix& jtj, Vector& jtr) const {
    jtj = {};
    jtr = {};
    Vector g{};
    for (std::size_t i = 0; i < readings.size(); ++i) {
      gradient(p, i, g);
      const double r = readings[i].co2 - value(p, i);
      for (std::size_t a = 0; a < layout.count; ++a) {
        jtr[a] += g[a] * r;
        for (std::size_t b = 0; b < layout.count; ++b) jtj[a][b] += g[a] * g[b];
      }
    }
  }
};

// The lag-1 autocorrelation of the residuals at p, corrected for the bias of a short series
// ((n·r + 1)/(n − 3), Marriott and Pope's first-order term for a fitted mean), taken as zero
// unless it stands 2/√n above it: white noise's own wander would otherwise widen half the
// intervals of short windows, and a real correlation of 0.7 over 100 readings clears it by far.
double residual_correlation(const Curve& curve, const Vector& p) {
  const std::size_t n = curve.readings.size();
  if (n < 8) return 0;
  double previous = curve.readings[0].co2 - curve.value(p, 0);
  double squares = previous * previous;
  double products = 0;
  for (std::size_t i = 1; i < n; ++i) {
    const double r = curve.readings[i].co2 - curve.value(p, i);
    products += previous * r;
    squares += r * r;
    previous = r;
  }
  if (!(squares > 0)) return 0;
  const double size = static_cast<double>(n);
  const double corrected = (size * (products / squares) + 1) / (size - 3);
  if (!(corrected > 2 / std::sqrt(size))) return 0;
  return std::min(corrected, 0.98);
}

// For a given λ every other parameter enters linearly: their least-squares values, and the
// residual sum they leave, over every `stride`-th reading.
double profile(const Curve& curve, double lambda, std::size_t stride, Vector& p) {
  const Layout& layout = curve.layout;
  Matrix a{};
  Vector b{};
  Vector g{};
  p = {};
  // λ must be in place, with the other parameters zero, before the gradient is taken.
  p[0] = lambda;
  const auto n = curve.readings.size();
  for (std::size_t i = 0; i < n; i += stride) {
    curve.gradient(p, i, g);  // columns 1.. are the linear terms' values
    // What the linear terms have to explain: the reading less the outdoor level and, when G is
    // given, less its known share. A fitted G has a column of its own instead.
    const double target =
        curve.readings[i].co2 - curve.request.co2_external -
        (layout.generation ? 0 : curve.request.generation * rise(lambda, curve.time(i)));
    for (std::size_t r = 1; r < layout.count; ++r) {
      // λ is held fixed, so parameter r takes place r − 1 in this smaller system.
      b[r - 1] += g[r] * target;
      for (std::size_t c = 1; c < layout.count; ++c) a[r - 1][c - 1] += g[r] * g[c];
    }
  }
  Vector x{};
  // An infinite sum loses the comparison in fit_curve, so this λ is passed over rather than ending
  // the search.
  if (!solve(a, b, layout.count - 1, x)) return std::numeric_limits<double>::infinity();
  for (std::size_t r = 1; r < layout.count; ++r) p[r] = x[r - 1];
  double sum = 0;
  for (std::size_t i = 0; i < n; i += stride) {
    const double r = curve.readings[i].co2 - curve.value(p, i);
    sum += r * r;
  }
  return std::isfinite(sum) ? sum : std::numeric_limits<double>::infinity();
}

}  // namespace

// A two-sided tail of 0.05 leaves 0.025 on each side, as a 95 % interval needs. The last argument
// is the normal quantile for the same tail, used from 10⁴ degrees up.
double t_quantile_975(double degrees) { return t_quantile(degrees, 0.05, 1.959963984540054); }

// The hourly rate which, applied in one-minute steps that each remove a sixtieth of it, decays as
// fast as the continuous λ. For λ = 6 it is 5.71.
double ach_base(double lambda_per_hour) { return -60 * std::expm1(-lambda_per_hour / 60); }

// A litre in a cubic metre is 1000 ppm: 30 people at 7 L/h in 220 m³ add about 954.5 ppm per hour.
double generation_ppm_per_hour(double occupants, double co2_rate, double volume) {
  return ((co2_rate * occupants) * 1000) / volume;
}

// The mass balance solved in closed form: the initial excess dies away while generation builds up
// towards generation / λ. At λ = 0 the rise is a straight line in time.
double continuous_co2(double co2_external, double initial_excess, double lambda, double generation,
                      double hours) {
  return co2_external + initial_excess * std::exp(-lambda * hours) +
         generation * rise(lambda, hours);
}

std::optional<CurveFit> fit_curve(std::span<const Reading> readings, const CurveRequest& request) {
  const Curve curve{readings, request, layout_of(request)};
  const std::size_t count = curve.layout.count;
  const std::size_t n = readings.size();
  if (n < count + 1 || count > max_parameters) return std::nullopt;
  // G/λ and the outdoor level are one constant: the curve cannot tell them apart.
  if (curve.layout.generation && curve.layout.outdoor) return std::nullopt;

  // A start from a grid of λ over six decades, each with its best linear terms: the residual
  // sum is far from convex in λ, so a local search alone may settle on a wrong valley.
  const std::size_t stride = std::max<std::size_t>(1, n / 2000);
  Vector p{};
  double best = std::numeric_limits<double>::infinity();
  for (int k = 0; k <= 90; ++k) {
    Vector trial{};
    const double lambda = std::pow(10.0, -3 + k / 15.0);
    const double sum = profile(curve, lambda, stride, trial);
    if (sum < best) best = sum, p = trial;
  }
  if (!std::isfinite(best)) return std::nullopt;

  // Levenberg–Marquardt from there, on columns scaled to unit length.
  double sum = curve.residual_sum(p);
  double damping = 1e-3;
  for (int iteration = 0; iteration < 500 && sum > 0 && damping < 1e30; ++iteration) {
    Matrix jtj;
    Vector jtr;
    curve.normal_equations(p, jtj, jtr);
    Vector scale{};
    for (std::size_t a = 0; a < count; ++a) scale[a] = jtj[a][a] > 0 ? std::sqrt(jtj[a][a]) : 1;
    Matrix m{};
    Vector rhs{};
    for (std::size_t a = 0; a < count; ++a) {
      rhs[a] = jtr[a] / scale[a];
      for (std::size_t b = 0; b < count; ++b) m[a][b] = jtj[a][b] / (scale[a] * scale[b]);
      m[a][a] += damping;
    }
    Vector step{};
    if (!solve(m, rhs, count, step)) {
      damping *= 10;
      continue;
    }
    Vector next = p;
    bool moved = false;
    for (std::size_t a = 0; a < count; ++a) {
      const double delta = step[a] / scale[a];
      next[a] = p[a] + delta;
      moved |= next[a] != p[a];
    }
    if (!moved) break;
    const double next_sum = next[0] > 0 ? curve.residual_sum(next) : nan;
    if (next_sum <= sum) {
      const bool settled = std::abs(next[0] - p[0]) <= 1e-15 * std::abs(p[0]) && next_sum == sum;
      p = next;
      sum = next_sum;
      damping = std::max(damping / 10, 1e-12);
      if (settled) break;
    } else {
      damping *= 10;
    }
  }
  if (!(p[0] > 0) || !std::isfinite(sum)) return std::nullopt;

  // The covariance s²·(JᵀJ)⁻¹, column by column of the inverse, widened for residuals that
  // follow one another (a sensor's smoothing, a draught) as the variance of a mean of an AR(1)
  // series is: by (1 + ρ)/(1 − ρ), on n·(1 − ρ)/(1 + ρ) − p degrees of freedom.
  Matrix jtj;
  Vector jtr;
  curve.normal_equations(p, jtj, jtr);
  const double rho = residual_correlation(curve, p);
  const double widening = (1 + rho) / (1 - rho);
  const double degrees =
      std::max(1.0, static_cast<double>(n) / widening - static_cast<double>(count));
  const double variance = sum / static_cast<double>(n - count);
  const double t = t_quantile_975(degrees);
  Matrix covariance{};
  Vector spread{};
  for (std::size_t a = 0; a < count; ++a) {
    Vector unit{};
    unit[a] = 1;
    Vector column{};
    const bool solved = solve(jtj, unit, count, column);
    for (std::size_t b = 0; b < count; ++b) {
      covariance[b][a] = solved ? variance * widening * column[b] : nan;
    }
    spread[a] = std::sqrt(covariance[a][a]);
  }
  const auto estimate = [&](std::size_t a) {
    return Estimate{p[a], p[a] - t * spread[a], p[a] + t * spread[a]};
  };

  CurveFit fit;
  fit.lambda = estimate(0);
  fit.initial_excess = estimate(1);
  fit.correlation = rho;
  fit.interval_degrees = degrees;
  if (curve.layout.generation) {
    const std::size_t g = *curve.layout.generation;
    fit.generation = estimate(g);
    // G/λ, by the covariance's first-order propagation (exact for the fit reparametrized by
    // the asymptote, whose Jacobian is this one's by the chain rule).
    const double level = p[g] / p[0];
    const double d_lambda = -level / p[0];
    const double d_generation = 1 / p[0];
    const double level_variance = d_lambda * d_lambda * covariance[0][0] +
                                  2 * d_lambda * d_generation * covariance[0][g] +
                                  d_generation * d_generation * covariance[g][g];
    const double half = t * std::sqrt(level_variance);
    fit.asymptote = Estimate{level, level - half, level + half};
  }
  fit.generation_used = curve.generation(p);
  if (curve.layout.outdoor) {
    const Estimate offset = estimate(*curve.layout.outdoor);
    const double given = request.co2_external;
    fit.co2_external = Estimate{given + offset.value, given + offset.low, given + offset.high};
  }
  if (curve.layout.drift) {
    fit.drift = estimate(*curve.layout.drift);
    fit.drift_standard_error = spread[*curve.layout.drift];
  }
  double mean = 0;
  for (const Reading& r : readings) mean += r.co2;
  mean /= static_cast<double>(n);
  double total = 0;
  for (const Reading& r : readings) total += (r.co2 - mean) * (r.co2 - mean);
  fit.r_squared = total > 0 ? 1 - sum / total : nan;
  fit.residual_sd = std::sqrt(variance);
  fit.points = n;
  fit.degrees_of_freedom = n - count;
  fit.modelled.resize(n);
  for (std::size_t i = 0; i < n; ++i) fit.modelled[i] = curve.value(p, i);
  return fit;
}

// Fits a straight line to the logarithm of the excess, whose slope in a pure decay is −λ. An
// excess falling from 800 to 400 ppm in an hour gives λ = 0.693.
std::optional<Estimate> fit_log_line(std::span<const Reading> readings, double co2_external) {
  std::vector<std::array<double, 2>> points;
  for (const Reading& r : readings) {
    // An excess of zero or less has no logarithm, so such readings are left out, and the count is
    // tested only afterwards.
    if (r.co2 > co2_external) {
      points.push_back({r.hours - readings[0].hours, std::log(r.co2 - co2_external)});
    }
  }
  const std::size_t n = points.size();
  if (n < 3) return std::nullopt;
  double mean_x = 0;
  double mean_y = 0;
  for (const auto& [x, y] : points) mean_x += x, mean_y += y;
  mean_x /= static_cast<double>(n);
  mean_y /= static_cast<double>(n);
  double sxx = 0;
  double sxy = 0;
  for (const auto& [x, y] : points) {
    sxx += (x - mean_x) * (x - mean_x);
    sxy += (x - mean_x) * (y - mean_y);
  }
  // Points that share one time determine no slope.
  if (!(sxx > 0)) return std::nullopt;
  const double slope = sxy / sxx;
  double residual = 0;
  for (const auto& [x, y] : points) {
    const double r = y - (mean_y + slope * (x - mean_x));
    residual += r * r;
  }
  const double degrees = static_cast<double>(n - 2);
  const double half = t_quantile_975(degrees) * std::sqrt(residual / degrees / sxx);
  // The sign is turned for the limits as well, so the lower one comes from the steeper end.
  return Estimate{-slope, -slope - half, -slope + half};
}

namespace {

// The median of the readings within 2.5 minutes either side of each reading, asked of the
// readings in their order (or of the same one again): the reach slides along with them.
class MovingMedian {
 public:
  explicit MovingMedian(std::span<const Reading> readings) : readings_(readings) {}

  double at(std::size_t i) {
    if (i == last_ && values_.size() > 0) return median_;
    last_ = i;
    while (!within(from_, i)) ++from_;
    if (to_ < i + 1) to_ = i + 1;
    while (to_ < readings_.size() && within(to_, i)) ++to_;
    values_.clear();
    for (std::size_t k = from_; k < to_; ++k) values_.push_back(readings_[k].co2);
    const std::size_t middle = values_.size() / 2;
    double below = 0;
    if (values_.size() <= 16) {
      // A few minutes of readings: sorted outright, the same order statistics and faster.
      for (std::size_t k = 1; k < values_.size(); ++k) {
        for (std::size_t m = k; m > 0 && values_[m] < values_[m - 1]; --m) {
          std::swap(values_[m], values_[m - 1]);
        }
      }
      if (middle > 0) below = values_[middle - 1];
    } else {
      std::nth_element(values_.begin(), values_.begin() + static_cast<std::ptrdiff_t>(middle),
                       values_.end());
      if (middle > 0) {
        below = *std::max_element(values_.begin(),
                                  values_.begin() + static_cast<std::ptrdiff_t>(middle));
      }
    }
    median_ = values_[middle];
    if (values_.size() % 2 == 0) median_ = below + (median_ - below) / 2;
    return median_;
  }

 private:
  // Compared in seconds with a margin, so that a reading exactly 2.5 minutes away counts
  // whatever the rounding of its time in hours.
  bool within(std::size_t a, std::size_t b) const {
    return std::abs(readings_[a].hours - readings_[b].hours) * 3600 <= 150 + 1e-6;
  }

  std::span<const Reading> readings_;
  std::size_t from_ = 0;
  std::size_t to_ = 0;  // one past the last reading within reach
  std::size_t last_ = 0;
  double median_ = 0;
  std::vector<double> values_;
};

// A key whose order as an unsigned number is the order of the finite doubles: the negative ones'
// bits all turned over, the others' sign bit set.
std::uint64_t order_key(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  return bits >> 63 ? ~bits : bits | std::uint64_t{1} << 63;
}

double from_order_key(std::uint64_t key) {
  return std::bit_cast<double>(key >> 63 ? key & ~(std::uint64_t{1} << 63) : ~key);
}

// The k-th smallest (from 0) of `count` finite values, each made again by value_at(i) on every
// pass: the key's digits are chosen from the highest, 16 bits a pass, by counting how many
// values that share the digits chosen so far have each next digit. No copy of the values is
// held, so a median of a year of readings needs no memory of their number; as many as the
// counts take are copied and selected in place, which is quicker.
template <typename ValueAt>
double kth_smallest(std::size_t count, std::size_t k, ValueAt value_at) {
  constexpr std::size_t copied = std::size_t{1} << 16;
  if (count <= copied) {
    std::vector<double> values(count);
    for (std::size_t i = 0; i < count; ++i) values[i] = value_at(i);
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
    return values[k];
  }
  std::uint64_t chosen = 0;
  std::uint64_t chosen_mask = 0;
  constexpr int width = 16;
  constexpr std::uint64_t digit_mask = (std::uint64_t{1} << width) - 1;
  std::vector<std::size_t> counts(std::size_t{1} << width);
  for (int shift = 64 - width; shift >= 0; shift -= width) {
    std::fill(counts.begin(), counts.end(), 0);
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint64_t key = order_key(value_at(i));
      if ((key & chosen_mask) == chosen) ++counts[(key >> shift) & digit_mask];
    }
    std::uint64_t digit = 0;
    while (k >= counts[digit]) k -= counts[digit++];
    chosen |= digit << shift;
    chosen_mask |= digit_mask << shift;
  }
  return from_order_key(chosen);
}

}  // namespace

std::vector<double> moving_median_5_minutes(std::span<const Reading> readings) {
  std::vector<double> medians(readings.size());
  MovingMedian median(readings);
  for (std::size_t i = 0; i < readings.size(); ++i) medians[i] = median.at(i);
  return medians;
}

double reading_noise(std::span<const Reading> readings) {
  if (readings.size() < 3) return 0;
  const std::size_t count = readings.size() - 2;
  const auto step = [&](std::size_t i) {
    return readings[i + 2].co2 - 2 * readings[i + 1].co2 + readings[i].co2;
  };
  const double centre = kth_smallest(count, count / 2, step);
  const double spread =
      kth_smallest(count, count / 2, [&](std::size_t i) { return std::abs(step(i) - centre); });
  // The median absolute deviation of a normal variable is 0.6745 σ, and a second difference
  // holds six times a reading's variance.
  return 1.482602218505602 * spread / std::sqrt(6.0);
}

std::optional<IndexRange> automatic_decay_window(std::span<const Reading> readings,
                                                 double co2_external) {
  const double floor = co2_external + 50;
  const double tolerance = 3 * reading_noise(readings);
  // Each reading's moving median is made where it is looked at, in the readings' order, not
  // held for the whole record.
  MovingMedian median(readings);
  const auto level = [&median](std::size_t k) { return median.at(k); };
  const std::size_t n = readings.size();
  std::optional<IndexRange> best;
  const auto span = [&](const IndexRange& r) {
    return readings[r.last].hours - readings[r.first].hours;
  };
  std::size_t i = 0;
  while (i < n) {
    const double start_level = level(i);
    if (!(start_level > floor)) {
      ++i;
      continue;
    }
    // On while the level stays within the tolerance of its lowest so far; the stretch ends
    // where it is lowest, and starts at the last reading still near its starting level, so
    // that a plateau before the fall is left out.
    // The start is the last reading near the starting level up to the lowest, followed along.
    std::size_t j = i;
    std::size_t lowest = i;
    double lowest_level = start_level;
    std::size_t last_near = i;
    std::size_t start = i;
    while (j + 1 < n) {
      const double next = level(j + 1);
      if (!(next > floor && next <= lowest_level + tolerance)) break;
      ++j;
      if (next >= start_level - tolerance) last_near = j;
      if (next < lowest_level) lowest = j, lowest_level = next, start = last_near;
    }
    const IndexRange stretch{start, lowest};
    if (lowest > start && (!best || span(stretch) > span(*best))) best = stretch;
    i = j + 1;
  }
  return best;
}

double lowest_hourly_mean(std::span<const Reading> readings) {
  const std::size_t n = readings.size();
  if (n == 0) return nan;
  // The sums of the readings before i and before end, each added up in the readings' order as
  // a table of prefix sums would be, without the table: both bounds only move forward.
  double before_start = 0;
  double before_end = 0;
  const auto seconds_between = [&](std::size_t a, std::size_t b) {
    return (readings[b].hours - readings[a].hours) * 3600;
  };
  if (seconds_between(0, n - 1) < 3600 - 1e-6) {
    for (const Reading& reading : readings) before_end += reading.co2;
    return before_end / static_cast<double>(n);
  }
  double lowest = std::numeric_limits<double>::infinity();
  std::size_t end = 0;
  for (std::size_t i = 0; i < n && seconds_between(i, n - 1) >= 3600 - 1e-6; ++i) {
    if (i > 0) before_start += readings[i - 1].co2;
    if (end < i + 1) before_end += readings[end++].co2;
    while (end < n && seconds_between(i, end) < 3600 - 1e-6) before_end += readings[end++].co2;
    const double mean = (before_end - before_start) / static_cast<double>(end - i);
    lowest = std::min(lowest, mean);
  }
  return lowest;
}

namespace {

// The slope of the straight line through the readings, ppm per hour.
double straight_slope(std::span<const Reading> readings) {
  double mean_t = 0;
  double mean_c = 0;
  for (const Reading& r : readings) mean_t += r.hours, mean_c += r.co2;
  mean_t /= static_cast<double>(readings.size());
  mean_c /= static_cast<double>(readings.size());
  double stt = 0;
  double stc = 0;
  for (const Reading& r : readings) {
    stt += (r.hours - mean_t) * (r.hours - mean_t);
    stc += (r.hours - mean_t) * (r.co2 - mean_c);
  }
  return stt > 0 ? stc / stt : 0;
}

bool finite(const Estimate& e) {
  return std::isfinite(e.value) && std::isfinite(e.low) && std::isfinite(e.high);
}

// A rate is never negative: an interval reaching below zero starts at it.
Estimate rate(Estimate e) {
  e.low = std::max(e.low, 0.0);
  return e;
}

// Intervals apart, and by more than 1 % of the rate: a clean curve's halves have intervals as
// narrow as the rounding.
bool disagree(const Estimate& a, const Estimate& b) {
  // NaN limits make both comparisons false, so a half without a usable interval raises no warning.
  const bool apart = a.high < b.low || b.high < a.low;
  return apart && std::abs(a.value - b.value) > 0.01 * (std::abs(a.value) + std::abs(b.value)) / 2;
}

void check_halves(std::span<const Reading> window, const CurveRequest& request,
                  FitWarnings& warnings) {
  const std::size_t half = window.size() / 2;
  const auto first = fit_curve(window.first(half), request);
  const auto second = fit_curve(window.subspan(half), request);
  if (!first || !second || !finite(first->lambda) || !finite(second->lambda)) return;
  warnings.first_half = first->lambda;
  warnings.second_half = second->lambda;
  warnings.lambda_changes = disagree(first->lambda, second->lambda);
}

bool drifts(double drift, double standard_error, double degrees, std::span<const Reading> window) {
  if (degrees < 1) return false;
  double mean = 0;
  for (const Reading& r : window) mean += r.co2;
  mean /= static_cast<double>(window.size());
  const double span = window.back().hours - window.front().hours;
  return std::abs(drift) > t_quantile_995(degrees) * standard_error &&
         std::abs(drift) * span >= 0.01 * mean;
}

// A fixed generation only: with G fitted too, a slow rise is as well a fast one plus a drift.
void check_drift(std::span<const Reading> window, CurveRequest request, FitWarnings& warnings) {
  request.with_drift = true;
  const auto fit = fit_curve(window, request);
  if (fit && fit->drift &&
      drifts(fit->drift->value, fit->drift_standard_error, fit->interval_degrees, window)) {
    warnings.drift = fit->drift->value;
  }
}

// On a plateau, the slope of the straight line through what the rise's curve leaves
// (`modelled`, or nothing), against the plateau's own level.
void check_plateau_drift(std::span<const Reading> plateau, std::span<const double> modelled,
                         FitWarnings& warnings) {
  const std::size_t n = plateau.size();
  if (n < 3) return;
  const auto left = [&](std::size_t i) {
    return plateau[i].co2 - (modelled.empty() ? 0 : modelled[i]);
  };
  double mean_t = 0;
  double mean_c = 0;
  for (std::size_t i = 0; i < n; ++i) mean_t += plateau[i].hours, mean_c += left(i);
  mean_t /= static_cast<double>(n);
  mean_c /= static_cast<double>(n);
  double stt = 0;
  double stc = 0;
  for (std::size_t i = 0; i < n; ++i) {
    stt += (plateau[i].hours - mean_t) * (plateau[i].hours - mean_t);
    stc += (plateau[i].hours - mean_t) * (left(i) - mean_c);
  }
  if (!(stt > 0)) return;
  const double slope = stc / stt;
  double residual = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double e = left(i) - (mean_c + slope * (plateau[i].hours - mean_t));
    residual += e * e;
  }
  const double standard_error = std::sqrt(residual / static_cast<double>(n - 2) / stt);
  if (drifts(slope, standard_error, static_cast<double>(n - 2), plateau)) warnings.drift = slope;
}

// Shorter than the conditions under which the intervals were proven to hold 95 %: 20
// readings and 2/λ.
void note_short_window(std::span<const Reading> window, double lambda, FitWarnings& warnings) {
  const double span = window.back().hours - window.front().hours;
  if (window.size() < 20 || span < 2 / lambda * (1 - 1e-9)) warnings.short_window = 2 / lambda;
}

double outdoor_air(double volume, double lambda, double occupants) {
  return volume * lambda * 1000 / 3600 / occupants;
}

}  // namespace

std::variant<VentilationFit, FitFailure> fit_ventilation(std::span<const Reading> window,
                                                         std::span<const Reading> file,
                                                         const VentilationRequest& request) {
  if (window.size() < 3) return FitFailure::too_few_points;
  const auto [lowest, highest] =
      std::minmax_element(window.begin(), window.end(),
                          [](const Reading& a, const Reading& b) { return a.co2 < b.co2; });
  if (lowest->co2 == highest->co2) return FitFailure::flat;
  VentilationFit fit;
  fit.method = request.method;
  fit.points = window.size();
  fit.co2_external = request.co2_external;
  fit.warnings.few_points = window.size() < 10;
  const double baseline = lowest_hourly_mean(file.empty() ? window : file);
  fit.warnings.low_baseline = baseline < 350;

  CurveRequest curve{.co2_external = request.co2_external};
  if (request.method == FitMethod::decay) {
    const bool above = std::any_of(window.begin(), window.end(),
                                   [&](const Reading& r) { return r.co2 > request.co2_external; });
    if (!above) return FitFailure::no_excess;
    if (straight_slope(window) >= 0) return FitFailure::rising;
  } else if (request.method == FitMethod::mass_balance) {
    if (request.fit_generation) {
      curve.terms = CurveTerms::fitted_generation;
    } else {
      if (!request.occupants) return FitFailure::needs_occupants;
      if (!request.volume) return FitFailure::needs_volume;
      curve.generation =
          generation_ppm_per_hour(*request.occupants, request.co2_rate, *request.volume);
    }
  } else {
    if (!request.occupants) return FitFailure::needs_occupants;
    curve.terms = CurveTerms::fitted_generation;
  }
  // With the steady state's G known from the volume the rise is the balance's curve, and the
  // outdoor level can be fitted with it.
  const bool steady_known_generation =
      request.method == FitMethod::steady_state && request.fit_co2_external && request.volume;
  if (steady_known_generation) {
    curve.terms = CurveTerms::fixed_generation;
    curve.generation =
        generation_ppm_per_hour(*request.occupants, request.co2_rate, *request.volume);
  }
  curve.fit_co2_external = request.fit_co2_external && curve.terms == CurveTerms::fixed_generation;

  if (request.method != FitMethod::steady_state) {
    const auto curve_fit = fit_curve(window, curve);
    if (!curve_fit || !finite(curve_fit->lambda) || !std::isfinite(curve_fit->r_squared) ||
        (curve_fit->generation && !finite(*curve_fit->generation))) {
      return FitFailure::no_fit;
    }
    if (curve_fit->co2_external) {
      if (!finite(*curve_fit->co2_external)) return FitFailure::no_fit;
      fit.co2_external_fitted = curve_fit->co2_external;
      fit.co2_external = curve_fit->co2_external->value;
    }
    fit.lambda = rate(curve_fit->lambda);
    fit.ach_base = ach_base(curve_fit->lambda.value);
    fit.generation = curve_fit->generation;
    fit.generation_used = curve_fit->generation_used;
    fit.r_squared = curve_fit->r_squared;
    fit.modelled = curve_fit->modelled;
    if (request.occupants && request.volume && *request.occupants != 0) {
      fit.outdoor_air_per_person =
          outdoor_air(*request.volume, curve_fit->lambda.value, *request.occupants);
    }
    note_short_window(window, curve_fit->lambda.value, fit.warnings);
    check_halves(window, curve, fit.warnings);
    if (curve.terms == CurveTerms::fixed_generation) check_drift(window, curve, fit.warnings);
    return fit;
  }

  // The steady state: the level is the fitted rise's asymptote, C_ext + G/λ, and its interval
  // the fit's (a plateau's mean would still hold the rise's last few percent). The rise's own
  // λ tells where the plateau starts (3/λ, 95 % of the way), for the report and the drift.
  const auto rise_fit = fit_curve(window, curve);
  if (!rise_fit || !std::isfinite(rise_fit->r_squared) || !finite(rise_fit->lambda)) {
    return FitFailure::no_fit;
  }
  // With G known the asymptote is G/λ, its interval λ's.
  const Estimate excess =
      steady_known_generation
          ? Estimate{curve.generation / rise_fit->lambda.value,
                     curve.generation / rise_fit->lambda.high,
                     rise_fit->lambda.low > 0 ? curve.generation / rise_fit->lambda.low : nan}
          : rise_fit->asymptote.value_or(Estimate{nan, nan, nan});
  if (!finite(excess)) return FitFailure::no_fit;
  if (rise_fit->co2_external) {
    if (!finite(*rise_fit->co2_external)) return FitFailure::no_fit;
    fit.co2_external_fitted = rise_fit->co2_external;
    fit.co2_external = rise_fit->co2_external->value;
  }
  const double approach = rise_fit->lambda.value;
  fit.approach_lambda = approach;
  fit.r_squared = rise_fit->r_squared;
  fit.modelled = rise_fit->modelled;
  fit.plateau_start_hours = 3 / approach;
  std::size_t plateau_first = 0;
  while (plateau_first < window.size() &&
         window[plateau_first].hours - window.front().hours < 3 / approach) {
    ++plateau_first;
  }
  if (plateau_first + 2 > window.size()) {
    fit.warnings.plateau_not_reached = true;
  } else {
    fit.plateau_first = plateau_first;
    check_plateau_drift(window.subspan(plateau_first),
                        std::span<const double>(fit.modelled).subspan(plateau_first), fit.warnings);
  }
  if (!(excess.value >= 50)) return FitFailure::no_excess;
  fit.steady_level = fit.co2_external + excess.value;
  const double per_person_litres_per_second = request.co2_rate / 3600;
  if (*request.occupants != 0) {
    fit.outdoor_air_per_person = per_person_litres_per_second * 1e6 / excess.value;
  }
  if (request.volume) {
    if (!(excess.low > 0)) return FitFailure::no_fit;  // an interval without an end
    const double generation =
        generation_ppm_per_hour(*request.occupants, request.co2_rate, *request.volume);
    fit.generation_used = generation;
    const double lambda = generation / excess.value;
    fit.lambda = Estimate{lambda, generation / excess.high, generation / excess.low};
    fit.ach_base = ach_base(lambda);
    note_short_window(window, lambda, fit.warnings);
  }
  return fit;
}

}  // namespace orvasta
