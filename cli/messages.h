#pragma once
// Messages every command prints alike.

#include <string_view>

namespace orvasta::cli {

inline constexpr std::string_view read_failure_text = "Erro: Falha ao ler a entrada.";
inline constexpr std::string_view write_failure_text = "Erro: Falha ao escrever a saída.";

}  // namespace orvasta::cli
