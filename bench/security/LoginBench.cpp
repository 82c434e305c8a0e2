// The cost of a login against one Argon2id computation at the same cost
// parameters (the interactive cost real users get), both in the same run.
// A login of a record in the current form costs one such computation; the
// ratio shows what the rest of the login adds. Times are the thread's CPU
// time.
#include <benchmark/benchmark.h>
#include <sodium.h>

#include <string>

#include "Ratios.h"
#include "TempFolder.h"
#include "UserStore.h"

namespace {

using namespace Korvane32::Login;

constexpr const char* kPassword = "correct horse battery";

void OneHash() {
  unsigned char key[kKeyBytes];
  unsigned char salt[crypto_pwhash_SALTBYTES] = {};
  if (crypto_pwhash(key, sizeof key, kPassword, std::char_traits<char>::length(kPassword), salt,
                    crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                    crypto_pwhash_ALG_ARGON2ID13) != 0)
    std::abort();
  benchmark::DoNotOptimize(key);
}

void BM_LoginAgainstOneHash(benchmark::State& state) {
  if (sodium_init() < 0) std::abort();
  testsupport::TempFolder folder;
  std::string error;
  {
    UserStore store(folder / "users.dat");
    if (!store.CreateFirstUser("admin", kPassword, "PIN-1", error)) std::abort();
  }
  UserStore store(folder / "users.dat");
  if (!store.Load(error)) std::abort();
  bench::Ratios ratios;
  for (auto _ : state) {
    const double anchor = bench::CpuSecondsOf(OneHash);
    const double login = bench::CpuSecondsOf([&] {
      if (!store.Authenticate("admin", kPassword)) std::abort();
    });
    ratios.Add(login, anchor);
    state.SetIterationTime(login);
  }
  ratios.Report(state);
}
BENCHMARK(BM_LoginAgainstOneHash)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
