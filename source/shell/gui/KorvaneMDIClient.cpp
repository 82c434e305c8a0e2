#include "shell/gui/KorvaneMDIClient.h"

korvaneMDIClient::korvaneMDIClient(QWidget* parent) : QMdiArea(parent) { setBackground(QBrush(Qt::white)); }
