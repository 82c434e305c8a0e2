#pragma once
// "RTU Network Link List": the site's 256 network links, 16 a page over 16
// pages, and "Network Link Configuration" for one link.
#include <memory>
#include <string>
#include <vector>

#include "config/EntryDialogModel.h"
#include "config/PagedLineListModel.h"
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

class korvaneNetListModel : public PagedLineListModel {
 public:
  static constexpr int kPageUp = 294;
  static constexpr int kPageDown = 295;
  static constexpr int kPageCount = 16;
  static constexpr int kLinesPerPage = 16;
  static constexpr const char* kHeading =
      "RTU     SysId        Network Route       Retries   Timeout    IP Address           CTCSS freq   WakeUp?";

  // `measure`: widths in the lines' font; `stop`: the grid the columns start
  // on there (8 characters of 7 pixels for the fixed-pitch stand-in).
  korvaneNetListModel(NetworkLinks& links, TextMeasure measure = FixedPitchWidth, int stop = 56);

  // The lines of page 1 and the page text.
  void LoadList() { ShowPageNumber(1); }

  // True when the candidate has a target and another entry has the same
  // target and system id.
  bool IsLinkListed(const NetworkLinkEntry& candidate, int index) const;
  // Ascending targets, empty entries last.
  void SortLinks();
  // One list line: target, system id, route, retries, time-out, IP address,
  // tone and wake-up, each in its column.
  std::string FormatLinkLine(const NetworkLinkEntry& entry) const;
  // Those fields of a used link.
  static std::vector<std::string> LinkFields(const NetworkLinkEntry& entry);
  // The heading's captions, as it spaces them.
  static std::vector<std::string> Captions();

  int DefaultButton() const override { return kFirstButton; }
  EntryDialogModel* OpenLine(int line) override;
  Refusal LineAccepted(int line) override;

 protected:
  std::string EntryLine(int index) const override { return FormatLinkLine(links[index]); }

 private:
  // The columns of the captions and every used link (of every page), laid
  // out as the site window lays out its lists; the heading in them.
  void LayOutColumns();

  NetworkLinks& links;
  int stop;
  std::vector<int> columns;
  std::unique_ptr<korvaneNetPortCfgModel> editing;
};

}  // namespace Korvane32
