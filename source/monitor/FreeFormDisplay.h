#pragma once
// The free-form display's logic, Qt-free (the window is
// korvaneFreeFormDisplay): the template read once, the page shown with its
// field markers overwritten by live values on each tick of timer 50
// (re-armed form), up to four Get Multi Network Data requests of 25 items
// a tick, and Page Up / Page Down between the pages.
#include <filesystem>
#include <memory>
#include <string>

#include "comms/RtuRequest.h"
#include "monitor/FreeFormTemplate.h"
#include "monitor/PollingWindow.h"

namespace Korvane32 {

class FreeFormDisplay : public PollingWindow {
 public:
  // Reads the template at `templatePath`; one that cannot be read leaves
  // every field without a position. `app` looks up variable labels.
  FreeFormDisplay(LinkPoller& poller, IPollTimer& timer, std::filesystem::path templatePath,
                  const AppSettings* app);

  // The window's set-up: page 0.
  void SetupWindow() {
    currentPage = 0;
    ShowPage(0);
  }
  // Shows page `page`: its text, and the fields it polls. The file is read
  // again; when it cannot be, the text stays.
  void ShowPage(int page);
  // Page Up and Page Down (and the wheel: toward the user is Page Down).
  void PageUp();
  void PageDown();
  void EvMouseWheel(int delta);

  // The text shown: the page's bytes with the values written over them.
  const std::string& Text() const { return text; }
  int CurrentPage() const { return currentPage; }
  int PageBreaks() const { return form->pageBreaks; }
  const FreeFormTemplate& Template() const { return *form; }
  const FreeFormPageItems& Items() const { return items; }

 protected:
  PollJob StartPoll() override;

 private:
  // Request frame `frame` of the page's items.
  RtuRequest FrameRequest(int frame) const;
  void ShowField(const FreeFormFieldItems& entry, std::uint16_t first, std::uint16_t second);

  std::filesystem::path templatePath;
  std::unique_ptr<FreeFormTemplate> form;
  int currentPage = 0;
  std::string text;
  FreeFormPageItems items;
  int requestCount = 1;  // request frames of the page: 1 to 4
  int pagesShown = 0;    // counts ShowPage calls
};

}  // namespace Korvane32
