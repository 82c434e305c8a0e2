#pragma once
// One step of the CRC that the compiled logic file's checksums use: CRC-16
// with the reflected polynomial 0xA001, kept in a byte-swapped register that
// is shifted in 32 bits and never masked. The low 16 bits after a run of
// bytes are that CRC with its two bytes swapped; the bits above hold the
// bytes shifted out, which the checksums rely on.
#include <cstdint>

std::uint32_t crc_calc(unsigned byte, std::uint32_t crc);
