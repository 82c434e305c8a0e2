#pragma once
// The variable list of an open project: every variable of every site, tagged
// with its site's address, in list order (site address, then register
// address order), with a second index in label order. Labels may repeat;
// a site address and address text stand once. Room for kMaxProjectVariables,
// taken once; a full list refuses further variables.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "site/ProjectRecords.h"

class ProjectVariableList {
 public:
  ProjectVariableList();

  // The new record's index; -1 when the list holds this site address and
  // address already, or is full.
  int AddVariable(std::string_view label, std::uint8_t type, std::uint8_t siteAddress, std::string_view address,
                  std::string_view description);
  void DeleteVariable(int index);
  void Clear() { variableCount = 0; }

  // Mode 2: the first record in list order of this site with exactly this
  // label, else variableCount. Other modes look at the label alone: a record
  // with it, else the first whose label follows it, else variableCount.
  int FindVariable(std::uint8_t siteAddress, std::string_view label, std::uint8_t mode) const;
  // Where (site address, address) stands or would be inserted.
  int FindVariablePosition(std::uint8_t siteAddress, std::string_view address) const;
  // 0 with the label when that site's address is in the list; 1 when its
  // position is past the end; 2 otherwise, with the label found there.
  int GetLabelByAddress(std::uint8_t siteAddress, std::string_view address, std::string& labelOut) const;
  // 0 with the address of the first record of that site with exactly this
  // label; 1 when there is none.
  int GetAddressByLabel(std::string_view label, std::uint8_t siteAddress, std::string& addressOut) const;

  // Records 0 .. variableCount - 1 in list order.
  std::vector<ProjectVariableRecord> variables;
  int variableCount = 0;
  // variableCount record indices in label order.
  std::vector<int> labelIndex;

 private:
  int LabelSlot(std::string_view label) const;
};
