#pragma once
// New live windows open as a cascade does: each one a title bar's height
// below and right of the one before, starting again at the top after ten,
// so that windows opened one after another never hide each other whole.
class QWidget;

// Moves `window` (not yet shown) to the next place of the cascade over its
// parent window.
void PlaceCascaded(QWidget& window);
