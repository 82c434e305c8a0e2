#pragma once
// A list dialog over one of the site's tables (inactivity monitors, network
// links, phone and TMR directories): the heading, a blank button and a
// read-only line per entry shown, the page controls, and the paging keys and
// mouse wheel while the dialog is the active window.
#include "config/LineListModel.h"
#include "config/gui/KorvaneConfigForm.h"

class korvaneLineListDlg : public korvaneConfigForm {
  Q_OBJECT

 public:
  korvaneLineListDlg(Korvane32::LineListModel& model, QWidget* parent);
  ~korvaneLineListDlg() override;

  // Opens the dialog of a line; on OK the list takes the entry or shows why not.
  void EditLine(int line);

  // The width of a text in the lines' font, for the models' column padding.
  static Korvane32::TextMeasure LineMeasure(const QWidget* parent);

 protected:
  void OnButton(int id) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  Korvane32::LineListModel& list;
};
