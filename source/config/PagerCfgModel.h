#pragma once
// The pager configuration dialog ("Pager Configuration"): pager service
// type, route to the paging service, five call sequences of three groups
// with their acknowledgement waits, twelve pager numbers and the service
// password. The paging service is RTU 250: an accepted OK also writes the
// site's network list and phone directory entries for RTU 250.
#include <string>

#include "config/ConfigDialogModel.h"

class korvaneSiteDocument;

namespace Korvane32 {

class PagerCfgModel : public ConfigDialogModel {
 public:
  enum Id : int {
    kPagerType = 250,
    kPhone = 40200,
    kRouting = 251,
    kVia = 40201,
    kPassword = 40290,
    kFirstPagerNumber = 40270,  // 40270 .. 40281
  };
  static constexpr const char* kCaption = "Pager";
  static constexpr const char* kNote = "Note: Paging system will use RTU #250 in the Network List and Phone Directory";

  // Group `call` (0 to 2) of sequence `sequence` (1 to 5): 402s0, 402s2, 402s4.
  static int GroupId(int sequence, int call) { return 40200 + sequence * 10 + call * 2; }
  // Its wait: 402s1, 402s3, 402s5.
  static int WaitId(int sequence, int call) { return GroupId(sequence, call) + 1; }

  // Loads from the site at once (`LoadRecord`).
  explicit PagerCfgModel(korvaneSiteDocument& site);
  void LoadRecord();
  // With a pager type: Via, then each sequence's groups and waits in turn.
  // Every number must fit its field, and the RTU 250 entries must find room.
  // Then the pager record and the RTU 250 entries are written.
  Refusal Ok() override;

 private:
  Refusal CheckFields(bool paging);
  Refusal CheckRoom() const;
  void StoreRecord();
  void StoreRtu250Entries();

  korvaneSiteDocument& site;
};

}  // namespace Korvane32
