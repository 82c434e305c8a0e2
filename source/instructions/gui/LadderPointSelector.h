#pragma once
// "Variable Selector": the project's variables in a fixed-pitch list; OK, or
// a double click on a line or on the dialog, chooses the selected variable.
#include <QDialog>
#include <QListWidget>
#include <optional>
#include <string>

#include "instructions/PointSelector.h"

class ProjectVariableList;

namespace Korvane32 {

struct AppSettings;

// The selector's list: a double click on it chooses, as on the dialog.
class TListBox2 : public QListWidget {
  Q_OBJECT

 public:
  explicit TListBox2(QWidget* parent) : QListWidget(parent) {}

 signals:
  void doubleClicked();

 protected:
  void mouseDoubleClickEvent(QMouseEvent*) override { emit doubleClicked(); }
};

class ladderPointSelector : public QDialog {
  Q_OBJECT

 public:
  ladderPointSelector(QWidget* parent, const ProjectVariableList& variables, const AppSettings& app,
                      const std::string& startText);

  // After OK: the chosen point.
  const std::optional<ChosenPoint>& Chosen() const { return chosen; }

 protected:
  void mouseDoubleClickEvent(QMouseEvent*) override { CmOk(); }

 private:
  // Closes only with a line selected.
  void CmOk();

  PointSelectorModel model;
  TListBox2* list;
  std::optional<ChosenPoint> chosen;
};

// Runs the selector modally; the chosen point, or nullopt on Cancel.
std::optional<ChosenPoint> RunPointSelector(QWidget* parent, const ProjectVariableList& variables,
                                            const AppSettings& app, const std::string& startText);

}  // namespace Korvane32
