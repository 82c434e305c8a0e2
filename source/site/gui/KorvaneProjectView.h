#pragma once
// The MDI window of the open project: one line per site and one per ladder
// file below it. While it is open the program is in project mode: sites that
// open take their identity from its current site, mirror their variables
// into its variable list, and labels are looked up across its sites.
// Selecting a line makes its site the destination of RTU traffic.
#include <QListWidget>
#include <memory>
#include <string>

#include "shell/gui/CommandTarget.h"
#include "shell/gui/MdiActivation.h"
#include "shell/gui/MenuDescr.h"
#include "site/ProjectModel.h"

class QMdiSubWindow;

// The project template's factory: the project file on `path` in its window;
// null (after saying why) while another project is open.
QWidget* CreateProjectView(const std::string& path);
// Makes the project template open files from now on.
void RegisterProjectView();
// A site or ladder window that comes forward selects its site in the open
// project, through the application's hook; nothing without a project.
void SelectSiteInProject(int siteAddress, const std::string& siteName);

class korvaneProjectView : public QListWidget, public ICommandTarget, public korvaneMenuSource {
  Q_OBJECT

 public:
  explicit korvaneProjectView(const std::string& path, QWidget* parent = nullptr);
  // Leaves project mode.
  ~korvaneProjectView() override;

  // Enters project mode and reads the project file and the sites' variables;
  // false, after the refusal, when a project is open already.
  bool Create();

  ProjectModel& Project() const { return *project; }
  const std::string& GetDocPath() const { return project->projectPath; }
  Korvane32::ResponseTable& Responses() override { return responses; }
  std::shared_ptr<korvaneMenuDescr> GetMenuDescr() const override { return menuDescr; }

  // Called through korvaneApp::projectSelectSite when a site window is
  // activated; -1 when no site of the project matches.
  int SelectSite(int siteAddress, const char* siteName);
  // The project site dialog for the current site; false without a current
  // site or on Cancel.
  bool ModifySiteAddress();
  // The selected line's site becomes current and the link's destination.
  void UpdateCurrentSite();
  bool CanClose();
  QSize sizeHint() const override;

  void CmOpenSite();
  void CmAddSiteOrLogic();
  void CmRemoveSiteOrLogic();
  void CmModifySiteAddress();
  bool CmFileSave();
  bool CmFileSaveAs();
  void EvKeyDown(int key, unsigned flags);
  // A click selected a line: its site becomes current. A double click opens it.
  void EvLButtonUp();
  void EvLButtonDblClk();
  // `activated`: the MDI child being activated, null when none is.
  void EvMDIActivate(QMdiSubWindow* activated);

  // The key flag of a key-down message that says Alt is held.
  static constexpr unsigned kAltDownFlag = 0x2000;
  static constexpr int kPageLines = 20;

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildResponseTable();
  void BuildMenu();
  // The list shows the project's lines and its selection.
  void Refill();
  // Line `line` of the list as shown.
  QString LineText(int line) const;
  void MoveSelection(int line);
  void AddLogicFile(const std::string& storedPath);
  void AddSite(const std::string& storedPath, const std::string& chosenPath);
  void SetDocPath(const std::string& path);

  std::unique_ptr<ProjectModel> project;
  Korvane32::ResponseTable responses;
  std::shared_ptr<korvaneMenuDescr> menuDescr;
  MdiActivationFollower activation{*this, [this](QMdiSubWindow* activated) { EvMDIActivate(activated); }};
  bool inProjectMode = false;
};
