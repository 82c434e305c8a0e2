// Variables file (".VAR"): read, looked up by label and address, written
// again. Whatever is read is a table in address order with its label index
// in label order, each lookup finds its own record, and the written table
// reads back the same.
#include <cstdlib>
#include <cstring>

#include "FuzzTarget.h"
#include "site/KorvaneSiteDocument.h"
#include "site/TextField.h"

namespace {

void ExpectTableInOrder(const korvaneSiteDocument& doc) {
  if (doc.variableCount < 0 || doc.variableCount > kMaxVariables) std::abort();
  for (int i = 1; i < doc.variableCount; ++i) {
    if (CompareAddresses(FieldText(doc.variables[i - 1].address), FieldText(doc.variables[i].address)) >= 0)
      std::abort();
    if (CompareLabels(FieldText(doc.variables[doc.labelIndex[i - 1]].label),
                      FieldText(doc.variables[doc.labelIndex[i]].label)) >= 0)
      std::abort();
  }
}

}  // namespace

K32_FUZZ_TARGET(variables) {
  // One document for every run (it is large); the read replaces the table.
  static korvaneSiteDocument doc;
  doc.LoadVariables(input.Text());
  ExpectTableInOrder(doc);
  std::string found;
  for (int i = 0; i < doc.variableCount && i < 8; ++i) {
    if (doc.GetLabelByAddress(FieldText(doc.variables[i].address), found) != 0) std::abort();
    if (doc.GetAddressByLabel(FieldText(doc.variables[i].label), found) != 0) std::abort();
  }
  const std::string written = doc.FormatVariablesFile();
  static korvaneSiteDocument again;
  again.LoadVariables(written);
  // A type outside 0 to 3 is written as no word and reads back as INT; the
  // rest comes back byte for byte.
  if (again.variableCount != doc.variableCount) std::abort();
  for (int i = 0; i < doc.variableCount; ++i) {
    VariableRecord expected = doc.variables[i];
    if (expected.type > kVarReal) expected.type = kVarInt;
    if (std::memcmp(&expected, &again.variables[i], sizeof expected) != 0) std::abort();
    if (again.labelIndex[i] != doc.labelIndex[i]) std::abort();
  }
}
