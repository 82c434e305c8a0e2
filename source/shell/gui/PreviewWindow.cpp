/*
 * Shows the pages of a printout as scaled pictures in a frameless dialog laid over its parent. The
 * constructor builds the toolbar and the page area; the first show creates the first page and asks
 * the printout for the page range. The page numbers are kept in the printer's print state: the
 * commands change them there, then pass them on to the page widgets and the page text. A painted
 * page in turn asks for a refresh of the buttons, since painting can change the page count the
 * enablers compare with.
 */
#include "shell/gui/PreviewWindow.h"

#include <QActionGroup>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPicture>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "shell/CommandIds.h"
#include "shell/gui/KorvaneMDIClient.h"
#include "shell/gui/KorvanePrinter.h"
#include "shell/gui/ShellResources.h"

using namespace Korvane32;

// One page picture: the printout paints the page into a context scaled from
// printer pixels to the picture's size. Page 0 is an empty page.
class PreviewPage : public QWidget {
 public:
  PreviewPage(QWidget* parent, APXPrintOut& printout, korvanePrinter& printer, int page)
      : QWidget(parent), printout(printout), printer(printer), page(page) {
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

  int PageNumber() const { return page; }
  void SetPageNumber(int number) {
    page = number;
    update();
  }
  std::function<void()> painted;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter dc(this);
    dc.fillRect(rect(), Qt::white);
    dc.setPen(Qt::black);
    dc.drawRect(rect().adjusted(0, 0, -1, -1));
    const QSize extent = printer.PageExtent();
    // Returns before `painted` is called, so an empty page asks for no button refresh; the extent
    // test also keeps the scale below from dividing by zero.
    if (page <= 0 || extent.isEmpty()) return;
    // From here the printout draws in printer pixels: for a picture 381 wide and a page 2100 wide
    // the factor is about 0.18.
    dc.scale(static_cast<double>(width()) / extent.width(), static_cast<double>(height()) / extent.height());
    printout.BeginPrinting(dc);
    if (printout.HasPage(page)) printout.PrintPage(dc, page, QRect(QPoint(0, 0), extent), 0);
    // Painting a page may have told the document's true page count.
    if (painted) painted();
  }

 private:
  APXPrintOut& printout;
  korvanePrinter& printer;
  int page;
};

namespace {

constexpr int kMargin = 15;
constexpr int kPageGap = 30;

QWidget* Gap(int width) {
  auto* gap = new QWidget;
  gap->setFixedWidth(width);
  return gap;
}

// The parent's client area (below its menu) in screen coordinates, starting
// one pixel higher, as the preview covers it.
QRect CoverOf(QWidget* parent) {
  if (!parent) return QRect(0, 0, 800, 600);
  int top = 0;
  if (auto* frame = qobject_cast<QMainWindow*>(parent); frame && frame->menuWidget())
    top = frame->menuWidget()->height();
  // Example: a parent of 1000 x 700 with a menu 25 high gives top - 1 = 24 and a height of 676, so
  // the cover still ends at the parent's bottom edge, 700.
  const QPoint origin = parent->mapToGlobal(QPoint(0, top - 1));
  return QRect(origin, QSize(parent->width(), parent->height() - top + 1));
}

}  // namespace

PreviewWindow::PreviewWindow(QWidget* parent, korvanePrinter* printer, QWidget* client, QMdiSubWindow* child,
                             QWidget* layout)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      client(client),
      child(child),
      printer(printer),
      printExtent(printer->PageExtent()),
      printout(std::make_unique<APXPrintOut>(printer, QStringLiteral("Print Preview"), client)),
      layout(layout) {
  // Has to run before BuildToolBar, whose icons come from the registered resources.
  InitShellResources();
  setWindowTitle(QStringLiteral("Print Preview"));
  QPalette background = layout->palette();
  background.setColor(QPalette::Window, palette().color(QPalette::Dark));
  layout->setPalette(background);
  layout->setAutoFillBackground(true);
  // The area gets its size from the dialog's layout, so the pages are placed again on the area's
  // own resize events.
  layout->installEventFilter(this);

  auto* frameLayout = new QVBoxLayout(this);
  frameLayout->setContentsMargins(0, 0, 0, 0);
  frameLayout->setSpacing(0);
  BuildToolBar();
  frameLayout->addWidget(speedBar);
  frameLayout->addWidget(layout, 1);
  setGeometry(CoverOf(parent));
}

// Members are destroyed before QDialog's destructor deletes the child widgets, so pages left to Qt
// would outlive the printout they hold a reference to. Deleting a page that was never created, a
// null pointer, does nothing.
PreviewWindow::~PreviewWindow() {
  // The pages paint through the printout: they go first.
  delete page1;
  delete page2;
}

void PreviewWindow::BuildToolBar() {
  speedBar = new QToolBar(this);
  speedBar->setObjectName(QStringLiteral("previewBar"));
  QFont font = speedBar->font();
  font.setPointSize(10);
  speedBar->setFont(font);
  // Ties one command id to its button, handler and enabler. The enablers are asked again after
  // each click, because a page step can change what the other buttons may do.
  auto add = [this](int id, const QString& text, std::function<void()> handler, ResponseTable::Enabler enabler) {
    auto* action = new QAction(QIcon(QStringLiteral(":/preview/%1.png").arg(id)), text, this);
    action->setObjectName(QStringLiteral("command%1").arg(id));
    responses.Add(id, std::move(handler), std::move(enabler));
    connect(action, &QAction::triggered, this, [this, id] {
      responses.Dispatch(id);
      UpdateEnablers();
    });
    actions[id] = action;
    speedBar->addAction(action);
    return action;
  };
  add(CM_PREVIOUSPAGE, tr("Previous page"), [this] { CmPreviousPage(); }, [this] { return CePreviousPage(); });
  add(CM_NEXTPAGE, tr("Next page"), [this] { CmNextPage(); }, [this] { return CeNextPage(); });
  speedBar->addWidget(Gap(6));
  auto* pages = new QActionGroup(this);
  pages->setExclusive(true);
  QAction* one = add(CM_ONEPAGE, tr("One page"), [this] { CmOnePage(); }, {});
  QAction* two = add(CM_TWOPAGE, tr("Two pages"), [this] { CmTwoPages(); }, [this] { return CeTwoPages(); });
  for (QAction* action : {one, two}) {
    action->setCheckable(true);
    pages->addAction(action);
  }
  one->setChecked(true);
  speedBar->addWidget(Gap(12));
  pageText = new QLabel(QStringLiteral("Page 1"));
  pageText->setObjectName(QStringLiteral("pageText"));
  pageText->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  pageText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  pageText->setMinimumWidth(pageText->fontMetrics().averageCharWidth() * 10 + 8);
  speedBar->addWidget(pageText);
  speedBar->addWidget(Gap(20));
  add(CM_FILEPRINT, tr("Print"), [this] { CmPrint(); }, {});
  speedBar->addWidget(Gap(20));
  add(CM_PREVIEWDONE, tr("Done"), [this] { CmDone(); }, {});
}

// Uses find because operator[] would insert a null action for an unknown id, which UpdateEnablers
// would then dereference.
QAction* PreviewWindow::Action(int id) const {
  const auto found = actions.find(id);
  return found == actions.end() ? nullptr : found->second;
}

void PreviewWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!setUp) SetupWindow();
}

void PreviewWindow::SetupWindow() {
  setUp = true;
  page1 = new PreviewPage(layout, *printout, *printer, 1);
  // The zero timer puts the refresh off until the paint event is over; with `this` as its context
  // it is dropped if the dialog is destroyed first.
  page1->painted = [this] { QTimer::singleShot(0, this, [this] { UpdateEnablers(); }); };
  PrintState& state = printer->State();
  state.fromPage = state.toPage = state.minPage = state.maxPage = 1;
  // The document's page range before any page is shown, so that the buttons
  // and the page text never count a page that is not there.
  QPicture scratch;
  QPainter dc(&scratch);
  printout->BeginPrinting(dc);
  dc.end();
  LayoutPages();
  page1->show();
  UpdatePageText();
  UpdateEnablers();
}

bool PreviewWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == layout && event->type() == QEvent::Resize) LayoutPages();
  return QDialog::eventFilter(watched, event);
}

// Page 1 sits 15 pixels in from the top left and keeps the page's shape,
// filling the height or the width of the layout area, whichever is tighter.
void PreviewWindow::LayoutPages() {
  if (!page1 || printExtent.isEmpty()) return;
  const int pageW = printExtent.width();
  const int pageH = printExtent.height();
  // The short side as a whole percentage of the long one. Example: a 2100 x 2970 page gives 70; in
  // an area of 1000 x 600, 600 is below 700, so the height leads: 600 - 30 = 570 high, 570 * 67 /
  // 100 = 381 wide, and a second page starts at x = 15 + 381 + 30 = 426.
  const int ratio = std::min(pageW, pageH) * 100 / std::max(pageW, pageH);
  const int areaW = layout->width();
  const int areaH = layout->height();
  QRect first(kMargin, kMargin, 0, 0);
  if (areaH < areaW * ratio / 100) {
    first.setHeight(std::max(areaH - 2 * kMargin, 1));
    first.setWidth(first.height() * (pageW * 95 / pageH) / 100);
  } else {
    first.setWidth(std::max(areaW - 2 * kMargin, 1));
    first.setHeight(first.width() * (pageH * 95 / pageW) / 100);
  }
  page1->setGeometry(first);
  if (page2) page2->setGeometry(first.translated(first.width() + kPageGap, 0));
}

bool PreviewWindow::CePreviousPage() const { return printer->State().fromPage != 1; }
bool PreviewWindow::CeNextPage() const { return printer->State().toPage != printer->State().maxPage; }
bool PreviewWindow::CeTwoPages() const { return printExtent.height() >= printExtent.width(); }

void PreviewWindow::ShowPages() {
  const PrintState& state = printer->State();
  page1->SetPageNumber(state.fromPage);
  if (page2) page2->SetPageNumber(state.toPage);
  UpdatePageText();
}

void PreviewWindow::CmPreviousPage() {
  PrintState& state = printer->State();
  if (state.fromPage <= state.minPage) return;
  // Both numbers move by one, so a pair overlaps the one before it: 3 - 4 becomes 2 - 3.
  --state.fromPage;
  --state.toPage;
  ShowPages();
}

void PreviewWindow::CmNextPage() {
  PrintState& state = printer->State();
  if (state.toPage >= state.maxPage) return;
  ++state.fromPage;
  ++state.toPage;
  ShowPages();
}

void PreviewWindow::CmOnePage() {
  if (!page2) return;
  delete page2;
  // Cleared before LayoutPages, which would otherwise move the deleted page.
  page2 = nullptr;
  LayoutPages();
  PrintState& state = printer->State();
  // From 4 - 5 of 5, page 4 stays and toPage falls back to 4, so CeNextPage allows a step again.
  state.toPage = state.fromPage;
  UpdatePageText();
}

void PreviewWindow::CmTwoPages() {
  if (page2) return;
  page2 = new PreviewPage(layout, *printout, *printer, 0);
  page2->painted = page1->painted;
  LayoutPages();
  page2->show();
  PrintState& state = printer->State();
  // Three cases: on page 3 of 5 the pair becomes 3 - 4; in a one-page document the second page
  // stays empty and toPage keeps its value; on page 5 of 5 both shift back to 4 - 5, so the second
  // page does not run past the end.
  if (state.fromPage != state.maxPage) {
    state.toPage = state.fromPage + 1;
    page2->SetPageNumber(state.toPage);
  } else if (state.fromPage < 2) {
    page2->SetPageNumber(0);
  } else {
    state.fromPage = state.maxPage - 1;
    state.toPage = state.maxPage;
    page1->SetPageNumber(state.fromPage);
    page2->SetPageNumber(state.toPage);
  }
  UpdatePageText();
}

QString PreviewWindow::PageText() const { return pageText->text(); }

void PreviewWindow::UpdatePageText() {
  const PrintState& state = printer->State();
  // An empty second page leaves both numbers equal, and the text then names one page.
  if (page2 && state.fromPage != state.toPage)
    pageText->setText(QString::asprintf("Page %d - %d", state.fromPage, state.toPage));
  else
    pageText->setText(QString::asprintf("Page %d", state.fromPage));
}

void PreviewWindow::UpdateEnablers() {
  for (const auto& [id, action] : actions) action->setEnabled(responses.IsEnabled(id).value_or(false));
}

int PreviewWindow::Page1Number() const { return page1 ? page1->PageNumber() : -1; }
int PreviewWindow::Page2Number() const { return page2 ? page2->PageNumber() : -1; }

void PreviewWindow::CmDone() { done(QDialog::Rejected); }

void PreviewWindow::CmPrint() {
  // Without a child, or with one outside a korvaneMDIClient, nothing is printed and the pages are
  // just repainted.
  auto* mdiClient = child ? qobject_cast<korvaneMDIClient*>(child->mdiArea()) : nullptr;
  if (mdiClient) mdiClient->CmFilePrint();
  // The page pictures follow the printer's pagination again.
  if (page1) page1->update();
  if (page2) page2->update();
}
