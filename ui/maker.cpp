/*
 * Defines the shared maker record, its addresses fixed at build time.
 */
#include "ui/maker.h"

namespace orvasta {

const Maker maker = {"Equipe OrvASTA", ORVASTA_CONTACT_ADDRESS, ORVASTA_HOMEPAGE};

}  // namespace orvasta
