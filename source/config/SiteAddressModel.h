#pragma once
// "Site Address And Description": the site's RTU address and description as
// typed; the site window's command reads the address and asks again while it
// is above 249.
#include "config/ConfigDialogModel.h"
#include "config/SystemDialogFields.h"

namespace Korvane32 {

class SiteAddressModel : public ConfigDialogModel {
 public:
  enum Id : int { kAddress = 286, kDescription = 287 };
  static constexpr std::size_t kAddressLimit = 3;
  static constexpr std::size_t kDescriptionLimit = 32;

  explicit SiteAddressModel(SiteAddressFields& fields);
  // Stores both texts as typed.
  Refusal Ok() override;

 private:
  SiteAddressFields& fields;
};

}  // namespace Korvane32
