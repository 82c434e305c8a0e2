#pragma once
// Sites with every section of the site file filled, for the file tests and
// the benchmark.
#include "site/KorvaneSiteDocument.h"

// `rows` entries in each table (clamped to the table's size); with the
// largest count every table is full.
void FillSite(korvaneSiteDocument& doc, int rows);
// `count` variables with distinct labels and addresses.
void FillVariables(korvaneSiteDocument& doc, int count);
