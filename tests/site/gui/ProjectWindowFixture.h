#pragma once
// The main frame of the site window's tests, able to open projects too.
#include <QCoreApplication>
#include <QEvent>

#include "SiteWindowFixture.h"
#include "shell/gui/KorvaneCommandRouter.h"
#include "shell/gui/KorvaneDocManager.h"
#include "site/gui/KorvaneProjectView.h"

class ProjectWindowFixture : public SiteWindowFixture {
 protected:
  ProjectWindowFixture() { app.docManager.SetViewFactory(Korvane32::DocKind::Project, CreateProjectView); }
  // A changed project is let go without its question.
  ~ProjectWindowFixture() override {
    if (korvaneProjectView* view = ProjectView()) view->Project().modified = 0;
  }

  // Chooses the command as the menu does, then lets posted commands run.
  bool Choose(int id) {
    app.router->UpdateEnablers();
    if (!app.router->IsEnabled(id)) return false;
    app.router->Route(id);
    Settle();
    return true;
  }
  static void Settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }

  korvaneProjectView* ProjectView() {
    return qobject_cast<korvaneProjectView*>(app.docManager.FindView(Korvane32::DocKind::Project));
  }
};
