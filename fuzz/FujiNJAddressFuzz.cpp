// NJ data addresses. The NJ shows areas 16 and up as area 0 and its upper
// ranges through their letter, so only what it reads is sure to read back.
#include "FujiAddressFuzz.h"
#include "FuzzTarget.h"
#include "instructions/FujiAddress.h"

K32_FUZZ_TARGET(fuji_nj_address) {
  Korvane32::Fuzz::FuzzFujiAddress(input, Korvane32::GetFujiNJAddress, Korvane32::FujiNJAddressToText, false);
}
