#pragma once
// Operand texts both ways: GetParameter reads what the user types (a project
// label, a register in the family's own or the IEC-style notation, a system
// register, a constant, a formal parameter "%n") into a PARAMETER, and
// ParameterToText gives the text the grid, the dialogs, the printout and the
// monitor show. Both notations are always accepted, whatever is displayed.
#include <cstdint>
#include <string>
#include <string_view>

#include "ladder/LadderRecords.h"
#include "shell/AppSettings.h"

class LadderLogicDocument;

// Parses `text` into `parameter`. The text is changed in place: blanks
// trimmed, a project label replaced by its address text, letters upper-cased.
// A `destination` other than 0 refuses what an element cannot write: inputs,
// tick bits, module information, read-only system registers and constants.
// `app` may be null; then no label is looked up. On false the parameter is
// left as it was.
bool GetParameter(PARAMETER* parameter, std::string& text, int destination, const Korvane32::AppSettings* app);
// The same on a copy of the text.
bool GetParameter(PARAMETER* parameter, std::string_view text, int destination, const Korvane32::AppSettings* app);
// Parses into slot `index` of the cell; the slot changes only on success. For
// the timer contacts (PeriodicTimer, OnDelay, OffDelay) slot 0 must be a
// timer and slot 1 a direct register word or a non-zero integer constant,
// which keeps the slot's time base (sub1 and sub2).
bool GetParameter(FUNCTYPE* cell, std::uint8_t code, int index, std::string& text, int destination,
                  const Korvane32::AppSettings* app);

// For an empty or blank text: clears kind, sub1 and value (sub2 stays) and
// returns true. Otherwise returns false and changes nothing.
bool IsBlankParameter(PARAMETER* parameter, std::string_view text);

inline constexpr int kMaxTextWidth = 31;

// The text of a parameter. Width 0 gives the whole text; 1 to 31 exactly that
// many characters, cut or centred. The document supplies the function-block
// parameter names shown for "%n" while labels are on; both may be null.
// A constant's value is never cut into another number: when it is longer
// than the width it is shortened as ParameterToTextWithin shortens it.
std::string ParameterToText(const PARAMETER* parameter, int width, const LadderLogicDocument* document,
                            const Korvane32::AppSettings* app);
// The whole text of a parameter, not padded; a constant's value longer than
// `room` characters is the same number in fewer: a float with fewer digits
// and its exponent kept (FloatToText with a room), a hexadecimal value in
// decimal, a time's base shortened before its number; the no-room mark where
// no form fits, and for an integer whose digits do not all fit (fewer would
// be another number). Room 0 gives the whole text.
std::string ParameterToTextWithin(const PARAMETER* parameter, int room, const LadderLogicDocument* document,
                                  const Korvane32::AppSettings* app);

// The family's own register text of a parameter ("#R12"); empty when the
// kind or code has none, a single blank for a kind without any text form.
std::string NativeText(const PARAMETER& parameter);
// The IEC-style text ("%MW1.12"), treating the parameter as of kind `kind`.
std::string RegisterToText(const PARAMETER& parameter, int kind);
// A float constant: "%10.7g", always with a point ("5.0", "1.0e+10"); more
// digits where seven do not read back as the same float.
std::string FloatToText(float value);
// The same text without its blanks in at most `room` characters: where the
// whole text is longer, fewer digits with the exponent kept (1.111111e+16
// for 1.1111112e+16 in 12), the point dropped only when nothing else fits.
// Empty when not one digit fits.
std::string FloatToText(float value, int room);
// The mark of a field of `room` characters too narrow for any form of its
// value: `room` asterisks.
std::string NoRoomMark(int room);
// A number's text (an integer's digits) where it fits in `room` characters,
// else the no-room mark. Room 0 gives the text.
std::string NumberTextWithin(std::string number, int room);
// Trims blanks and centres the text in `width` characters.
std::string CentreText(std::string_view text, int width);
