// Variables file (".VAR"): read, looked up by label and address, written again.
#include "FuzzTarget.h"
#include "site/KorvaneSiteDocument.h"

K32_FUZZ_TARGET(variables) {
  // One document for every run (it is large); the read replaces the table.
  static korvaneSiteDocument doc;
  doc.LoadVariables(input.Text());
  std::string found;
  for (int i = 0; i < doc.variableCount && i < 8; ++i) {
    (void)doc.GetLabelByAddress(doc.variables[i].address, found);
    (void)doc.GetAddressByLabel(doc.variables[i].label, found);
  }
  (void)doc.FormatVariablesFile();
}
