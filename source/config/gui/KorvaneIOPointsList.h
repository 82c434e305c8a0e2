#pragma once
// "I/O Points Manager": a modeless window over the open project's variable
// list, opened by the application's "Edit Network Database" command. It
// closes with "E&xit", and by itself when the project closes.
#include <QPointer>
#include <memory>

#include "config/IOPointsListModel.h"
#include "config/gui/KorvaneConfigForm.h"

class korvaneApp;
class korvaneProjectView;

class korvaneIOPointAddDlg : public korvaneConfigForm {
  Q_OBJECT
 public:
  korvaneIOPointAddDlg(Korvane32::IOPointAddModel& model, QWidget* parent);
};

class korvaneIOPointsList : public korvaneConfigForm {
  Q_OBJECT

 public:
  // Over the project of `projectView`; deletes itself when closed.
  korvaneIOPointsList(QWidget* parent, korvaneProjectView& projectView);
  ~korvaneIOPointsList() override;

  Korvane32::IOPointsListModel& Points() { return *points; }

  void CmAddPoint();
  void CmDeletePoint();
  void CmModifyPoint();
  void CmCopyLabel();
  // Ctrl+C copies the selected point's label.
  void EvKeyDown(int key, Qt::KeyboardModifiers modifiers);

 protected:
  void OnButton(int id) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  korvaneIOPointsList(std::unique_ptr<Korvane32::IOPointsListModel> model, QWidget* parent);
  Korvane32::PointDialogRun Runner();

  std::unique_ptr<Korvane32::IOPointsListModel> points;
  bool projectGone = false;  // the model's project no longer exists
};

// "Edit Network Database" (25046): with a project open, logs and opens the
// I/O Points Manager; otherwise nothing.
void CmEditDatabase(korvaneApp& app);
// Hands the command to the application.
void RegisterEditDatabaseCommand();
