#pragma once
// The values of a site that its site file cannot keep as they are: what a
// save and an open would give back differently (a network Sys ID above FF,
// a route byte other than direct or indirect, a protocol without a name
// ...). Each is named where the site window shows it (what the window does
// not show, as its dialog does), with the value the site holds and the one
// the file keeps. The upload names them when it ends, and a save names them
// again before it stores the kept values, so that a saved site opens again
// as it was saved.
#include <string>
#include <vector>

class korvaneSiteDocument;

namespace Korvane32 {

struct UnkeptValue {
  std::string list;   // "NETWORK LIST"; empty for the window's first lines
  std::string entry;  // "RTU 40", "Port 5"; empty for a value of its own
  std::string field;  // "Sys ID"
  std::string held;   // what the site holds: "1234"
  std::string kept;   // what a save and an open give back: "0"
};

// What the site window shows changed first, the rest after (values the window
// shows alike, such as option bytes behind one protocol name, and values it
// does not show); each part in the window's order: its first lines, then list
// by list, the entries of a list in the order of their numbers, each entry's
// fields column by column.
std::vector<UnkeptValue> ValuesTheSiteFileCannotKeep(const korvaneSiteDocument& site);

// "NETWORK LIST, RTU 40, Sys ID: 1234 becomes 0".
std::string UnkeptValueLine(const UnkeptValue& value);

// `heading`, one line per value, `closing`.
std::string UnkeptValuesText(const std::string& heading, const std::vector<UnkeptValue>& values,
                             const std::string& closing);

// A message box naming the values: its text names the first ten and says
// how many more there are; then its details hold every value's line.
struct UnkeptValuesBox {
  std::string text;
  std::string details;  // empty when the text names them all
};
UnkeptValuesBox UnkeptValuesInBox(const std::string& heading, const std::vector<UnkeptValue>& values,
                                  const std::string& closing);
// The same box for any lines.
UnkeptValuesBox LinesInBox(const std::string& heading, const std::vector<std::string>& lines,
                           const std::string& closing);

// Gives each such value the one the file keeps, and drops a port's side
// settings that belong to another kind of port, as an open does: the site
// then holds what a save stores and an open gives back.
void TakeWhatTheSiteFileKeeps(korvaneSiteDocument& site);

}  // namespace Korvane32
