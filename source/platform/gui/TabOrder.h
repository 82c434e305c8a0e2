#pragma once
// Tab goes through a window as its layout reads: top to bottom, left to
// right. Widgets take their place in the focus chain in the order they are
// made, which is seldom the order they are laid out in; a window calls this
// once its layout is complete.
#include <QWidget>

namespace platform::gui {

// Orders the Tab stops of `window` as its layout holds them: a box layout's
// items in turn, a grid's and a form's row by row, left to right; a widget
// with a layout of its own (a group box, a button box) takes its place with
// its own fields in their order. Widgets in no layout keep their place.
void TabInLayoutOrder(QWidget& window);

}  // namespace platform::gui
