#pragma once
// The main frame's client area: holds the MDI child windows and counts the
// open document views.
#include <QMdiArea>

class korvaneMDIClient : public QMdiArea {
  Q_OBJECT
 public:
  explicit korvaneMDIClient(QWidget* parent = nullptr);

  int viewCount = 0;  // open document views (site, project, ladder)
};
