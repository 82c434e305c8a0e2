// The yardstick for the exchange: one Modbus TCP read of one holding
// register with libmodbus, client and server in this process over loopback,
// as our status exchange runs against the simulated RTU.
#include <benchmark/benchmark.h>
#include <modbus.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "Simulator.h"

namespace {


void Serve(int port, std::atomic<bool>& listening) {
  modbus_t* ctx = modbus_new_tcp("127.0.0.1", port);
  modbus_mapping_t* mapping = modbus_mapping_new(0, 0, 16, 0);
  int server = modbus_tcp_listen(ctx, 1);
  listening = true;
  modbus_tcp_accept(ctx, &server);
  std::uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
  for (;;) {
    const int length = modbus_receive(ctx, query);
    if (length == -1) break;
    if (length > 0) modbus_reply(ctx, query, length, mapping);
  }
  close(server);
  modbus_mapping_free(mapping);
  modbus_close(ctx);
  modbus_free(ctx);
}

void BM_LibmodbusReadRegisterTcp(benchmark::State& state) {
  const int port = rtusim::FreeLoopbackPort();
  std::atomic<bool> listening{false};
  std::thread server(Serve, port, std::ref(listening));
  while (!listening) std::this_thread::yield();
  modbus_t* ctx = modbus_new_tcp("127.0.0.1", port);
  if (modbus_connect(ctx) != 0) {
    state.SkipWithError("cannot connect");
  } else {
    std::uint16_t value = 0;
    for (auto _ : state)
      if (modbus_read_registers(ctx, 0, 1, &value) != 1) state.SkipWithError("read failed");
  }
  state.counters["exchanges_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  modbus_close(ctx);
  modbus_free(ctx);
  server.join();
}

}  // namespace

BENCHMARK(BM_LibmodbusReadRegisterTcp)->Unit(benchmark::kMicrosecond)->UseRealTime();
