/*
 * Builds the menu bar, the accelerators and the recent-file and window lists on top of the shared
 * command actions. The constructor describes the actions, fills the frame's own pop-ups once and
 * keeps them. Merge then puts the bar together again at each activation of a child window,
 * choosing for each group between the view's pop-ups and the frame's. The recent-file and window
 * lists are refilled whenever their menu is about to show. Menus and shortcuts both end in the
 * same action, with the router deciding whether it is enabled.
 */
#include "shell/gui/KorvaneMainMenu.h"

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>

#include "platform/gui/FileNameText.h"
#include "platform/gui/Text.h"
#include "shell/RecentFiles.h"
#include "shell/gui/KorvaneCommandRouter.h"
#include "shell/gui/KorvaneMDIChild.h"
#include "shell/gui/MenuDescr.h"

using namespace Korvane32;

namespace {

// "&Auto Detect\tF2" -> "Auto Detect": a button's tool tip.
QString ToolTipOf(const QString& menuText) {
  // The part after the tab is the key text. A doubled ampersand is parked as character 1 while the
  // single mnemonic marks are removed, so "Save && E&xit" becomes "Save & Exit".
  QString tip = menuText.section('\t', 0, 0);
  tip.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  tip.remove('&');
  tip.replace(QChar(1), QChar('&'));
  return tip.trimmed();
}

}  // namespace

korvaneMainMenu::korvaneMainMenu(QMainWindow& frame, QMdiArea& client, korvaneCommandRouter& router,
                                 ActionOf actionOf, const RecentFiles& recentFiles, OpenRecent openRecent)
    : QObject(&frame),
      frame(frame),
      client(client),
      router(router),
      actionOf(std::move(actionOf)),
      recentFiles(recentFiles),
      openRecent(std::move(openRecent)) {
  // The order counts: Fill sets fileMenu, which the connection below needs, and Merge(nullptr) can
  // show only pop-ups already in ownPopups.
  DescribeActions();
  for (const MenuPopup& layout : MainMenuLayout()) {
    auto* popup = new QMenu(QString::fromLatin1(layout.text), &frame);
    Fill(*popup, layout.items);
    ownPopups.emplace_back(layout.group, popup);
  }
  if (fileMenu) connect(fileMenu, &QMenu::aboutToShow, this, [this] { RefreshRecentFiles(); });
  AddAccelerators();
  Merge(nullptr);
  connect(&client, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* child) {
    if (!this->frame.isVisible()) return;  // closing down
    auto* korvaneChild = dynamic_cast<korvaneMDIChild*>(child);
    // No active child, or one of another class, brings back the frame's own pop-ups.
    Merge(korvaneChild ? korvaneChild->GetMenuDescr() : nullptr);
  });
}

// Texts and hints of every command the frame knows; the hints show on the
// status bar while a menu item or a button is under the pointer.
void korvaneMainMenu::DescribeActions() {
  for (const CommandInfo& command : MainCommands()) {
    QAction* action = actionOf(command.id);
    if (command.menuText) {
      const QString text = platform::gui::ToQString(command.menuText);
      action->setText(text);
      action->setToolTip(ToolTipOf(text));
    }
    if (command.hint) action->setStatusTip(platform::gui::ToQString(command.hint));
  }
}

// Calls itself for nested pop-ups, so the router watches every level and not just the top one. A
// recent-files entry adds no files here, it only marks the place where RefreshRecentFiles inserts
// them.
void korvaneMainMenu::Fill(QMenu& menu, const std::vector<MenuEntry>& items) {
  router.WatchMenu(menu);
  for (const MenuEntry& item : items) {
    switch (item.kind) {
      case MenuEntry::Kind::Command:
        menu.addAction(actionOf(item.id));
        break;
      case MenuEntry::Kind::Separator:
        menu.addSeparator();
        break;
      case MenuEntry::Kind::Popup: {
        auto* popup = menu.addMenu(QString::fromLatin1(item.text));
        Fill(*popup, item.items);
        break;
      }
      case MenuEntry::Kind::RecentFiles:
        fileMenu = &menu;
        recentFilesEnd = menu.addSeparator();
        recentFilesEnd->setVisible(false);
        break;
    }
  }
}

void korvaneMainMenu::RefreshRecentFiles() {
  if (!fileMenu) return;
  for (QAction* action : recentActions) {
    // The entry leaves the menu at once, but the object is deleted later, so an action still
    // emitting triggered is not destroyed under its own signal.
    fileMenu->removeAction(action);
    action->deleteLater();
  }
  recentActions.clear();
  const auto count = static_cast<int>(recentFiles.Entries().size());
  for (int index = 0; index < count; ++index) {
    // Labels count from 1 while the index passed to openRecent counts from 0. The file name is
    // filled in last, so a "%1" inside it is not taken for a placeholder.
    const QString text = QStringLiteral("&%1 %2").arg(index + 1).arg(
        platform::gui::FileNameToQString(recentFiles.MenuText(static_cast<std::size_t>(index))));
    auto* action = new QAction(text, fileMenu);
    action->setStatusTip(platform::gui::FileNameToQString(recentFiles.Entry(static_cast<std::size_t>(index))));
    connect(action, &QAction::triggered, this, [this, index] { openRecent(index); });
    // Inserting before the separator keeps the files in list order above it.
    fileMenu->insertAction(recentFilesEnd, action);
    recentActions.push_back(action);
  }
  recentFilesEnd->setVisible(count > 0);
}

void korvaneMainMenu::AddAccelerators() {
  for (const Accelerator& key : MainAccelerators()) {
    const QKeySequence sequence(QString::fromLatin1(key.key));
    auto* shortcut = new QShortcut(sequence, &frame);
    shortcut->setObjectName(QStringLiteral("accelerator%1").arg(key.id));
    const int id = key.id;
    router.AddAccelerator(sequence, id);
    connect(shortcut, &QShortcut::activated, this, [this, id] {
      // The key is checked against the command's enabler of this moment.
      QAction* action = actionOf(id);
      // Triggering a disabled action does nothing, so this refresh decides whether the key has any
      // effect, even if no menu has been opened since the state changed.
      action->setEnabled(router.IsEnabled(id));
      action->trigger();
    });
  }
}

void korvaneMainMenu::Merge(const korvaneMenuDescr* viewMenus) {
  QMenuBar* bar = frame.menuBar();
  // Clearing takes the pop-ups off the bar without deleting them, so the frame's own can be added
  // again later.
  bar->clear();
  for (int group = 0; group < kMenuGroupCount; ++group) {
    const bool windowGroup = group == static_cast<int>(MenuGroup::Window);
    // A view's pop-ups replace the whole group; a group the view leaves empty falls through to the
    // frame's pop-ups.
    if (viewMenus && !viewMenus->groups[group].empty()) {
      for (QMenu* popup : viewMenus->groups[group]) {
        router.WatchMenu(*popup);
        if (windowGroup) ListWindowsIn(*popup);
        bar->addMenu(popup);
      }
      continue;
    }
    for (const auto& [ownGroup, popup] : ownPopups) {
      if (static_cast<int>(ownGroup) != group) continue;
      if (windowGroup) ListWindowsIn(*popup);
      bar->addMenu(popup);
    }
  }
}

void korvaneMainMenu::ListWindowsIn(QMenu& menu) {
  // Merge passes the same menu here again and again. The property lets it be connected only once,
  // otherwise each opening would fill the list several times.
  if (menu.property("k32WindowList").toBool()) return;
  menu.setProperty("k32WindowList", true);
  connect(&menu, &QMenu::aboutToShow, this, [this, popup = QPointer<QMenu>(&menu)] {
    if (popup) FillWindowList(*popup);
  });
}

void korvaneMainMenu::FillWindowList(QMenu& menu) {
  // As the window system's MDI frame does: below the menu's own items, the
  // open windows numbered from 1, the active one checked.
  for (QAction* action : menu.actions())
    if (action->property("k32OpenWindow").toBool()) delete action;
  const QList<QMdiSubWindow*> windows = client.subWindowList();
  if (windows.isEmpty()) return;
  // The property marks the entries made here, separator included, so that the next opening deletes
  // just these and leaves the menu's own items alone.
  auto add = [&menu](QAction* action) {
    action->setProperty("k32OpenWindow", true);
    menu.addAction(action);
  };
  auto* separator = new QAction(&menu);
  separator->setSeparator(true);
  add(separator);
  int number = 0;
  for (QMdiSubWindow* child : windows) {
    // The count is raised before the test, so windows 1 to 9 are listed and the tenth ends the
    // loop.
    if (++number > kListedWindows) break;
    // A child without a title of its own is listed under its client window's title.
    const QString title = child->windowTitle().isEmpty() && child->widget() ? child->widget()->windowTitle()
                                                                            : child->windowTitle();
    auto* action = new QAction(QStringLiteral("&%1 %2").arg(number).arg(title), &menu);
    action->setCheckable(true);
    action->setChecked(child == client.activeSubWindow());
    // The window may be gone by the time its entry is chosen; the QPointer is then null and
    // nothing happens.
    connect(action, &QAction::triggered, this, [this, window = QPointer<QMdiSubWindow>(child)] {
      if (window) client.setActiveSubWindow(window);
    });
    add(action);
  }
}

// The text must match exactly, mnemonic ampersand included.
QMenu* korvaneMainMenu::Popup(const QString& text) const {
  for (QAction* action : frame.menuBar()->actions())
    if (action->menu() && action->text() == text) return action->menu();
  return nullptr;
}
