#include "model/lanes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "model/lane_kernels.h"

namespace orvasta {
namespace {

lanes::LaneKernelFunction function_of(LaneKernel kernel) {
  switch (kernel) {
#if ORVASTA_LANES_X86
    case LaneKernel::sse2:
      return lanes::run_sse2;
    case LaneKernel::avx2:
      return lanes::run_avx2;
    case LaneKernel::avx512:
      return lanes::run_avx512;
#endif
    default:
      return lanes::run_reference;
  }
}

// The summary's members that come from the rates alone, as run_model and derive_figures set
// them.
RunSummary summary_of_rates(const ScenarioInputs& scenario, const RunRates& rates) {
  RunSummary summary;
  SimulationResult& result = summary.result;
  result.ach_adjusted = rates.ach_adjusted;
  result.co2_generation_rate = rates.generation_rate;
  result.co2_generation_total =
      rates.generation_rate * (static_cast<double>(scenario.minutes) / 60);
  result.co2_increment_per_minute = rates.generation_per_minute;
  derive_rate_figures(scenario, rates.ach_adjusted, rates.generation_rate, summary.figures);
  return summary;
}

}  // namespace

std::string_view lane_kernel_name(LaneKernel kernel) {
  switch (kernel) {
    case LaneKernel::sse2:
      return "sse2";
    case LaneKernel::avx2:
      return "avx2";
    case LaneKernel::avx512:
      return "avx512";
    case LaneKernel::reference:
      break;
  }
  return "reference";
}

bool lane_kernel_available(LaneKernel kernel) {
  switch (kernel) {
    case LaneKernel::reference:
      return true;
#if ORVASTA_LANES_X86
    case LaneKernel::sse2:
      return true;  // every x86-64 has it
    case LaneKernel::avx2:
      // The compiler's check asks the system too: the upper halves of the registers must be
      // saved across a switch of threads.
      return __builtin_cpu_supports("avx2");
    case LaneKernel::avx512:
      return __builtin_cpu_supports("avx512f");
#else
    case LaneKernel::sse2:
    case LaneKernel::avx2:
    case LaneKernel::avx512:
      return false;
#endif
  }
  return false;
}

LaneKernel fastest_lane_kernel() {
  for (const LaneKernel kernel : {LaneKernel::avx512, LaneKernel::avx2, LaneKernel::sse2}) {
    if (lane_kernel_available(kernel)) return kernel;
  }
  return LaneKernel::reference;
}

std::optional<LaneKernel> lane_kernel_from_name(std::string_view name) {
  for (const LaneKernel kernel :
       {LaneKernel::reference, LaneKernel::sse2, LaneKernel::avx2, LaneKernel::avx512}) {
    if (lane_kernel_name(kernel) == name) return kernel;
  }
  return std::nullopt;
}

RunSummary summarize_by_stretches(const ScenarioInputs& scenario, double limit_ppm,
                                  const MinuteSink& minutes) {
  // 32 KiB of values a stretch: small beside everything else, large enough that the calls cost
  // nothing beside the steps.
  constexpr std::int64_t stretch = 4096;
  RunSummary summary = summary_of_rates(scenario, run_rates(scenario));
  Figures& figures = summary.figures;
  ScenarioInputs part = scenario;
  bool any_nan = false;
  std::int64_t done = 0;
  do {
    part.minutes = std::min(stretch, scenario.minutes - done);
    const SimulationResult result = run_model(part);
    const Figures local = derive_figures(part, result, limit_ppm);
    if (done == 0) {
      figures.co2_max = local.co2_max;
      figures.minutes_to_limit = local.minutes_to_limit;
    } else {
      // The stretch's minute 0 is the last one's final minute, already counted.
      if (!figures.minutes_to_limit && local.minutes_to_limit) {
        figures.minutes_to_limit = done + *local.minutes_to_limit;
      }
      if (local.co2_max > figures.co2_max) figures.co2_max = local.co2_max;
    }
    any_nan = any_nan || std::isnan(local.co2_max);
    if (minutes) {
      const std::span<const double> values(result.co2.data(), result.co2.size());
      minutes(done == 0 ? 0 : done + 1, done == 0 ? values : values.subspan(1));
    }
    done += std::max<std::int64_t>(part.minutes, 0);
    part.co2_initial = result.co2_final;
  } while (done < scenario.minutes);
  if (any_nan) figures.co2_max = std::nan("");
  figures.co2_final = part.co2_initial;
  summary.result.co2_final = part.co2_initial;
  return summary;
}

void summarize_runs(std::span<const ScenarioInputs> scenarios, std::span<const double> limits,
                    std::span<RunSummary> out, LaneKernel kernel) {
  const std::size_t count = std::min({scenarios.size(), limits.size(), out.size()});
  if (count == 0) return;
  // The longest runs go into the lanes first: the lanes still running once nothing is left to
  // take then hold the shortest, so few minutes are run with lanes idle. The lanes do not
  // touch one another, so the order changes no run's figures.
  std::vector<std::size_t> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return scenarios[a].minutes > scenarios[b].minutes;
  });
  std::vector<lanes::LaneJob> jobs(count);
  std::vector<lanes::LaneOutcome> outcomes(count);
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t i = order[k];
    const ScenarioInputs& scenario = scenarios[i];
    const RunRates rates = run_rates(scenario);
    out[i] = summary_of_rates(scenario, rates);
    jobs[k] = {rates.ach_adjusted,
               scenario.co2_external,
               rates.generation_per_minute,
               scenario.co2_initial,
               limits[i],
               scenario.minutes};
  }
  function_of(kernel)(jobs.data(), count, outcomes.data());
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t i = order[k];
    const lanes::LaneOutcome& outcome = outcomes[k];
    // Once a run leaves the finite numbers it never comes back: a finite last minute means
    // every minute was finite. The others go through run_model itself.
    if (!std::isfinite(outcome.co2_final)) {
      out[i] = summarize_by_stretches(scenarios[i], limits[i]);
      continue;
    }
    Figures& figures = out[i].figures;
    figures.co2_final = outcome.co2_final;
    figures.co2_max = outcome.co2_max;
    if (outcome.minutes_to_limit >= 0) figures.minutes_to_limit = outcome.minutes_to_limit;
    out[i].result.co2_final = outcome.co2_final;
  }
}

}  // namespace orvasta
