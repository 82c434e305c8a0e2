// Project file: read, its window lines made, written again.
#include "FuzzTarget.h"
#include "site/ProjectModel.h"

K32_FUZZ_TARGET(project) {
  // One model for every run (it is large); the read replaces sites and lines.
  static ProjectModel project;
  project.ReadProjectText(input.Text());
  for (int site = 0; site < 40; ++site) (void)project.FormatSiteLine(site);
  (void)project.SelectedFile();
  (void)project.FormatProjectFile();
}
