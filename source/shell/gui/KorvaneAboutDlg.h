#pragma once
// The about box: the program's name, version and build date, the copyright
// and the maker's contact lines beside a picture strip; its link opens the
// product's web page through the desktop.
#include <QDialog>

class QLabel;

class korvaneAboutDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kResourceId = 22000;
  static constexpr const char* kWebPage = "https://www.tarnell.example/korvane32";

  korvaneAboutDlg(QWidget* parent, int resourceId = kResourceId);

  QString VersionText() const;
  QString BuildDateText() const;
  QString CopyrightText() const;

  void EvLinkClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void SetupWindow();

  QLabel* buildDate;  // 601
  QLabel* version;    // 22001
  QLabel* copyright;  // 22002
  bool setUp = false;
};
