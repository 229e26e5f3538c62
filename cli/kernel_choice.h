#pragma once
// ORVASTA_KERNEL: the lanes' instructions forced for a run, to compare or check one kernel.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "model/lanes.h"

namespace orvasta::cli {

// The kernel `name` forces (none when empty or absent: the fastest this machine runs), or the
// whole "Erro: ..." line of a name that is no kernel or one this processor cannot run.
// `available` tells which kernels this machine runs.
std::variant<std::optional<LaneKernel>, std::string> forced_kernel(
    const char* name, bool (*available)(LaneKernel) = lane_kernel_available);

}  // namespace orvasta::cli
