#pragma once
// One progress report of a long transfer, passed by value from the worker
// that runs the transfer to whoever shows its progress.
#include <cstdint>
#include <string>
#include <utility>

struct ProgressInfo {
  ProgressInfo(int position, double value, std::int64_t done, std::int64_t total, std::string message)
      : position(position), value(value), done(done), total(total), message(std::move(message)) {}

  int position;         // step reached, 0 .. the listener's step count
  double value;         // carried along; not shown
  std::int64_t done;    // amount done (bytes sent, events uploaded)
  std::int64_t total;   // total amount
  std::string message;  // carried along; not shown
};
