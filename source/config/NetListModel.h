#pragma once
// "RTU Network Link List": the site's 256 network links, 16 a page over 16
// pages, and "Network Link Configuration" for one link.
#include <memory>
#include <string>

#include "config/EntryDialogModel.h"
#include "config/LineListModel.h"
#include "config/SiteTables.h"

namespace Korvane32 {

class korvaneNetPortCfgModel : public EntryDialogModel {
 public:
  enum Id : int {
    kTarget = 40224,
    kSystemId = 40217,
    kRoute = 251,
    kPortOrVia = 40222,
    kRetries = 40223,
    kTimeout = 40218,
    kIpAddress = 40225,
    kTone = 252,
    kWakeUp = 215,
  };

  korvaneNetPortCfgModel();
  // A link's fields; a new link (target 0) starts from the usual defaults.
  void LoadRecord(const NetworkLinkEntry& entry);
  // Every number must fit its field of the link.
  Refusal Ok() override;
  // The link as typed; valid once OK accepted it.
  void StoreRecord(NetworkLinkEntry& entry) const { entry = typed; }

 private:
  NetworkLinkEntry typed;
};

class korvaneNetListModel : public LineListModel {
 public:
  static constexpr int kPageUp = 294;
  static constexpr int kPageDown = 295;
  static constexpr int kPageCount = 16;
  static constexpr int kLinesPerPage = 16;
  static constexpr const char* kHeading =
      "RTU     SysId        Network Route       Retries   Timeout    IP Address           CTCSS freq   WakeUp?";

  korvaneNetListModel(NetworkLinks& links, TextMeasure measure = FixedPitchWidth);

  // The lines of page 1 and the page text.
  void LoadList();
  // The lines of the current page and its page text.
  void ShowPage();
  int CurrentPage() const { return currentPage; }
  void PreviousPage();
  void NextPage();

  // True when the candidate has a target and another entry has the same
  // target and system id.
  bool IsLinkListed(const NetworkLinkEntry& candidate, int index) const;
  // Ascending targets, empty entries last.
  void SortLinks();
  // One list line: target, system id, route, retries, time-out, IP address,
  // tone and wake-up, each at its pixel column.
  std::string FormatLinkLine(const NetworkLinkEntry& entry) const;

  int DefaultButton() const override { return kFirstButton; }
  EntryDialogModel* OpenLine(int line) override;
  Refusal LineAccepted(int line) override;
  Refusal Command(int id) override;
  void Wheel(int delta) override;

 protected:
  void PageKeyPressed(PageKey key) override;

 private:
  int IndexOf(int line) const { return kLinesPerPage * (currentPage - 1) + line; }

  NetworkLinks& links;
  int currentPage = 1;
  std::unique_ptr<korvaneNetPortCfgModel> editing;
};

}  // namespace Korvane32
