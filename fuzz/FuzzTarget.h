#pragma once
// One fuzz target per parser of outside input. A target file says
//
//   K32_FUZZ_TARGET(site_ini) { ...parse input.Text()... }
//
// In a fuzz build (clang, libFuzzer) each target is a program of its own;
// in every other build all targets share one replay program that runs them
// over their committed seed corpus, so the harnesses keep compiling and the
// corpus keeps reading cleanly in every test run.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "FuzzInput.h"

namespace Korvane32::Fuzz {

using TargetFunction = void (*)(FuzzInput& input);

// Quiet logging, a data folder of its own; once per process.
void PrepareProcess();

#ifndef K32_FUZZ_STANDALONE
// Registers a target with the replay program.
struct Registration {
  Registration(const char* name, TargetFunction function);
};
#endif

}  // namespace Korvane32::Fuzz

#ifdef K32_FUZZ_STANDALONE
#define K32_FUZZ_TARGET(name)                                                           \
  static void name##_FuzzOne(::Korvane32::Fuzz::FuzzInput& input);                     \
  extern "C" int LLVMFuzzerInitialize(int*, char***) {                                  \
    ::Korvane32::Fuzz::PrepareProcess();                                                \
    return 0;                                                                           \
  }                                                                                     \
  extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {   \
    ::Korvane32::Fuzz::FuzzInput input({data, size});                                   \
    name##_FuzzOne(input);                                                              \
    return 0;                                                                           \
  }                                                                                     \
  static void name##_FuzzOne(::Korvane32::Fuzz::FuzzInput& input)
#else
#define K32_FUZZ_TARGET(name)                                                           \
  static void name##_FuzzOne(::Korvane32::Fuzz::FuzzInput& input);                     \
  static const ::Korvane32::Fuzz::Registration name##_registration(#name, name##_FuzzOne); \
  static void name##_FuzzOne(::Korvane32::Fuzz::FuzzInput& input)
#endif
