/*
 * Turns the text of ORVASTA_KERNEL into a kernel, no choice, or a complete error line. The name is
 * looked up first and then checked against what the processor runs, so an unknown name and an
 * unsupported kernel get different messages.
 */
#include "cli/kernel_choice.h"

#include "import/text.h"

namespace orvasta::cli {
namespace {

// The instruction set's own name, as the processor's makers write it.
std::string_view instruction_set(LaneKernel kernel) {
  switch (kernel) {
    case LaneKernel::sse2:
      return "SSE2";
    case LaneKernel::avx2:
      return "AVX2";
    case LaneKernel::avx512:
      return "AVX-512";
    case LaneKernel::reference:
      // Has no instruction set to name, so it shares the empty result.
      break;
  }
  return "";
}

}  // namespace

std::variant<std::optional<LaneKernel>, std::string> forced_kernel(const char* name,
                                                                   bool (*available)(LaneKernel)) {
  // An empty variable counts as unset.
  if (name == nullptr || *name == '\0') return std::optional<LaneKernel>();
  const std::string_view text(name);
  const auto kernel = lane_kernel_from_name(text);
  if (!kernel) {
    return "Erro: ORVASTA_KERNEL=" + import::shown(text) +
           " não é um núcleo conhecido (reference, sse2, avx2 ou avx512).";
  }
  if (!available(*kernel)) {
    return "Erro: ORVASTA_KERNEL=" + std::string(text) + ", mas este processador não tem " +
           std::string(instruction_set(*kernel)) + ".";
  }
  return kernel;
}

}  // namespace orvasta::cli
