#pragma once
// The parameter edit field of the instruction dialogs: a line edit that, on a
// double click while a project is open, lets the user choose one of the
// project's variables and then tells its dialog (pointSelected).
#include <QLineEdit>
#include <string>

namespace Korvane32 {

struct AppSettings;

class TEditParam : public QLineEdit {
  Q_OBJECT

 public:
  TEditParam(QWidget* parent, int id, const AppSettings* app);

  int Id() const { return id; }
  // The label of the point chosen last; empty until one is chosen.
  const std::string& Label() const { return label; }

 signals:
  // A point was chosen: the field shows its text; Label() is its label.
  void pointSelected(int id);

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  int id;
  const AppSettings* app;
  std::string label;
};

}  // namespace Korvane32
