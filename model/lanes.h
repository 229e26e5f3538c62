#pragma once
// Many runs at once, for their figures alone: what run_model followed by derive_figures gives
// for each scenario, bit for bit, without a series in memory. The runs advance side by side in
// the lanes of vector registers, each step rounded as run_model rounds it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "model/figures.h"
#include "model/inputs.h"
#include "model/scenario.h"

namespace orvasta {

// The instructions that advance the lanes. Every kernel gives the same bits.
enum class LaneKernel { reference, sse2, avx2, avx512 };

std::string_view lane_kernel_name(LaneKernel kernel);  // "reference", "sse2", "avx2", "avx512"
// Whether this build has the kernel and this machine can run it; the reference always.
[[nodiscard]] bool lane_kernel_available(LaneKernel kernel);
// The fastest kernel this machine runs.
[[nodiscard]] LaneKernel fastest_lane_kernel();
// The kernel lane_kernel_name gives `name` for, if any.
[[nodiscard]] std::optional<LaneKernel> lane_kernel_from_name(std::string_view name);

// The most runs one call advances side by side: the widest kernel's (AVX-512's) eight vectors
// of eight doubles. Work cut into a multiple of it keeps every kernel's lanes full.
inline constexpr std::size_t widest_lane_count = 64;

// A run without its series: result.co2 is empty, every other member as run_model sets it.
struct RunSummary {
  SimulationResult result;
  Figures figures;
};

// For each scenario (each one check_runnable accepts), what run_model and then derive_figures
// at limits[i] give: out[i] for scenarios[i]; `limits` and `out` hold as many as `scenarios`.
// A run that leaves the finite numbers is run again a stretch at a time as run_model runs it,
// so its infinities and NaNs are the model's own. `kernel` must be available.
void summarize_runs(std::span<const ScenarioInputs> scenarios, std::span<const double> limits,
                    std::span<RunSummary> out, LaneKernel kernel = fastest_lane_kernel());

// Minutes of a run as it goes, in order: values[0] is minute `first`.
using MinuteSink = std::function<void(std::int64_t first, std::span<const double> values)>;

// One scenario through run_model a stretch of minutes at a time, each stretch from the one
// before's last concentration, never more than a stretch in memory: the very steps of one
// run_model call, and its figures followed by derive_figures, bit for bit. Every stretch goes
// to `minutes` when given.
[[nodiscard]] RunSummary summarize_by_stretches(const ScenarioInputs& scenario, double limit_ppm,
                                                const MinuteSink& minutes = {});

}  // namespace orvasta
