#pragma once
// One window's (or the application's) table of command handlers, each with an
// optional enabler. A command router asks a chain of these tables, from the
// focused view outwards; the first table that holds an id handles it.
#include <functional>
#include <optional>
#include <unordered_map>

namespace Korvane32 {

class ResponseTable {
 public:
  using Handler = std::function<void()>;
  using Enabler = std::function<bool()>;

  // Without an enabler the command is always enabled while it is in the table.
  void Add(int id, Handler handler, Enabler enabler = {});
  void Remove(int id);
  bool Handles(int id) const;
  // nullopt when the table holds no handler for the id.
  std::optional<bool> IsEnabled(int id) const;
  // Runs the handler when the id is held and enabled; true when held.
  bool Dispatch(int id) const;

 private:
  struct Entry {
    Handler handler;
    Enabler enabler;
  };
  std::unordered_map<int, Entry> entries_;
};

}  // namespace Korvane32
