#pragma once
// Hand-made compiled logic files in the header forms the ladder download
// reads (16- and 32-bit x86, Hitachi 'X' and 'Z', and an old file without
// the jump), with a body of recognisable bytes.
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace compiledtest {

enum class Form { kX86_16, kX86_32, kHitachiX, kHitachiZ, kOld };

struct CompiledLogic {
  Form form = Form::kX86_16;
  std::size_t size = 1000;  // whole file, header included
  std::uint16_t lowestFirmware = 0x1000;
  std::uint16_t highestFirmware = 0x1FFF;
  std::string lowestText;
  std::string highestText;
  std::array<std::uint16_t, 3> drivers{};
  std::uint16_t codeBase = 0;
  std::uint8_t formVersion = 0;  // byte 104: 0 in a current file
  std::uint8_t bodySeed = 1;     // varies the bytes after the header

  std::vector<std::uint8_t> Bytes() const {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + bodySeed);
    const int shift = form == Form::kHitachiZ ? 1 : 0;
    auto put = [&](int offset, std::uint8_t value) {
      const std::size_t at = static_cast<std::size_t>(offset - shift);
      if (at < bytes.size()) bytes[at] = value;
    };
    auto word = [&](int offset, std::uint16_t value) {
      put(offset, static_cast<std::uint8_t>(value >> 8));
      put(offset + 1, static_cast<std::uint8_t>(value));
    };
    auto text = [&](int offset, const std::string& value) {
      for (int i = 0; i < 16; ++i) put(offset + i, i < static_cast<int>(value.size()) ? value[i] : 0);
    };
    switch (form) {
      case Form::kHitachiX: bytes[0] = 'X'; break;
      case Form::kHitachiZ: bytes[0] = 'Z'; break;
      case Form::kOld: bytes[0] = 0xE9; bytes[3] = 0x90; break;
      default: bytes[0] = 0xE9; bytes[3] = 0xEB; break;
    }
    word(41, lowestFirmware);
    word(43, highestFirmware);
    word(45, drivers[0]);
    text(47, lowestText);
    text(63, highestText);
    word(79, drivers[1]);
    word(81, drivers[2]);
    word(91, codeBase);
    put(104, formVersion);
    if (form != Form::kHitachiZ) put(106, form == Form::kX86_32 ? 0xE8 : 0x00);
    return bytes;
  }

  void Write(const std::filesystem::path& path) const {
    const std::vector<std::uint8_t> bytes = Bytes();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
  }
};

}  // namespace compiledtest
