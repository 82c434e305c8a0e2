#include "monitor/gui/LadderOnlineView.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <memory>

#include "comms/KorvaneV2Comms.h"
#include "ladder/LadderViewCommands.h"
#include "ladder/gui/LadderLogicView.h"
#include "ladder/gui/LadderViewHooks.h"
#include "monitor/LadderPageMonitor.h"
#include "monitor/PollerTimer.h"
#include "monitor/RegisterFormat.h"
#include "monitor/gui/DisplayListPainter.h"
#include "shell/gui/KorvaneApp.h"

using namespace Korvane32;

namespace {

const QColor kNormalText(255, 255, 255);
const QColor kPoweredText(255, 50, 100);

// The application's poller: ladder windows live in the program's frame.
LinkPoller& Poller() { return qobject_cast<korvaneApp*>(QCoreApplication::instance())->Poller(); }

// The monitor of one ladder window, owned by the window.
class OnlineView : public QObject {
 public:
  explicit OnlineView(LadderLogicView& view)
      : QObject(&view),
        timer(Poller(), kOnlineViewTimer, [&view](int) { view.EvTimer(LadderLogicView::kMonitorTimerId); }),
        monitor(Poller(), timer, view.GetDocument(), view.Settings()) {
    setObjectName(QStringLiteral("onlineView"));
  }

  PollerTimer timer;  // the view's timer 52
  LadderPageMonitor monitor;
  std::vector<MonitorText> shown;  // the texts on screen now
  int shownVersion = -1;           // the overlay's version they were taken from
  int pollsHandled = 0;            // polls whose end the listener has handled
};

// Only the texts a poll changed are drawn again (a poll that changes nothing
// draws nothing): the page under them does not change with the values.
void RepaintChangedTexts(LadderLogicView& view, OnlineView& online) {
  if (online.shownVersion == online.monitor.OverlayVersion()) return;  // the poll left the overlay as it was
  online.shownVersion = online.monitor.OverlayVersion();
  std::vector<MonitorText>& shown = online.shown;
  const std::vector<MonitorText>& overlay = online.monitor.Overlay();
  if (overlay == shown) return;
  const auto repaintMissing = [&view](const std::vector<MonitorText>& texts, const std::vector<MonitorText>& in) {
    for (std::size_t i = 0; i < texts.size(); ++i)
      if (i >= in.size() || !(texts[i] == in[i]))
        view.RepaintText(texts[i].x, texts[i].y, static_cast<int>(texts[i].text.size()));
  };
  repaintMissing(shown, overlay);
  repaintMissing(overlay, shown);
  shown = overlay;
}

LiveFormat RegisterViewFormat() {
  const auto* app = qobject_cast<const korvaneApp*>(QCoreApplication::instance());
  if (app == nullptr) return {};
  const RegDisplayFormat& flags = app->regDisplayFormats;
  return {flags[kFormatSigned] != 0 || flags[kFormatLong] != 0, flags[kFormatHex] != 0};
}

OnlineView* ExistingOnlineView(const LadderLogicView& view) {
  return view.findChild<OnlineView*>(QStringLiteral("onlineView"), Qt::FindDirectChildrenOnly);
}

OnlineView& OnlineViewOf(LadderLogicView& view) {
  if (OnlineView* existing = ExistingOnlineView(view)) return *existing;
  auto* online = new OnlineView(view);
  LadderPageMonitor& monitor = online->monitor;
  QPointer<LadderLogicView> window(&view);
  view.buildRequest = [&monitor] { monitor.BuildRequest(); };
  view.stopPolling = [online] { online->timer.Kill(); };
  monitor.SetPollListener([window, online](PollingWindow::TickResult result) {
    ++online->pollsHandled;  // before the repaint it asks for, so a later paint shows this poll
    // A view that cannot be seen draws nothing: what shows again is painted afresh.
    if (ShowsNewState(result) && window && !OutOfSight(*window->viewport()))
      RepaintChangedTexts(*window, *online);
  });
  view.poll = [&monitor] {
    monitor.SetFormat(RegisterViewFormat());
    monitor.EvTimer(kOnlineViewTimer);  // the poll listener repaints
  };
  view.paintMonitor = [&monitor, window, online](QPainter& dc) {
    if (!window) return;
    online->shown = monitor.Overlay();
    online->shownVersion = monitor.OverlayVersion();
    for (const MonitorText& text : monitor.Overlay())
      window->PutOverlayText(dc, text.x, text.y, text.text, text.highlight ? kPoweredText : kNormalText);
  };
  return *online;
}

void CmDebugOn(LadderLogicView& view) {
  OnlineView& online = OnlineViewOf(view);
  online.timer.Kill();
  view.debugOn = true;
  // The page was drawn without values while the view was off: the first
  // poll draws every one, changed or not.
  online.shown.clear();
  online.shownVersion = -1;
  online.monitor.BuildRequest();
  online.timer.Start(online.monitor.PollPeriod());
}

void CmDebugOff(LadderLogicView& view) {
  view.StopMonitoring();
  view.Repaint();
}

}  // namespace

OnlinePolls OnlinePollsOf(const LadderLogicView& view) {
  const OnlineView* online = ExistingOnlineView(view);
  if (online == nullptr) return {};
  return {online->pollsHandled, online->monitor.PollInFlight(), online->timer.IsRunning()};
}

void RegisterLadderOnlineView() {
  SetLadderToolCommand(CM_DEBUGON, CmDebugOn);
  SetLadderToolCommand(CM_DEBUGOFF, CmDebugOff);
}
