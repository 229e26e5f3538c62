#pragma once
// Seeded Gaussian noise that is the same on every platform: SplitMix64 for the bits and the
// Box–Muller transform written out, since each standard library draws
// std::normal_distribution its own way.
#include <cmath>
#include <cstdint>

namespace orvasta::testing {

class Noise {
 public:
  explicit Noise(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next_bits() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  // In (0, 1): never 0, so that its logarithm is finite.
  double uniform() { return (static_cast<double>(next_bits() >> 11) + 0.5) * 0x1p-53; }

  double gaussian(double sd) {
    const double radius = std::sqrt(-2 * std::log(uniform()));
    return sd * radius * std::cos(6.283185307179586 * uniform());
  }

 private:
  std::uint64_t state_;
};

}  // namespace orvasta::testing
