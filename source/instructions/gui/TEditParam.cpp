/*
 * Lets a double click replace the field's text with a variable of the open project; a cancelled
 * choice leaves text and label alone.
 */
#include "instructions/gui/TEditParam.h"

#include "instructions/gui/LadderPointSelector.h"
#include "platform/gui/Text.h"
#include "shell/AppSettings.h"
#include "site/SiteProject.h"

namespace Korvane32 {

namespace {

constexpr int kFieldText = 16;   // characters the field keeps of a chosen point
constexpr int kLabelText = 17;
constexpr int kSeedText = 15;    // characters of the field that seed the selection

}  // namespace

TEditParam::TEditParam(QWidget* parent, int id, const AppSettings* app) : QLineEdit(parent), id(id), app(app) {}

void TEditParam::mouseDoubleClickEvent(QMouseEvent*) {
  const ISiteProject* project = OpenProject();
  if (app == nullptr || !app->projectOpen || project == nullptr || project->Variables() == nullptr) return;
  const std::string seed = platform::gui::FromQString(text()).substr(0, kSeedText);
  const std::optional<ChosenPoint> chosen = RunPointSelector(this, *project->Variables(), *app, seed);
  if (!chosen) return;
  // Set before the signals below, because the form's slot reads Label() while pointSelected is
  // being emitted.
  label = chosen->label.substr(0, kLabelText);
  setText(platform::gui::ToQString(chosen->text.substr(0, kFieldText)));
  // QLineEdit::setText() does not emit textEdited, so it is emitted by hand.
  emit textEdited(text());
  emit pointSelected(id);
}

}  // namespace Korvane32
