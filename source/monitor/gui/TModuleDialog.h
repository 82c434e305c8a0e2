#pragma once
// The window of a module page: a modeless dialog owned by the hardware
// overview, polling on its timer 48 while it is the active window, and
// showing what its page logic (a Korvane32::ModulePage) drew.
//
// A page derives from TModuleDialog, holds its logic made on Timer(), and
// hands it over with Attach() in its constructor:
//
//   class korvaneFooModule : public TModuleDialog {
//    public:
//     korvaneFooModule(QWidget* parent, const Korvane32::ModulePageArgs& args)
//         : TModuleDialog(parent, args.resourceId), page(theComms, Timer(), args, ButtonFace()) {
//       Attach(page);
//     }
//    private:
//     FooPage page;
//   };
#include <QDialog>
#include <QPoint>
#include <QRect>

#include "monitor/ModulePage.h"
#include "monitor/gui/QtPollTimer.h"

class TModuleDialog : public QDialog {
  Q_OBJECT
 public:
  // Where the client area lies in the window whose corner the pages' pixel
  // positions count from (frame and caption included).
  static constexpr QPoint kClientOrigin{3, 22};

  TModuleDialog(QWidget* parent, int resourceId);
  ~TModuleDialog() override;

  // Starts timer 48 with the poll period (the page factory does this).
  void StartPolling();
  // OK: kills timer 48 and closes the page.
  void CmOk();

  QtPollTimer& Timer() { return timer; }
  int ResourceId() const { return resourceId; }
  // The system's button-face colour, for the page's colours.
  Korvane32::Colour ButtonFace() const;
  // A rectangle of the page's resource, in dialog units, in client pixels
  // (the resources' 8-point font: 4 x 8 units a character cell).
  static QRect DialogRect(int x, int y, int width, int height);
  static QSize DialogSize(int width, int height);

 protected:
  void Attach(Korvane32::ModulePage& logic);
  void EvTimer(int timerId);
  void paintEvent(QPaintEvent* event) override;

 private:
  QtPollTimer timer;
  int resourceId;
  Korvane32::ModulePage* page = nullptr;
};
