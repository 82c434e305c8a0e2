#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QScreen>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>
#include <thread>

#include "platform/EventPump.h"
#include "platform/MessageBox.h"
#include "platform/gui/GuiThread.h"
#include "platform/gui/QtEventPump.h"
#include "platform/gui/QtPrompter.h"
#include "GuiTestApp.h"

using namespace platform;

using guitest::App;

TEST(QtPrompter, WorkerQuestionIsShownOnTheGuiThreadAndBlocksTheWorker) {
  QApplication& app = App();
  gui::QtPrompter prompter;
  ScopedPrompter installed(prompter);

  std::atomic<int> answer{0};
  std::atomic<bool> boxOnGuiThread{false};
  QString shownText, shownTitle;
  std::thread worker([&] {
    answer = MessageBox("Save these changes now?", "Close Site", MB_YESNOCANCEL | MB_ICONQUESTION);
  });

  // Press "No" on the box once it appears.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    boxOnGuiThread = box->thread() == app.thread();
    shownText = box->text();
    shownTitle = box->windowTitle();
    box->button(QMessageBox::No)->click();
  });
  poll.start(10);
  while (answer == 0) QApplication::processEvents(QEventLoop::AllEvents, 20);
  worker.join();

  EXPECT_EQ(answer, IDNO);
  EXPECT_TRUE(boxOnGuiThread);
  EXPECT_EQ(shownText, "Save these changes now?");
  EXPECT_EQ(shownTitle, "Close Site");
}

TEST(QtPrompter, LinesOfALaidOutTextStayWhole) {
  App();
  gui::QtPrompter prompter;
  ScopedPrompter installed(prompter);
  const QString line = QStringLiteral("MODBUS         Offset FLASH: 1K    Version: 3   Size: 2K   CRC OK     x");
  const QString text = line + "\n" + line + "\n";

  int labelWidth = 0;
  int lineWidth = 0;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (label) {
      const QFontMetrics metrics(label->font());
      lineWidth = metrics.horizontalAdvance(line);
      labelWidth = label->width();
    }
    box->button(QMessageBox::Ok)->click();
  });
  poll.start(10);
  EXPECT_EQ(MessageBox(text.toStdString(), "Driver Info", MB_OK | MB_ICONINFORMATION), IDOK);

  // Past the width at which a box wraps its text.
  ASSERT_GT(lineWidth, std::min(QApplication::primaryScreen()->availableGeometry().width() / 2, 500));
  EXPECT_GE(labelWidth, lineWidth);  // so no line wraps
}

// A file's name far wider than any box (a deep folder, a long file name)
// shows whole: the box stays within the screen and its text wraps inside
// the name, on lines that all fit the label.
TEST(QtPrompter, ALongFileNameWrapsAndShowsWhole) {
  App();
  gui::QtPrompter prompter;
  ScopedPrompter installed(prompter);
  const std::string folder = "/home/engineer/projects/" + std::string(40, 'f') + "/stations/north";
  const std::string name = std::string(150, 'n') + ".SDB";
  const std::string text = "A save of these files did not finish:\n" + folder + "/" + name +
                           "\n    written in part\n\nPut them all back as they were before that save?";

  int boxWidth = -1, labelWidth = -1, labelHeight = -1, screenWidth = 0;
  QRect needed;
  bool wraps = false;
  QString shown;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (label) {
      wraps = label->wordWrap();
      labelWidth = label->width();
      labelHeight = label->height();
      shown = label->text();
      // Where the text's lines fall within the label's width, and how wide
      // the widest of them is: a word that cannot break sticks out.
      needed = QFontMetrics(label->font())
                   .boundingRect(QRect(0, 0, label->width(), 100000), Qt::TextWordWrap | label->alignment(), shown);
    }
    boxWidth = box->width();
    screenWidth = box->screen()->availableGeometry().width();
    box->button(QMessageBox::No)->click();
  });
  poll.start(10);
  EXPECT_EQ(MessageBox(text, "Unfinished Save", MB_YESNO | MB_ICONQUESTION), IDNO);

  EXPECT_LE(boxWidth, screenWidth);
  EXPECT_TRUE(wraps);
  EXPECT_GT(labelWidth, 0);
  EXPECT_LE(needed.width(), labelWidth) << "no line wider than the label";
  EXPECT_LE(needed.height(), labelHeight) << "every wrapped line within the label";
  EXPECT_EQ(shown.remove(QChar(0x200B)).toStdString(), text) << "the name whole, nothing cut or added";
}

// The details of a box are its own, behind a button of the box; the text
// stays as given.
TEST(QtPrompter, DetailsAreTheBoxsDetailedText) {
  App();
  gui::QtPrompter prompter;
  ScopedPrompter installed(prompter);
  QString shownText, shownDetails;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    shownText = box->text();
    shownDetails = box->detailedText();
    box->button(QMessageBox::Ok)->click();
  });
  poll.start(10);
  EXPECT_EQ(MessageBox("First ten\nand 5 more", "Upload Configuration", MB_OK | MB_ICONWARNING, "line 1\nline 15"),
            IDOK);
  EXPECT_EQ(shownText, "First ten\nand 5 more");
  EXPECT_EQ(shownDetails, "line 1\nline 15");
}

TEST(QtPrompter, FileFilterBecomesQtFilter) {
  EXPECT_EQ(gui::QtPrompter::QtFilter("Site files (*.sdb)|*.sdb|All files|*.*"),
            "Site files (*.sdb);;All files (*.*)");
  EXPECT_EQ(gui::QtPrompter::QtFilter("Logic|*.ll;*.lib"), "Logic (*.ll *.lib)");
}

TEST(GuiThread, CallOnGuiThreadReturnsTheValueToAWorker) {
  QApplication& app = App();
  std::atomic<bool> done{false};
  bool ranOnGui = false;
  int value = 0;
  std::thread worker([&] {
    value = gui::CallOnGuiThread([&] {
      ranOnGui = QThread::currentThread() == app.thread();
      return 42;
    });
    done = true;
  });
  while (!done) QApplication::processEvents(QEventLoop::AllEvents, 20);
  worker.join();
  EXPECT_EQ(value, 42);
  EXPECT_TRUE(ranOnGui);
}

namespace {

// What a file dialog showed, read when it appears; then it is cancelled.
struct ShownFileDialog {
  QString title, acceptText, folder;
  QFileDialog::FileMode mode = QFileDialog::AnyFile;
};

ShownFileDialog ShowAndCancel(const std::function<void()>& ask) {
  ShownFileDialog shown;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    shown = {dialog->windowTitle(), dialog->labelText(QFileDialog::Accept), dialog->directory().absolutePath(),
             dialog->fileMode()};
    dialog->reject();
  });
  poll.start(10);
  ask();
  return shown;
}

}  // namespace

// A dialog that deletes the file chosen says so in its caption and button,
// and starts in the folder asked for.
TEST(QtPrompter, FileDialogShowsCaptionAcceptTextAndFolder) {
  App();
  gui::QtPrompter prompter;
  const QString folder = QDir::tempPath();
  FileRequest request;
  request.caption = "Delete Site";
  request.filter = "Site files (*.sdb)|*.sdb";
  request.acceptLabel = "Delete";
  request.initialFolder = folder.toStdString();
  const ShownFileDialog shown = ShowAndCancel([&] { EXPECT_FALSE(prompter.OpenFile(request)); });
  EXPECT_EQ(shown.title, "Delete Site");
  EXPECT_EQ(shown.acceptText, "Delete");
  EXPECT_EQ(shown.folder, QDir(folder).absolutePath());
  EXPECT_EQ(shown.mode, QFileDialog::ExistingFile) << "only a file that is there can be deleted";

  request = FileRequest{};
  request.caption = "Save As";
  request.filter = "Site files (*.sdb)|*.sdb";
  request.initialFolder = folder.toStdString();
  const ShownFileDialog save = ShowAndCancel([&] { EXPECT_FALSE(prompter.SaveFile(request)); });
  EXPECT_EQ(save.title, "Save As");
  EXPECT_EQ(save.folder, QDir(folder).absolutePath());
}

namespace {

// A window that counts its paints.
class PaintCounter : public QWidget {
 public:
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override { ++paints; }
};

Qt::CursorShape OverrideShape() {
  const QCursor* cursor = QGuiApplication::overrideCursor();
  return cursor ? cursor->shape() : Qt::BitmapCursor;  // BitmapCursor: none set
}

}  // namespace

// While the GUI thread waits, the wait cursor shows; a modal dialog shown
// meanwhile has the normal cursor, and the window under it is painted as
// soon as the thread goes back to waiting after it.
TEST(BusyCursor, WaitCursorWithTheNormalOneOverDialogsAndARepaintAfterThem) {
  App();
  PaintCounter window;
  window.show();
  QCoreApplication::processEvents();
  gui::ScopedQtEventPump pump;
  Qt::CursorShape duringDialog = Qt::BitmapCursor;
  int paintsBeforeClose = 0;
  {
    const platform::WaitCursor busy;
    EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
    QDialog dialog(&window);
    QTimer::singleShot(0, &dialog, [&] {
      duringDialog = OverrideShape();
      paintsBeforeClose = window.paints;
      dialog.reject();
    });
    dialog.exec();
    EXPECT_EQ(duringDialog, Qt::ArrowCursor);
    platform::BeforeWait();  // the thread waits on the link again
    EXPECT_GT(window.paints, paintsBeforeClose) << "painted at once, no event loop needed";
    EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
    {
      const platform::WaitCursor nested;
      EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
    }
    EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
  }
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// A dialog that goes while the thread is busy leaves the window under it to
// be painted once: by the event loop together with what the command changed
// when the command ends without waiting again (File > Open: the file dialog,
// then the new window), at once when it waits (and not again after).
TEST(BusyCursor, TheWindowUnderADialogIsPaintedOnceAfterItGoes) {
  App();
  PaintCounter window;
  window.resize(400, 300);
  window.show();
  QCoreApplication::processEvents();
  gui::ScopedQtEventPump pump;
  for (const bool waitsAfter : {false, true}) {
    SCOPED_TRACE(waitsAfter ? "the command waits after the dialog" : "the command ends after the dialog");
    const int before = window.paints;
    int afterDialog = 0;
    {
      const platform::WaitCursor busy;
      QDialog dialog(&window);
      dialog.resize(200, 100);
      QTimer::singleShot(0, &dialog, &QDialog::reject);
      dialog.exec();
      if (waitsAfter) {
        platform::BeforeWait();
        EXPECT_EQ(window.paints, before + 1) << "painted before the wait";
      } else {
        window.update();  // what the command changed: a window opened
      }
      afterDialog = window.paints;
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(window.paints, before + 1) << "painted " << afterDialog - before << " times before the event loop";
  }
}
