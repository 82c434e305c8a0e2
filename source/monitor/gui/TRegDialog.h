#pragma once
// The register grids' windows: TRegDialog lays out resource 89 (64 cell
// buttons with their value texts, the format list, " Reverse Bytes", the
// navigation and "&Close") and shows what its Korvane32::RegisterGrid
// polled; the local, network and timer windows differ only in what they
// tell the grid and how they close.
#include <QDialog>
#include <QTimer>
#include <QPointer>
#include <array>
#include <string>
#include <vector>

#include "monitor/RegisterGrid.h"
#include "monitor/PollerTimer.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
namespace Korvane32 {
class ValueTexts;
}

class TRegDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kResourceId = 89;
  static constexpr int kFirstCell = 301;   // cell k is button 300 + k
  static constexpr int kPageLabel = 674;
  static constexpr int kFormatList = 250;
  static constexpr int kReverseBytes = 201;
  static constexpr int kNavigationGroup = 401;

  // `format`: the display format all register windows share (the application's).
  TRegDialog(const Korvane32::ISecurityAccess* security, Korvane32::LinkPoller* poller, Korvane32::RegDisplayFormat& format,
             QWidget* parent, int resourceId, Korvane32::RegisterKind kind, int rtuNumber = 0);
  ~TRegDialog() override;

  // Modeless: shown; the opener then starts timer 50 with period 0.
  void Create();
  void StartTimer(int periodMs) { grid.StartTimer(periodMs); }
  Korvane32::RegisterGrid& Grid() { return grid; }
  Korvane32::PollerTimer& Timer() { return timer; }

  QString CellText(int k) const;
  QString ValueText(int k) const;
  // Where value k is drawn, in the window's coordinates.
  QRect ValueBox(int k) const;
  // The value texts as the window draws them.
  Korvane32::ValueTexts& Values() const { return *values; }
  QString PageText() const;
  QPushButton* Cell(int k) const { return cells[static_cast<std::size_t>(k - 1)]; }
  QComboBox* FormatList() const { return formatList; }
  QCheckBox* ReverseBox() const { return reverseBytes; }

  void EvTimer(int timerId);
  // Moves the focus from the format list (list closed) to "&Close", so the paging keys work again.
  void RestoreFocus();
  // Copies the grid's labels, values and page text into the controls.
  void EvPaint();
  // "&Close", Escape and the close box.
  virtual void CmClose();

 protected:
  // The paging keys reach the window whichever control has the focus.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override { CmClose(); }
  // Whether the tick's poll ends with RestoreFocus (the timer window's does not).
  virtual bool RestoresFocus() const { return true; }
  void Close();

 private:
  void BuildLayout();
  void FillFormats();
  bool PreProcessMsg(int key);
  void RunBitEditor(int address, int rtuNumber);

  Korvane32::PollerTimer timer;
  Korvane32::RegisterGrid grid;
  std::array<QPushButton*, Korvane32::kGridCells> cells{};
  Korvane32::ValueTexts* values = nullptr;  // the 64 value texts, drawn by one widget
  QLabel* pageLabel = nullptr;
  QPushButton* closeButton = nullptr;
  QComboBox* formatList = nullptr;
  QCheckBox* reverseBytes = nullptr;
  QGroupBox* navigation = nullptr;
  bool closing = false;
  bool missedPolls = false;  // polls read while the window could not be seen
  QTimer awaiting;  // when the page's values are overdue: it says it waits
  // The texts the controls show, so that a poll that changed nothing costs no text conversions.
  std::vector<std::string> shownTexts;
  // The key event the filter paged on, so that the window does not page again when a control passes it on.
  struct {
    const QKeyEvent* event = nullptr;
    quint64 timestamp = 0;
  } preProcessed;
};

class korvaneLocalRegisters : public TRegDialog {
  Q_OBJECT
 public:
  korvaneLocalRegisters(const Korvane32::ISecurityAccess* security, Korvane32::LinkPoller* poller,
                        Korvane32::RegDisplayFormat& format, QWidget* parent, int resourceId);
  // Waits for a reply being shown (RegisterGrid::ShowingValues) before closing.
  void CmClose() override;
};

class korvaneNetworkRegisters : public TRegDialog {
  Q_OBJECT
 public:
  korvaneNetworkRegisters(const Korvane32::ISecurityAccess* security, Korvane32::LinkPoller* poller,
                          Korvane32::RegDisplayFormat& format, int rtuNumber, QWidget* parent, int resourceId);
  // The cell labels of the network kind shown.
  void ShowLabels() { EvPaint(); }
};

class korvaneTimerRegisters : public TRegDialog {
  Q_OBJECT
 public:
  korvaneTimerRegisters(const Korvane32::ISecurityAccess* security, Korvane32::LinkPoller* poller,
                        Korvane32::RegDisplayFormat& format, QWidget* parent, int resourceId);
  ~korvaneTimerRegisters() override;
  void CmClose() override;

 protected:
  bool RestoresFocus() const override { return false; }
};

// The windows made last; the timer window exists at most once.
extern QPointer<korvaneLocalRegisters> theLocalRegistersWindow;
extern QPointer<korvaneNetworkRegisters> theNetworkRegistersWindow;
extern QPointer<korvaneTimerRegisters> theTimerRegistersWindow;
