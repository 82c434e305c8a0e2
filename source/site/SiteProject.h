#pragma once
// What a site document needs of an open project: the identity of the
// project's selected site and the project's variable list, which mirrors
// every variable the open sites add or delete. The project view installs
// itself while it is open; with none installed no project is open.
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/IProjectLookup.h"

class ProjectVariableList;

struct ProjectSiteIdentity {
  int address = 0;
  std::string name;
  std::string description;
};

class ISiteProject : public Korvane32::IProjectLookup {
 public:
  virtual ProjectSiteIdentity SelectedSite() const = 0;
  // -1 when the project already holds this site address and address.
  virtual int AddVariable(std::string_view label, std::uint8_t type, std::uint8_t siteAddress,
                          std::string_view address, std::string_view description) = 0;
  virtual int FindVariablePosition(std::uint8_t siteAddress, std::string_view address) const = 0;
  virtual void DeleteVariable(int index) = 0;
  // The whole variable list in list order, for choosing a variable; null
  // when the project offers none.
  virtual const ProjectVariableList* Variables() const { return nullptr; }
};

// The open project, or nullptr.
ISiteProject* OpenProject();
// Installs the open project (nullptr when it closes); returns the previous one.
ISiteProject* SetOpenProject(ISiteProject* project);
