// Micrex-F data addresses: every stored address shows as a text that reads
// back to it, and every text that reads shows again as itself.
#include "FujiAddressFuzz.h"
#include "FuzzTarget.h"
#include "instructions/FujiAddress.h"

K32_FUZZ_TARGET(micrex_address) {
  Korvane32::Fuzz::FuzzFujiAddress(input, Korvane32::GetMicrexAddress, Korvane32::MicrexAddressToText, true);
}
