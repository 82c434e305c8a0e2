/*
 * Builds document views through one factory per document kind and keeps a table of the open ones,
 * keyed by view pointer. CreateDoc fills the table and announces the view; the view's own
 * destruction removes the entry and announces the closing. Paths are normalised both when stored
 * and when looked up, so different spellings of one path can match.
 */
#include "shell/gui/KorvaneDocManager.h"

#include <QWidget>
#include <filesystem>
#include <system_error>

#include "shell/KeptCopy.h"

using Korvane32::DocKind;
using Korvane32::DocTemplate;

namespace {

std::map<DocKind, korvaneDocManager::ViewFactory>& DefaultFactories() {
  static std::map<DocKind, korvaneDocManager::ViewFactory> factories;
  return factories;
}

}  // namespace

// Copies the defaults, so a default factory set later does not reach this manager.
korvaneDocManager::korvaneDocManager() : factories(DefaultFactories()) {}

void korvaneDocManager::SetDefaultViewFactory(DocKind kind, ViewFactory factory) {
  DefaultFactories()[kind] = std::move(factory);
}

void korvaneDocManager::SetViewFactory(DocKind kind, ViewFactory factory) { factories[kind] = std::move(factory); }

bool korvaneDocManager::CanCreate(DocKind kind) const {
  const auto found = factories.find(kind);
  // A kind registered with an empty function counts as missing.
  return found != factories.end() && found->second;
}

std::string korvaneDocManager::NormalPath(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  // Purely textual: "/a/../b.sdb" becomes "/b.sdb", but symbolic links are not resolved.
  return (ec ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

QWidget* korvaneDocManager::CreateDoc(const DocTemplate& docTemplate, const std::string& path) {
  if (!CanCreate(docTemplate.kind)) return nullptr;
  for (const std::filesystem::path& file : FilesSavedWith(docTemplate.kind, path)) OfferUnfinishedSaves(file);
  QWidget* view = factories[docTemplate.kind](path);
  if (!view) return nullptr;
  documents[view] = OpenDocument{docTemplate.kind, NormalPath(path)};
  // By now the view's QWidget part is destroyed, so the pointer serves only as a key. Erasing
  // first keeps ViewClosing listeners from finding it.
  connect(view, &QObject::destroyed, this, [this, view] {
    documents.erase(view);
    emit ViewClosing(view);
  });
  emit ViewCreated(view);
  return view;
}

QWidget* korvaneDocManager::FindView(const std::string& path) const {
  const std::string wanted = NormalPath(path);
  for (const auto& [view, document] : documents)
    if (document.path == wanted) return view;
  return nullptr;
}

QWidget* korvaneDocManager::FindView(DocKind kind) const {
  // The map is ordered by pointer, so which of several matches comes first is arbitrary.
  for (const auto& [view, document] : documents)
    if (document.kind == kind) return view;
  return nullptr;
}

void korvaneDocManager::SetDocumentPath(QWidget* view, const std::string& path) {
  if (auto found = documents.find(view); found != documents.end()) found->second.path = NormalPath(path);
}

std::vector<QWidget*> korvaneDocManager::Views() const {
  std::vector<QWidget*> views;
  for (const auto& entry : documents) views.push_back(entry.first);
  return views;
}
