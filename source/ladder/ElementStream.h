#pragma once
// The element stream codec shared by the ladder editor and both compilers:
// one element record (with the text records before it) read into a cell,
// written from a cell, or skipped. Readers are bounded by the end of the
// bytes they are given and never write outside the cell.
#include <cstdint>
#include <vector>

#include "ladder/LadderRecords.h"

struct FunctionBlockTable;

// Reads the text records and the element record at `cursor` into `cell`
// and advances past them. The cell is not cleared first. Returns 0 on
// success; 1 when the record's code is invalid (the cursor then stands just
// after that byte) or the record runs past `end` (the cell is then left as it
// was). The markers 0, 1 and 2 are invalid here: callers test for them first.
// Codes 98 and 99 are passed over as one byte and leave the cell alone.
int get_llfunc(const std::uint8_t*& cursor, const std::uint8_t* end, FUNCTYPE* cell);

// Advances over one item: a text record, a page or row marker, or an element
// record. Returns 0 on success (at the end marker 0 without moving) and 1 for
// an invalid code or an item that runs past `end`; the cursor then stays at
// the item's start.
int skip_llfunc(const std::uint8_t*& cursor, const std::uint8_t* end);

// Appends the cell's text record (when due) and its element record. Invalid
// codes and the block transfers TxBlock and RxBlock get no element record.
void put_llfunc(std::vector<std::uint8_t>& out, const FUNCTYPE& cell);

// As put_llfunc; after a function-block start it adds one text record per
// parameter name that `blocks` holds for the block of the cell's name.
void put_llcell(std::vector<std::uint8_t>& out, const FUNCTYPE& cell, const FunctionBlockTable& blocks);
