/*
 * Keeps the open project in one atomic pointer that SetOpenProject swaps and OpenProject reads.
 */
#include "site/SiteProject.h"

#include <atomic>

namespace {
std::atomic<ISiteProject*> openProject{nullptr};
}

ISiteProject* OpenProject() { return openProject.load(); }

ISiteProject* SetOpenProject(ISiteProject* project) { return openProject.exchange(project); }
