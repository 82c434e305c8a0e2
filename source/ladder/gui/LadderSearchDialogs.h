#pragma once
// "Ladder Logic Search" and "Ladder Logic Search and Replace": the entries
// of Find and Translate, kept between uses. F1 opens their help.
#include "ladder/LadderSearch.h"

class QWidget;

// Runs the dialog modally on `options`; true (options updated) on OK or Find Next.
bool RunSearchDialog(QWidget* parent, Korvane32::SearchOptions& options);
bool RunReplaceDialog(QWidget* parent, Korvane32::ReplaceOptions& options);
