/*
 * Runs the modeless I/O points window and the small dialog that edits one point. The window owns
 * its model, made over the project of the view; buttons and Ctrl+C end in the command methods,
 * which let the model act and refresh the list where it may have changed. Adding and modifying
 * hand the model a runner that shows the point dialog. Once the project view is destroyed,
 * projectGone keeps the event handlers away from the model until the window is deleted.
 */
#include "config/gui/KorvaneIOPointsList.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/gui/Text.h"
#include "shell/CommandIds.h"
#include "shell/ProgramLogger.h"
#include "shell/gui/KorvaneApp.h"
#include "shell/gui/KorvaneMainFrame.h"
#include "site/gui/KorvaneProjectView.h"

using namespace Korvane32;
using M = IOPointsListModel;

korvaneIOPointAddDlg::korvaneIOPointAddDlg(IOPointAddModel& model, QWidget* parent)
    : korvaneConfigForm(model, parent) {
  using A = IOPointAddModel;
  auto* form = new QFormLayout;
  form->addRow(StaticLabel("Label:"), MakeEdit(A::kLabel));
  QLineEdit* rtu = MakeEdit(A::kRtu);
  rtu->setMaximumWidth(fontMetrics().averageCharWidth() * 8);
  form->addRow(StaticLabel("RTU:"), rtu);
  form->addRow(StaticLabel("Parameter:"), MakeEdit(A::kParameter));
  form->addRow(StaticLabel("Description:"), MakeEdit(A::kDescription));
  Control(A::kDescription)->setMinimumWidth(fontMetrics().averageCharWidth() * 36);
  LayOutWithOkCancel(form);
}

korvaneIOPointsList::korvaneIOPointsList(QWidget* parent, korvaneProjectView& projectView)
    : korvaneIOPointsList(std::make_unique<IOPointsListModel>(projectView.Project()), parent) {
  // The project's list goes with its window: so does this one.
  connect(&projectView, &QObject::destroyed, this, [this] {
    // The flag goes up first, because hide() can raise an activation change and changeEvent would
    // then read the model. The deletion is left to the event loop, as this runs inside the view's
    // own destruction.
    projectGone = true;
    hide();
    deleteLater();
  });
}

// Base classes are initialised before members, so *model is read while the pointer still holds it;
// points takes ownership afterwards and the object stays at the same address.
korvaneIOPointsList::korvaneIOPointsList(std::unique_ptr<IOPointsListModel> model, QWidget* parent)
    : korvaneConfigForm(*model, parent), points(std::move(model)) {
  // Closing the window deletes it, so whoever opens it with show() has nothing to free.
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeLabel(M::kHeader));
  QListWidget* list = MakeListBox(M::kList);
  list->setMinimumSize(fontMetrics().averageCharWidth() * 80, fontMetrics().height() * 18);
  layout->addWidget(list);
  auto* buttons = new QGridLayout;
  int column = 0;
  for (int id : {M::kAdd, M::kDelete, M::kModify, M::kReplicate, M::kCopy, M::kExit})
    buttons->addWidget(MakeButton(id), 0, column++);
  layout->addLayout(buttons);
  Refresh();
}

korvaneIOPointsList::~korvaneIOPointsList() = default;

PointDialogRun korvaneIOPointsList::Runner() {
  return [this](ConfigDialogModel& model) {
    // The runner's type promises only a ConfigDialogModel; the cast relies on the list model
    // passing an IOPointAddModel here.
    korvaneIOPointAddDlg dialog(static_cast<IOPointAddModel&>(model), this);
    return dialog.exec() == QDialog::Accepted;
  };
}

void korvaneIOPointsList::OnButton(int id) {
  if (projectGone) return;
  switch (id) {
    case M::kAdd: CmAddPoint(); break;
    case M::kDelete: CmDeletePoint(); break;
    case M::kModify: CmModifyPoint(); break;
    case M::kCopy: CmCopyLabel(); break;
    case M::kExit: close(); break;
    default: break;  // "&Replicate Pts" does nothing
  }
}

void korvaneIOPointsList::CmAddPoint() { RefreshAndShow(points->CmAddPoint(Runner())); }

void korvaneIOPointsList::CmDeletePoint() {
  points->CmDeletePoint();
  Refresh();
}

void korvaneIOPointsList::CmModifyPoint() { RefreshAndShow(points->CmModifyPoint(Runner())); }

void korvaneIOPointsList::CmCopyLabel() {
  // Without a label the clipboard keeps what it held.
  if (const std::optional<std::string> label = points->CmCopyLabel())
    QGuiApplication::clipboard()->setText(platform::gui::ToQString(*label));
}

void korvaneIOPointsList::EvKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  if (!projectGone && key == Qt::Key_C && (modifiers & Qt::ControlModifier)) CmCopyLabel();
}

void korvaneIOPointsList::keyPressEvent(QKeyEvent* event) {
  // Ctrl+C ends here even when nothing gets copied; other keys keep the base form's handling.
  if (event->key() == Qt::Key_C && (event->modifiers() & Qt::ControlModifier)) {
    EvKeyDown(event->key(), event->modifiers());
    return;
  }
  korvaneConfigForm::keyPressEvent(event);
}

// Coming to the front, the window shows what the project's list holds now.
void korvaneIOPointsList::changeEvent(QEvent* event) {
  korvaneConfigForm::changeEvent(event);
  // This event comes on losing the front as well as on gaining it; isActiveWindow() limits the
  // reload to the gain.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && !projectGone) {
    points->ShowPoints();
    Refresh();
  }
}

void CmEditDatabase(korvaneApp& app) {
  if (!app.settings.projectOpen || !app.projectView) return;
  KLOG_INFO("Edit I/O points list.");
  auto* window = new korvaneIOPointsList(app.MainWindow(), *app.projectView);
  window->show();
}

void RegisterEditDatabaseCommand() {
  korvaneApp::AddCommandInstaller("edit database", [](korvaneApp& app) {
    app.SetCommandHandler(CM_EDITDATABASE, [&app] { CmEditDatabase(app); });
  });
}
