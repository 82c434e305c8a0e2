#pragma once
// The window of a module page: a modeless dialog owned by the hardware
// overview, polling on its timer 48 while it is the active window, and
// showing what its page logic (a Korvane32::ModulePage) drew.
//
// The page describes the window (caption, resource size, controls, static
// drawing); Attach() makes the controls, and after every tick and every
// click the window shows the page's caption and control texts again. A
// window for a page is ModulePageWindow<Page>:
//
//   using korvaneFooModule = ModulePageWindow<FooPage>;
//   RegisterModulePage(ModulePageKind::kFooModule, MakePage<korvaneFooModule>);
#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <map>
#include <string>

#include "comms/KorvaneV2Comms.h"
#include "monitor/ModulePage.h"
#include "monitor/gui/DisplayListPainter.h"
#include "monitor/PollerTimer.h"

class TModuleDialog : public QDialog {
  Q_OBJECT
 public:
  // Where the client area lies in the window whose corner the pages' pixel
  // positions count from (frame and caption included).
  static constexpr QPoint kClientOrigin{3, 22};

  TModuleDialog(QWidget* parent, int resourceId, Korvane32::LinkPoller& poller);
  ~TModuleDialog() override;

  // Starts timer 48 with the poll period (the page factory does this).
  void StartPolling();
  // OK: kills timer 48 and closes the page.
  void CmOk();
  // A click on control `id`, as the window's buttons send it.
  void Command(int id);

  Korvane32::PollerTimer& Timer() { return timer; }
  int ResourceId() const { return resourceId; }
  // The control the page calls `id` (null when it has none).
  QWidget* Control(int id) const;
  // The system's button-face colour, for the page's colours.
  Korvane32::Colour ButtonFace() const;
  // A rectangle of the page's resource, in dialog units, in client pixels
  // (the resources' 8-point font: 4 x 8 units a character cell).
  static QRect DialogRect(int x, int y, int width, int height);
  static QSize DialogSize(int width, int height);
  // `rect` widened where the widget's caption needs more room.
  static QRect FittedRect(const QWidget& widget, QRect rect);
  // What a paint replays, stale wash aside: the static drawing, then the polls'.
  Korvane32::DisplayList Picture() const;
  // Tests: the polls the window showed (one that changed nothing it shows
  // is not shown), and the texts it shaped to paint.
  long ShownPolls() const { return shownPolls; }
  long ShapedTexts() const { return shapes.Shaped(); }

 protected:
  void Attach(Korvane32::ModulePage& logic);
  void EvTimer(int timerId);
  void paintEvent(QPaintEvent* event) override;

 private:
  void MakeControls();
  // Caption, control texts and visibility as the page has them now.
  void ShowPageState();
  // Grows the window so that the page's drawing fits.
  void FitDrawing(const Korvane32::DisplayList& list);
  // Repaints where the page's picture changed since it was last painted.
  void ShowDrawing();

  Korvane32::PollerTimer timer;
  int resourceId;
  Korvane32::ModulePage* page = nullptr;
  std::map<int, QPointer<QWidget>> controls;
  std::string shownCaption;              // the caption and control texts shown
  std::map<int, std::string> shownTexts;
  Korvane32::DisplayList painted;  // the picture the last paint replayed
  Korvane32::TextShapes shapes;
  unsigned shownRevision = 0;  // the page's revision and staleness the window last showed
  bool shownStale = false;
  long shownPolls = 0;
  bool paintedStale = false;
  bool missedChanges = false;  // polls drawn while the window could not be seen
};

// A window for a page class constructed as Page(poller, timer, args, buttonFace).
template <typename Page>
class ModulePageWindow : public TModuleDialog {
 public:
  ModulePageWindow(QWidget* parent, const Korvane32::ModulePageArgs& args, Korvane32::LinkPoller& poller)
      : TModuleDialog(parent, args.resourceId, poller), page(poller, Timer(), args, ButtonFace()) {
    Attach(page);
  }
  Page page;
};

// The page factory's maker for a window class.
template <typename Window>
QDialog* MakePage(QWidget* parent, const Korvane32::ModulePageArgs& args, Korvane32::LinkPoller& poller) {
  return new Window(parent, args, poller);
}
