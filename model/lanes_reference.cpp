// The plain kernel: one double to a lane, for any machine.
#include <cstddef>
#include <cstdint>

namespace orvasta::lanes {
namespace {

// Scalar counterpart of the vector kernels' operation sets, handed to run_jobs as a template
// argument.
struct ScalarOps {
  using V = double;
  static constexpr int width = 1;
  static V load(const double* at) { return *at; }
  static void store(double* at, V value) { *at = value; }
  static V set1(double value) { return value; }
  static V add(V a, V b) { return a + b; }
  static V sub(V a, V b) { return a - b; }
  static V mul(V a, V b) { return a * b; }
  static V div(V a, V b) { return a / b; }
  // A NaN on either side fails the comparison and returns highest, as maxpd does.
  static V keep_higher(V value, V highest) { return value > highest ? value : highest; }
  // Once first is 7, a later minute 9 at the limit leaves it 7; a NaN value never counts.
  static V first_at_limit(V first, V value, V limit, V minute) {
    return value >= limit && minute < first ? minute : first;
  }
};

}  // namespace
}  // namespace orvasta::lanes

#include "model/lane_engine.h"

namespace orvasta::lanes {

void run_reference(const LaneJob* jobs, std::size_t count, LaneOutcome* out) {
  // Eight vectors of width 1 make eight lanes.
  run_jobs<ScalarOps, 8>(jobs, count, out);
}

}  // namespace orvasta::lanes
