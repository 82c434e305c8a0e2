#pragma once
// What assistive technology reads of a ValueTexts: the widget, drawing every
// text itself, has no child widgets a screen reader could read, so each text
// is an accessible element of its own (static text, as a label of its box
// would be) named by what it stands for and its value.
#include <QString>
#include <cstddef>

namespace Korvane32 {

class ValueTexts;

// Every ValueTexts made from then on is read as above (again for each
// application, as an application takes its factories with it).
void InstallValueTextsAccessibility();

// What is read for text i: "<name>: <value>", or the one that is not blank.
QString AccessibleValueName(const ValueTexts& values, std::size_t i);

enum class ValueTextChange { kText, kShown, kGreyed };
// Tells assistive technology, when one listens, that text i changed how it reads.
void AnnounceValueText(ValueTexts& values, std::size_t i, ValueTextChange change);

}  // namespace Korvane32
