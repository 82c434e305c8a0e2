/*
 * Loads the two site texts into edit controls and copies them back in Ok, which accepts any text;
 * until then the bound fields stay unchanged.
 */
#include "config/SiteAddressModel.h"

namespace Korvane32 {

SiteAddressModel::SiteAddressModel(SiteAddressFields& fields)
    : ConfigDialogModel("Site Address And Description"), fields(fields) {
  AddNumberEdit(kAddress, kAddressLimit);
  AddEdit(kDescription, kDescriptionLimit);
  SetText(kAddress, fields.address);
  SetText(kDescription, fields.description);
}

Refusal SiteAddressModel::Ok() {
  fields.address = Text(kAddress);
  fields.description = Text(kDescription);
  return std::nullopt;
}

}  // namespace Korvane32
