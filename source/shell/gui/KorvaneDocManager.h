#pragma once
// The document manager: opens a file with the document template that
// matches it and keeps the open documents' views. The subsystems that own a
// kind of document register how its document and view are made; a template
// without one cannot open files yet.
#include <QObject>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "shell/DocTemplates.h"

class QWidget;

class korvaneDocManager : public QObject {
  Q_OBJECT

 public:
  // Makes the document on `path` and returns its view, or null when the
  // document could not be made (the document or view has said why).
  using ViewFactory = std::function<QWidget*(const std::string& path)>;

  // Starts with the factories registered so far by SetDefaultViewFactory.
  korvaneDocManager();

  // Registers a kind's factory for every document manager made from now on:
  // the program's main registers the views it is built with before the
  // application (and its document manager) exists.
  static void SetDefaultViewFactory(Korvane32::DocKind kind, ViewFactory factory);
  void SetViewFactory(Korvane32::DocKind kind, ViewFactory factory);
  bool CanCreate(Korvane32::DocKind kind) const;

  // Creates a document of the template on the path and announces its view
  // (ViewCreated); null when the template cannot open files yet or the
  // document could not be made.
  QWidget* CreateDoc(const Korvane32::DocTemplate& docTemplate, const std::string& path);
  // The view of the open document on this path; null when none.
  QWidget* FindView(const std::string& path) const;
  // The first open view of a kind of document; null when none.
  QWidget* FindView(Korvane32::DocKind kind) const;
  // After Save As the document lives on another path.
  void SetDocumentPath(QWidget* view, const std::string& path);
  std::vector<QWidget*> Views() const;

  // The form in which paths are compared: absolute and without "." or "..".
  static std::string NormalPath(const std::string& path);

 signals:
  void ViewCreated(QWidget* view);  // a view was created
  void ViewClosing(QWidget* view);  // a view is going away

 private:
  struct OpenDocument {
    Korvane32::DocKind kind;
    std::string path;
  };
  std::map<Korvane32::DocKind, ViewFactory> factories;
  std::map<QWidget*, OpenDocument> documents;
};
