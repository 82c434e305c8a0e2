/*
 * Runs the print, printer setup and preview commands of the MDI client against a PDF in a
 * temporary folder and checks what was painted and what the file holds. The fixture shares its
 * printer and its `printing` flag with the client, so a test can watch both from outside. A
 * recording view notes the page, flag and size of each paint call, and these are compared with the
 * pages counted in the PDF. Preview is modal, so its checks are queued on a timer before the
 * command is called. Two further tests cover drops passed on to the main window and the About box.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <vector>

#include "GuiTestApp.h"
#include "TempFolder.h"
#include "platform/gui/DesktopOpen.h"
#include "shell/CommandIds.h"
#include "shell/gui/APXPrintOut.h"
#include "shell/gui/KorvaneAboutDlg.h"
#include "shell/gui/KorvaneMDIChild.h"
#include "shell/gui/KorvaneMDIClient.h"
#include "shell/gui/PreviewWindow.h"

using guitest::App;
using guitest::WaitFor;
using testsupport::ReadFileBytes;
using testsupport::TempFolder;
using namespace Korvane32;

namespace {

// A view that paginates for the printer as the site and ladder views do:
// it paints the page the print state names and tells the real page count.
class PagedView : public QWidget, public korvanePrintable {
 public:
  struct Call {
    int page;
    bool printing;
    QSize size;
  };
  PagedView(korvaneMDIClient& client, int pages) : client(client), pages(pages) {}

  void Paint(QPainter& dc, bool, const QRect&) override {
    PrintState& state = client.Printer().State();
    state.maxPage = pages;
    // Size and flag are noted at paint time, because both are put back once the print ends and
    // would look unchanged if read afterwards.
    calls.push_back({state.fromPage, client.printing, size()});
    dc.drawText(20, 40, QStringLiteral("Page %1 of the view").arg(state.fromPage));
  }
  int MaxTrackHeight() const override { return 32000; }

  korvaneMDIClient& client;
  int pages;
  std::vector<Call> calls;
};

// Main window that keeps the local path of each dropped URL, so a test can tell that a drop made
// on the client arrived here.
class DropRecordingFrame : public QMainWindow {
 public:
  QStringList dropped;

 protected:
  // In Qt a widget that does not accept the enter event gets no drop.
  void dragEnterEvent(QDragEnterEvent* event) override { event->acceptProposedAction(); }
  void dropEvent(QDropEvent* event) override {
    for (const QUrl& url : event->mimeData()->urls()) dropped << url.toLocalFile();
  }
};

class Printing : public ::testing::Test {
 protected:
  void SetUp() override {
    // The client works on the fixture's own `printer` and `printing`. The fixture never fills
    // `printer` itself, yet tests may use it once the client has made the device.
    client = new korvaneMDIClient(printer, printing);
    // The frame takes ownership of the client, so the fixture must not delete it.
    frame.setCentralWidget(client);
    frame.resize(1000, 760);
    frame.show();
    korvanePrinter& device = client->Printer();
    // Output goes to the file that PdfPages reads. The page size is fixed so that the number of
    // lines on a page does not follow a default of the machine.
    device.Device().setOutputFormat(QPrinter::PdfFormat);
    device.Device().setOutputFileName(QString::fromStdString((folder / "out.pdf").string()));
    device.Device().setPageSize(QPageSize(QPageSize::A4));
    // True stands for an accepted dialog. No window opens, so the test does not wait for a user,
    // and the counter shows how often the dialog was asked for.
    device.printDialog = [this](QPrinter&, QWidget*) {
      ++printDialogs;
      return true;
    };
  }

  korvaneMDIChild* AddChild(QWidget* view) {
    auto* child = new korvaneMDIChild(*client, QStringLiteral("child"), view);
    child->resize(400, 300);
    child->show();
    // Print commands are enabled only with an active child, so activation is made explicit and
    // does not depend on how the platform treats show().
    client->setActiveSubWindow(child);
    return child;
  }

  int PdfPages() {
    const QString pdf = QString::fromLatin1(ReadFileBytes(folder / "out.pdf"));
    // Counts page objects. The last class wants one more character that is not an s, so "/Type
    // /Page" before a line break counts, while "/Type /Pages", the node of the page tree, does
    // not. Latin-1 turns each byte into one character, so binary streams in the file do no harm.
    return static_cast<int>(pdf.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
  }

  // Runs `checks` on the preview once it is up, then closes it.
  void InPreview(const std::function<void(PreviewWindow&)>& checks) {
    bool ran = false;
    // Queued before the command, which returns only when the preview has closed; the timer fires
    // inside the preview's own event loop. The locals captured by reference are still alive then.
    QTimer::singleShot(0, [&] {
      auto* preview = qobject_cast<PreviewWindow*>(QApplication::activeModalWidget());
      // The timer may fire before the preview is the active modal widget. The condition also
      // assigns `preview`, so the pointer is set when the wait succeeds.
      if (!preview) WaitFor([&] { return (preview = qobject_cast<PreviewWindow*>(QApplication::activeModalWidget())); });
      ASSERT_NE(preview, nullptr);
      ran = true;
      checks(*preview);
      // An ASSERT that fails in `checks` leaves only that function, so the preview is still closed
      // here and the command can return.
      preview->CmDone();
    });
    client->CmFilePrintPreview();
    // Catches a preview that never came up: the ASSERT above leaves only the timer's function,
    // with `ran` still false.
    EXPECT_TRUE(ran);
  }

  // Must stay the first member: members are built in this order, and Qt needs the application
  // object before the first widget, here `frame`.
  QApplication& app = App();
  TempFolder folder;
  // Declared before `frame`, as is `printing`. Members are destroyed in reverse order, so the
  // frame deletes the client while both are still valid.
  std::unique_ptr<korvanePrinter> printer;
  bool printing = false;
  DropRecordingFrame frame;
  korvaneMDIClient* client = nullptr;
  int printDialogs = 0;
};

}  // namespace

TEST_F(Printing, PrintCommandsNeedAnActiveChild) {
  ResponseTable& table = client->Responses();
  for (int id : {CM_FILEPRINT, CM_FILEPRINTERSETUP, CM_FILEPRINTPREVIEW}) EXPECT_EQ(table.IsEnabled(id), false) << id;
  AddChild(new QPlainTextEdit);
  for (int id : {CM_FILEPRINT, CM_FILEPRINTERSETUP, CM_FILEPRINTPREVIEW}) EXPECT_EQ(table.IsEnabled(id), true) << id;
}

TEST_F(Printing, EachPageIsOnePaintCallOnAPageSizedWindowThatGetsItsSizeBack) {
  auto* view = new PagedView(*client, 3);
  korvaneMDIChild* child = AddChild(view);
  const QRect childBefore = child->geometry();
  const QSize viewBefore = view->size();

  client->CmFilePrint();

  EXPECT_EQ(printDialogs, 1);
  // Page 1 is painted aside first, for the view to tell its page count.
  ASSERT_EQ(view->calls.size(), 4u);
  // Converts the extent from printer dots to the view's pixels. An extent 2800 high at 300 dpi
  // becomes 2800 * 96 / 300 = 896 on a view at 96 dpi. Rounding on the way is why the heights
  // below may differ by 2.
  const QSize page = printer->PageExtent() * view->logicalDpiY() / printer->Device().logicalDpiY();
  for (int i = 0; i < 4; ++i) {
    // Calls 0 and 1 both name page 1, first aside and then for the printer; calls 2 and 3 name
    // pages 2 and 3.
    EXPECT_EQ(view->calls[i].page, i == 0 ? 1 : i);
    EXPECT_TRUE(view->calls[i].printing);
    EXPECT_NEAR(view->calls[i].size.height(), page.height(), 2);
  }
  EXPECT_EQ(PdfPages(), 3);
  EXPECT_FALSE(printing);
  EXPECT_EQ(view->size(), viewBefore);
  EXPECT_EQ(child->geometry(), childBefore);
  // The print state's page numbers are back as they were.
  EXPECT_EQ(printer->State().fromPage, -1);
}

TEST_F(Printing, ACancelledPrintDialogPrintsNothing) {
  auto* view = new PagedView(*client, 2);
  AddChild(view);
  // Replaces the hook from SetUp. A refusal must end the command before the view is painted at
  // all, including the page painted aside.
  client->Printer().printDialog = [](QPrinter&, QWidget*) { return false; };
  client->CmFilePrint();
  EXPECT_TRUE(view->calls.empty());
  EXPECT_FALSE(printing);
}

TEST_F(Printing, AChildPrintsTheLinesOfItsEditControlOnAsManyPagesAsTheyFill) {
  auto* edit = new QPlainTextEdit;
  QStringList lines;
  for (int i = 1; i <= 150; ++i) lines << QStringLiteral("line %1").arg(i);
  edit->setPlainText(lines.join('\n'));
  AddChild(edit);

  client->CmFilePrint();

  const QSize page = printer->PageExtent() * edit->logicalDpiY() / printer->Device().logicalDpiY();
  const int perPage = APXPrintOut::LinesPerPage(page.height(), APXPrintOut::LineHeight(APXPrintOut::PrintFont(*edit)));
  // Stops the test before the division below can divide by zero.
  ASSERT_GT(perPage, 0);
  // Rounds up, so a partly filled last page counts. With 60 lines to a page, (150 + 59) / 60 gives
  // 3.
  const int expectedPages = (150 + perPage - 1) / perPage;
  EXPECT_EQ(printer->State().maxPage, expectedPages);
  EXPECT_EQ(PdfPages(), expectedPages);
}

TEST_F(Printing, ChildIsUnboundedOnlyWhilePrinting) {
  korvaneMDIChild* child = AddChild(new QPlainTextEdit);
  EXPECT_NE(child->MaxTrackHeight(), korvaneMDIChild::kPrintingMaxSize);
  // Set directly, without a print. The child must look at the shared flag on each call, since a
  // height worked out once would miss the change.
  printing = true;
  EXPECT_EQ(child->MaxTrackHeight(), korvaneMDIChild::kPrintingMaxSize);
  printing = false;
}

TEST_F(Printing, PreviewStepsThroughThePagesWithItsEnablersAndPageTexts) {
  auto* view = new PagedView(*client, 3);
  AddChild(view);
  InPreview([&](PreviewWindow& preview) {
    EXPECT_TRUE(printing);
    EXPECT_EQ(preview.windowTitle(), "Print Preview");
    EXPECT_EQ(preview.PageText(), "Page 1");
    EXPECT_FALSE(preview.CePreviousPage());
    // The view tells its page count when the first page is painted.
    ASSERT_TRUE(WaitFor([&] { return preview.Action(CM_NEXTPAGE)->isEnabled(); }));
    EXPECT_FALSE(preview.Action(CM_PREVIOUSPAGE)->isEnabled());

    preview.Action(CM_NEXTPAGE)->trigger();
    preview.Action(CM_NEXTPAGE)->trigger();
    EXPECT_EQ(preview.PageText(), "Page 3");
    EXPECT_FALSE(preview.Action(CM_NEXTPAGE)->isEnabled());
    EXPECT_TRUE(preview.Action(CM_PREVIOUSPAGE)->isEnabled());

    // Two pages on the last page show the last two.
    preview.Action(CM_TWOPAGE)->trigger();
    // Page 3 is the last, so it cannot stand on the left; the pair moves back by one to 2 and 3.
    EXPECT_EQ(preview.Page1Number(), 2);
    EXPECT_EQ(preview.Page2Number(), 3);
    EXPECT_EQ(preview.PageText(), "Page 2 - 3");
    EXPECT_FALSE(preview.CeNextPage());
    // With two pages shown a step still moves by one page, from 2 - 3 to 1 - 2.
    preview.Action(CM_PREVIOUSPAGE)->trigger();
    EXPECT_EQ(preview.PageText(), "Page 1 - 2");

    preview.Action(CM_ONEPAGE)->trigger();
    // -1 means that only one page is shown. An empty second page in the two-page view is 0
    // instead, as the next test checks.
    EXPECT_EQ(preview.Page2Number(), -1);
    EXPECT_EQ(preview.PageText(), "Page 1");
  });
  EXPECT_FALSE(printing);
}

TEST_F(Printing, TwoPagesOfAOnePageDocumentShowAnEmptySecondPage) {
  AddChild(new PagedView(*client, 1));
  InPreview([&](PreviewWindow& preview) {
    WaitFor([&] { return !client->Printer().State().maxPage || client->Printer().State().maxPage == 1; });
    preview.CmTwoPages();
    EXPECT_EQ(preview.Page1Number(), 1);
    // The view stays in two-page mode with 0 for the missing page, and the page text names page 1
    // alone.
    EXPECT_EQ(preview.Page2Number(), 0);
    EXPECT_EQ(preview.PageText(), "Page 1");
  });
}

TEST_F(Printing, LandscapePagesCannotBeShownTwoAtATime) {
  AddChild(new PagedView(*client, 2));
  // Set before the preview opens, so that the preview finds a landscape page from the start.
  client->Printer().Device().setPageOrientation(QPageLayout::Landscape);
  InPreview([&](PreviewWindow& preview) {
    EXPECT_FALSE(preview.CeTwoPages());
    EXPECT_FALSE(preview.Action(CM_TWOPAGE)->isEnabled());
  });
}

TEST_F(Printing, PrintingFromThePreviewKeepsPrinterPaginationForLaterPages) {
  auto* view = new PagedView(*client, 3);
  AddChild(view);
  InPreview([&](PreviewWindow& preview) {
    // Turns true only after the first paint has told the count of 3 pages.
    WaitFor([&] { return preview.CeNextPage(); });
    preview.Action(CM_FILEPRINT)->trigger();
    // The preview is still open after its print, so the flag must not have been cleared by the end
    // of that print.
    EXPECT_TRUE(printing);
    // Drops the calls of the preview and the print so far, so the next one recorded belongs to the
    // step to page 2.
    view->calls.clear();
    preview.CmNextPage();
    ASSERT_TRUE(WaitFor([&] { return !view->calls.empty(); }));
    EXPECT_EQ(view->calls.back().page, 2);
    EXPECT_TRUE(view->calls.back().printing);
  });
  EXPECT_EQ(printDialogs, 1);
  EXPECT_EQ(PdfPages(), 3);
  EXPECT_FALSE(printing);
}

TEST_F(Printing, DropsOnTheBackgroundGoToTheMainWindow) {
  frame.setAcceptDrops(true);
  auto* data = new QMimeData;
  data->setUrls({QUrl::fromLocalFile(QStringLiteral("/sites/pump.sdb"))});
  QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  // Sent to the viewport because in a Qt scroll area that is the widget on which drag events
  // arrive.
  QCoreApplication::sendEvent(client->viewport(), &enter);
  QDropEvent drop(QPointF(50, 50), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(client->viewport(), &drop);
  EXPECT_EQ(frame.dropped, QStringList{QStringLiteral("/sites/pump.sdb")});
  // The events only point to the data and do not own it, so it is freed here, after both were
  // delivered.
  delete data;
}

TEST(AboutBox, ShowsVersionAndBuildDateAndOpensTheLinkEachTime) {
  App();
  std::vector<QUrl> opened;
  auto previous = platform::gui::SetUrlOpener([&](const QUrl& url) {
    opened.push_back(url);
    return false;  // the desktop could not open it: no message either
  });
  korvaneAboutDlg about(nullptr);
  about.show();
  EXPECT_EQ(about.windowTitle(), "About Korvane 32");
  EXPECT_EQ(about.VersionText(), "2.5 (Rev 727)");
  // The day may be a blank and one digit, as `__DATE__` writes it, so the 5th has two blanks
  // before the 5.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z][a-z]{2} [ 1-3][0-9] [0-9]{4}$"))
                  .match(about.BuildDateText())
                  .hasMatch())
      << about.BuildDateText().toStdString();
  EXPECT_FALSE(about.CopyrightText().isEmpty());
  about.EvLinkClick();
  about.EvLinkClick();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], QUrl(QString::fromLatin1(korvaneAboutDlg::kWebPage)));
  EXPECT_TRUE(about.isVisible());
  // The opener holds a reference to the local `opened` and must not stay installed after the test.
  platform::gui::SetUrlOpener(std::move(previous));
}
