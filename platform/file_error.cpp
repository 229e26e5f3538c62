/*
 * Turns each failure cause into the fixed Portuguese text shown to the user, without the system's
 * own detail. The views point to string literals, so they stay valid for as long as the program
 * runs.
 */
#include "platform/file_error.h"

namespace orvasta::platform {

std::string_view reason(Cause cause) {
  // Without a default label, a compiler that checks enum switches can point out a new cause that
  // has no text here.
  switch (cause) {
    case Cause::missing_folder:
      return "pasta inexistente";
    case Cause::missing_file:
      return "arquivo não encontrado";
    case Cause::permission_denied:
      return "permissão negada";
    case Cause::disk_full:
      return "disco cheio";
    case Cause::is_folder:
      return "é uma pasta";
    case Cause::not_a_folder:
      return "não é uma pasta";
    case Cause::not_regular_file:
      return "não é um arquivo comum";
    case Cause::in_use:
      return "o arquivo está aberto em outro programa";
    case Cause::busy:
      return "outro programa está gravando nesta pasta";
    case Cause::changed:
      return "o arquivo foi trocado durante a gravação";
    case Cause::read_only:
      return "o disco não aceita gravação";
    case Cause::read_only_file:
      return "o arquivo é somente leitura";
    case Cause::too_large:
      return "o arquivo é grande demais";
    case Cause::name_too_long:
      return "o nome é longo demais";
    case Cause::not_an_image:
      return "não é uma imagem legível";
    case Cause::no_home:
      return "a pasta pessoal do usuário não foi encontrada";
    case Cause::out_of_memory:
      return "memória insuficiente";
    // Leaves the switch for the general text below, which also answers a value outside the
    // enumerators.
    case Cause::system:
      break;
  }
  return "erro do sistema";
}

}  // namespace orvasta::platform
