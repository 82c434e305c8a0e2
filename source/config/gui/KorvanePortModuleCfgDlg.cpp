/*
 * Lays out the form for one port's record and runs its Configure command. The fields are made by
 * control id through the base form, and a button press comes back through OnButton with its id.
 * CmConfigure asks the model which kind of settings the port needs, runs the matching dialog on a
 * model made for that kind, and tells the port model when it was accepted.
 */
#include "config/gui/KorvanePortModuleCfgDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "config/gui/KorvanePortSettingsDlgs.h"

using namespace Korvane32;
using Id = PortConfigModel::Id;

// The base form and `port` refer to the same model object; `port` keeps the derived type so that
// CmConfigure can reach the port commands. The dialog does not own it, so the caller must keep it
// alive.
korvanePortModuleCfgDlg::korvanePortModuleCfgDlg(PortConfigModel& model, QWidget* parent)
    : korvaneConfigForm(model, parent), port(model) {
  auto* group = new QGroupBox(QStringLiteral(" Port Configuration "), this);
  auto* grid = new QGridLayout(group);
  const int chars = fontMetrics().averageCharWidth();
  auto row = [&](int line, const char* label, QWidget* field) {
    grid->addWidget(StaticLabel(label), line, 0);
    grid->addWidget(field, line, 1);
  };
  QLineEdit* portField = MakeEdit(Id::kPort);
  portField->setMaximumWidth(chars * 6);
  row(0, "Port:", portField);
  row(1, "Module:", MakeList(Id::kModule));
  grid->addWidget(StaticLabel("Slot:"), 1, 2);
  grid->addWidget(MakeEdit(Id::kSlot), 1, 3);
  row(2, "Type:", MakeList(Id::kType));
  grid->addWidget(MakeButton(Id::kConfigure), 2, 2, 1, 2);
  row(3, "Baud Rate:", MakeList(Id::kBaud));
  // These labels carry ids of the model, unlike the StaticLabel texts, whose wording is fixed
  // here.
  grid->addWidget(MakeLabel(Id::kPreTxLabel), 4, 0);
  grid->addWidget(MakeEdit(Id::kPreTx), 4, 1);
  grid->addWidget(MakeLabel(Id::kPostTxLabel), 4, 2);
  grid->addWidget(MakeEdit(Id::kPostTx), 4, 3);
  row(5, "Protocol:", MakeList(Id::kProtocol));
  grid->addWidget(MakeLabel(Id::kFrameFormatLabel), 5, 2);
  grid->addWidget(MakeList(Id::kFrameFormat), 5, 3);
  row(6, "Port Security:", MakeList(Id::kSecurity));
  for (int id : {Id::kSlot, Id::kPreTx, Id::kPostTx}) Control(id)->setMinimumWidth(chars * 10);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(MakeOkCancel());
  Refresh();
}

void korvanePortModuleCfgDlg::OnButton(int id) {
  if (id == Id::kConfigure) CmConfigure();
}

void korvanePortModuleCfgDlg::CmConfigure() {
  // The answer holds either a refusal or a kind of settings. Taking the refusal first matters,
  // because std::get throws when the variant holds another alternative.
  const auto target = port.Configure();
  if (const auto* refused = std::get_if<FieldFailure>(&target)) {
    ShowRefusal(*refused);
    return;
  }
  const PortSettings settings = std::get<PortSettings>(target);
  // The settings model is owned here and outlives the dialog, which is destroyed before
  // RunPortSettingsDialog returns. A null model skips the dialog, and SettingsAccepted runs only
  // after OK, but the form is refreshed in each case.
  std::unique_ptr<ConfigDialogModel> model = port.SettingsModel(settings);
  if (model && RunPortSettingsDialog(settings, *model, this)) port.SettingsAccepted(settings);
  Refresh();
}
