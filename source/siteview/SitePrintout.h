#pragma once
// The site printout: the text picture of one site's configuration, shown in
// the site window, printed page by page and written to the site's ".TXT"
// file. Every line is computed from the document when it is asked for.
//
// Lines are double-spaced: an even index is empty, odd index 2k + 1 carries
// content line k. In printing mode three header lines come first and the
// rest moves down by three; the line count stays the same.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class korvaneSiteDocument;
struct PortRecord;
struct NetworkLinkEntry;

namespace Korvane32 {

inline constexpr unsigned kPrintoutLineMax = 255;

// 2 x (36 + used ports + used network links + used inactivity monitors +
// used phone directory entries).
int GetPrintoutLineCount(const korvaneSiteDocument& site);

// Line `index` (empty for even and out-of-range indices), at most 255 characters.
std::string PrintoutLine(const korvaneSiteDocument& site, int index, bool printing);

// Copies line `index` with its terminating zero into `buffer`; false, copying
// nothing, when it does not fit into `size` bytes.
bool GetPrintoutLine(const korvaneSiteDocument& site, char* buffer, unsigned size, int index,
                     bool printing);

// The sections a window lays out as tables: the port list and the network list.
enum class PrintoutTable { kPorts, kNetwork };

// A section as a table: its column captions, then the fields of each used
// entry, the texts its printout lines join with tabs. Tabs line them up only
// where every field fits its stop in the font shown; a window lays the table
// out in columns of its own. Empty when no entry is used.
std::vector<std::vector<std::string>> PrintoutTableRows(const korvaneSiteDocument& site, PrintoutTable table);

// The column captions of such a table, and the fields of one of its entries
// (`position`: the port's index, from 0) as its row shows them.
std::vector<std::string> PrintoutTableCaptions(PrintoutTable table);
std::vector<std::string> PrintoutPortFields(const PortRecord& port, int position);
std::vector<std::string> PrintoutLinkFields(const NetworkLinkEntry& link);

// The name of an inactivity monitor's time units; empty for other codes.
const char* InactivityUnitsName(std::int32_t units);

// The row of that table that line `index` shows; -1 for every other line.
int PrintoutTableRow(const korvaneSiteDocument& site, PrintoutTable table, int index, bool printing);

// The printout file beside the site file: its extension replaced by ".TXT".
std::filesystem::path PrintoutFilePath(const korvaneSiteDocument& site);

// The whole printout (no header lines), each line ended by CR LF.
std::string FormatPrintoutFile(const korvaneSiteDocument& site);

// Print to Text File: writes the printout file, then tells the user where it
// went and logs it. A file that cannot be written is passed over in silence.
void PrintSiteToTextFile(const korvaneSiteDocument& site);

}  // namespace Korvane32
