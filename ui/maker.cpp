#include "ui/maker.h"

namespace orvasta {

// Placeholders until the maker supplies the real persons; example.org is reserved for examples.
const std::array<Developer, 4> developers = {{
    {"Fulano de Tal da Silva", "fulano.silva@example.org"},
    {"Beltrano Augusto dos Santos Souza", "beltrano.souza@example.org"},
    {"Sicrana Maria de Oliveira", "sicrana.oliveira@example.org"},
    {"Maria Exemplo", "maria.exemplo@example.org"},
}};

const char* const project_address = "https://example.org/orvasta";

}  // namespace orvasta
