#pragma once
// The ladder editor window inside the real main frame, on Qt's offscreen
// platform: a temporary data folder, the scripted prompter, the application
// with its main frame shown, and ladder files opened as File > Open does.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "AppInFolder.h"
#include "comms/KorvaneV2Comms.h"
#include "ladder/LadderLogicDocument.h"
#include "ladder/gui/LadderLogicView.h"
#include "ladder/gui/LadderViewHooks.h"
#include "shell/gui/KorvaneMDIClient.h"
#include "shell/gui/KorvaneMainFrame.h"
#include "ladder/LadderViewCommands.h"
#include "site/KorvaneSiteDocument.h"
#include "siteview/gui/KorvaneSiteView.h"

namespace laddertest {

using namespace Korvane32;

inline std::string Bytes(std::initializer_list<int> values) {
  std::string text;
  for (int b : values) text.push_back(static_cast<char>(b));
  return text;
}

// A program of `pages` empty pages.
inline std::string EmptyProgram(int pages = 1) {
  std::string bytes = Bytes({pages > 250 ? 250 : pages});
  for (int page = 0; page < pages; ++page) bytes += Bytes({2, 2, 2, 2, 2, 2, 2, 1});
  return bytes + Bytes({0});
}

class LadderWindowFixture : public testing::Test, protected guitest::AppInFolder {
 protected:
  LadderWindowFixture() {
    LadderLogicDocument::Clipboard() = BlockClipboard{};
    theComms.SetIpAddress("");
    app.docManager.SetViewFactory(DocKind::Site, CreateSiteView);
    app.docManager.SetViewFactory(DocKind::Ladder, CreateLadderView);
    RegisterLadderView();
  }
  // Shows the main frame; a derived fixture registers its hooks first.
  void SetUp() override {
    app.InitMainWindow();
    app.MainWindow()->show();
  }
  ~LadderWindowFixture() override {
    for (QMdiSubWindow* child : app.mdiClient->subWindowList()) {
      if (auto* view = qobject_cast<LadderLogicView*>(child->widget())) view->GetDocument().modified = false;
      if (auto* view = qobject_cast<korvaneSiteView*>(child->widget())) view->siteDocument->modified = 0;
      delete child;
    }
    theComms.SetRtuAddress(0);
    SetInstructionDialogRunner({});
    SetInstructionDialogFilter({});
    for (int id : {CM_LADDERPRINTTEXT, CM_LADDERREPORT, CM_DEBUGON, CM_DEBUGOFF, CM_SEARCH, CM_REPEATSEARCH,
                   CM_SEARCHREPLACE})
      SetLadderToolCommand(id, {});
    LadderLogicView::runPopupMenu = [](QMenu& menu, const QPoint& at) {
      QAction* chosen = menu.exec(at);
      return chosen ? chosen->data().toInt() : 0;
    };
  }

  std::filesystem::path PathOf(const std::string& name) const { return root.path() / name; }

  // The ladder file `name` with these bytes, opened as File > Open does, active.
  LadderLogicView& Open(const std::string& name, const std::string& bytes) {
    testsupport::WriteFileBytes(PathOf(name), bytes);
    auto* view = qobject_cast<LadderLogicView*>(
        app.docManager.CreateDoc(TemplateOf(DocKind::Ladder), PathOf(name).string()));
    EXPECT_NE(view, nullptr);
    if (view != nullptr) Activate(*view);
    return *view;
  }

  void Activate(QWidget& view) {
    for (QWidget* w = &view; w; w = w->parentWidget())
      if (auto* child = qobject_cast<QMdiSubWindow*>(w)) app.mdiClient->setActiveSubWindow(child);
    view.setFocus();
    QCoreApplication::processEvents();
  }

  static FUNCTYPE& Cell(LadderLogicView& view, int row, int column) {
    return view.GetDocument().stream.grid[row][column];
  }

};

}  // namespace laddertest
