/*
 * Asks whether the local or the network RTU is meant and hands the answer back as a number. Each
 * button ends the modal loop with its own IDownloadTargetDialog code, and Execute returns that
 * code to its caller.
 */
#include "siteview/gui/KorvaneDownloadConfigDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using Korvane32::IDownloadTargetDialog;

korvaneDownloadConfigDlg::korvaneDownloadConfigDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Download Configuration"));
  localButton = new QPushButton(QStringLiteral("&Local RTU"), this);
  networkButton = new QPushButton(QStringLiteral("&Network RTU"), this);
  cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  // Enter takes the local RTU unless another button has the focus.
  localButton->setDefault(true);
  connect(localButton, &QPushButton::clicked, this, &korvaneDownloadConfigDlg::CmLocal);
  connect(networkButton, &QPushButton::clicked, this, &korvaneDownloadConfigDlg::CmNetwork);
  connect(cancelButton, &QPushButton::clicked, this, &korvaneDownloadConfigDlg::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(localButton);
  buttons->addWidget(networkButton);
  buttons->addWidget(cancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Configure local or network RTU?"), this));
  layout->addLayout(buttons);
}

korvaneDownloadConfigDlg::~korvaneDownloadConfigDlg() = default;

void korvaneDownloadConfigDlg::CmLocal() { done(IDownloadTargetDialog::kLocalRtu); }

void korvaneDownloadConfigDlg::CmNetwork() { done(IDownloadTargetDialog::kNetworkRtu); }

// QDialog's own reject would end with 0. Escape and the window's close button come here too, so
// they also give kCancel.
void korvaneDownloadConfigDlg::reject() { done(IDownloadTargetDialog::kCancel); }

int korvaneDownloadTargetDialog::Execute() {
  korvaneDownloadConfigDlg dialog(parent);
  return dialog.exec();
}
