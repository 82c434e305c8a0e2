#pragma once
// The MDI window of one open ladder program: shows the current page as a
// character screen of 80 columns by 28 lines, keeps the cursor cell and the
// marked block, answers the ladder menu and the instruction commands, pages
// through the program, and posts the compile and download commands to the
// site window that owns the ladder.
#include <QAbstractScrollArea>
#include <QColor>
#include <QHash>
#include <QStaticText>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "ladder/LadderCellText.h"
#include "ladder/LadderGridEditor.h"
#include "ladder/LadderLogicDocument.h"
#include "shell/gui/CommandTarget.h"
#include "shell/gui/MdiActivation.h"
#include "shell/gui/MenuDescr.h"
#include "shell/gui/PrintableWindow.h"

class QMdiSubWindow;
class QMenu;
class korvaneSiteView;

// The ladder template's factory: the ladder file on `path` in its window.
QWidget* CreateLadderView(const std::string& path);
// Makes the ladder template open files from now on, and lets the site
// windows' Edit command open their site's ladder.
void RegisterLadderView();
// Opens (or brings forward) the ladder file of a site window's site and
// links the ladder document to that site and window.
QWidget* OpenSiteLadder(korvaneSiteView& site, const std::string& ladderPath);

class LadderLogicView : public QAbstractScrollArea,
                        public ICommandTarget,
                        public korvaneMenuSource,
                        public korvanePrintable {
  Q_OBJECT

 public:
  static constexpr int kMonitorTimerId = 52;
  static constexpr int kMaxPageIndex = 999;

  // Loads the project's libraries for the site, then the ladder file at the
  // document's path (messages for a cut or unreadable file; the window opens
  // on what could be read).
  explicit LadderLogicView(std::unique_ptr<LadderLogicDocument> document, QWidget* parent = nullptr);
  ~LadderLogicView() override;

  LadderLogicDocument& GetDocument() const { return *document; }
  Korvane32::ResponseTable& Responses() override { return responses; }
  std::shared_ptr<korvaneMenuDescr> GetMenuDescr() const override { return menuDescr; }

  // ---- the cursor, the mark and the page, for the editor tools ----
  int CursorRow() const { return grid.cursorRow; }
  int CursorCol() const { return grid.cursorCol; }
  bool MarkMode() const { return grid.markMode; }
  // Moves the cursor (clamped to the page) and shows it; the mark ends.
  void SetCursor(int row, int column);
  // Packs the shown page and shows page `index` (first page 0).
  bool ShowPage(int index);
  // The settings the page is drawn with (labels, IEC names, character set).
  const Korvane32::AppSettings* Settings() const;
  // The page as drawn now, characters and colours.
  LadderScreen Screen() const;
  // Draws the page again (after any change of the grid from outside).
  void Repaint();
  // Reads the libraries and the ladder file again (the compiler rewrote the
  // file or its ".LOG") and shows the first page; monitoring stops.
  void ReloadLadderFile();

  // ---- online monitoring (timer 52); its tools set the hooks ----
  bool debugOn = false;
  std::function<void()> stopPolling;              // stops timer 52 (kept by the live view's poller)
  std::function<void()> buildRequest;             // called when the shown page changes while debugOn
  std::function<void()> poll;                     // each tick of timer 52 unless polling is suspended
  std::function<void(QPainter& dc)> paintMonitor;  // draws the live values over the page while debugOn
  void StopMonitoring();
  // Writes `text` at character x of screen line y over the page, on black
  // (the online view's live values and powered cells).
  void PutOverlayText(QPainter& dc, int x, int y, const std::string& text, const QColor& foreground);
  // Draws again only where such a text of `length` characters stands.
  void RepaintText(int x, int y, int length);

  // ---- commands ----
  bool CmFileSave();
  bool CmFileSaveAs();
  void CmGotoPage();
  void CmInsertPageBefore();
  void CmInsertPageAfter();
  void CmDeletePage();
  void CmHorizontalBar();
  void CmVerticalBar();
  void CmLineDrawChars();
  void CmCompile();
  void CmTargetFirmware();
  void CmDownload();
  void CmDownloadChanges();
  // Runs a command of the window's table when its enabler allows it; the
  // keys go through here, so they obey the same enablers as the menu.
  bool Command(int id);
  bool CeLevel0() const;
  bool CeLevelBelow2() const;
  bool CeLevelBelow4() const;
  bool CeColumnZero() const { return grid.cursorCol == 0; }

  // The one place an instruction dialog is opened on the cursor cell.
  void EditElement(int id);
  void EditCurrentElement();
  void CompleteRow();
  void ShowInputMenu();
  void ShowOutputMenu();
  // Chooses from a popup menu of new elements; replaceable for tests.
  // Returns the chosen command id, 0 for none.
  static std::function<int(QMenu& menu, const QPoint& at)> runPopupMenu;

  // "Page %d/%d" into the status bar's second field.
  void UpdatePageIndicator();
  bool CanClose();
  void EvKeyDown(int key, Qt::KeyboardModifiers modifiers);
  // Mouse: points in client pixels.
  void EvLButtonDown(const QPoint& at);
  void EvRButtonDown(const QPoint& at);
  void EvLButtonDblClk();
  void EvMouseMove(const QPoint& at);  // while the right button is held
  bool EvMouseWheel(int delta);
  void EvSize();
  void EvVScroll(int action);  // a QAbstractSlider action: pages
  void EvHScroll(int position);  // characters
  void EvTimer(int id);
  void EvMDIActivate(QMdiSubWindow* activated);
  void EnsureCursorVisible();

  // Screen geometry.
  int CharWidth() const { return charWidth; }
  int CharHeight() const { return charHeight; }
  int FirstCol() const { return firstCol; }
  int FirstLine() const { return firstLine; }

  // korvanePrintable: the screen; printing is the editor tools' business.
  void Paint(QPainter& dc, bool erase, const QRect& rect) override;
  int MaxTrackHeight() const override;
  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void LoadLibraries();
  void LoadProgram();
  void BuildResponseTable();
  void BuildMenu();
  void FollowDocumentPath();
  void FitFont();
  void UpdateScrollBars();
  // `area`: what needs painting; lines wholly outside it are left out.
  void PaintScreen(QPainter& dc, const QRect& area);
  // The rails, the cells and the cursor or mark; black on white, without
  // the cursor's colours, when printing.
  void DrawPage(QPainter& dc, bool printing, const QRect& area = {});
  // Where text of `length` characters at character x of line y is painted.
  QRect TextRect(int x, int y, int length) const;
  void PutText(QPainter& dc, int x, int y, const std::string& text);
  // After a page move: the mark ends, the page indicator follows.
  void PageChanged();
  void PrevPage();
  void NextPage();
  void Beep();
  bool PostToSite(int command);
  int ChooseFromMenu(const Korvane32::MenuPopup& layout);
  korvaneSiteView* SiteView() const;
  // The keys the window answers and what each does (EvKeyDown).
  struct KeyBinding;
  static std::span<const KeyBinding> KeyBindings();

  std::unique_ptr<LadderLogicDocument> document;
  LadderGridEditor grid;
  Korvane32::ResponseTable responses;
  std::shared_ptr<korvaneMenuDescr> menuDescr;
  MdiActivationFollower activation{*this, [this](QMdiSubWindow* activated) { EvMDIActivate(activated); }};
  QFont font;
  int charWidth = 8;
  int charHeight = 16;
  int visibleCols = 80;
  int visibleLines = 28;
  int firstCol = 0;
  int maxFirstCol = 0;
  int firstLine = 0;
  int maxFirstLine = 0;
  int rtuAddress = 0;  // the link's destination when the window opened
  bool fontFitted = false;
  QRect overlayArea;  // while the screen is painted: the area that needs it
  // Texts laid out for the screen once and drawn again as they are (the
  // painter lays one out again when its font changed).
  QHash<QString, QStaticText> shapedTexts;
};
