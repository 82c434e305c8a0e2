// Tab follows a window's layout whatever order its widgets were made in.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <map>
#include <string>

#include "FocusOrder.h"
#include "GuiTestApp.h"
#include "platform/gui/TabOrder.h"

namespace {

// A window whose widgets are made last to first: a form, a grid of two rows
// beside a button spanning both, a group box of two columns of check boxes
// beside a field, a row laid out right to left, and a button box made first.
class Scrambled : public QWidget {
 public:
  Scrambled() {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("ok");
    std::map<std::string, QWidget*> made;
    const char* const names[] = {"right", "left", "check4", "check3", "check2", "check1",
                                 "beside", "tall", "grid4", "grid3", "grid2", "grid1", "form2", "form1"};
    for (const char* name : names) {
      const std::string kind(name);
      QWidget* widget = nullptr;
      if (kind.rfind("check", 0) == 0)
        widget = new QCheckBox(this);
      else if (kind == "tall")
        widget = new QPushButton(this);
      else
        widget = new QLineEdit(this);
      widget->setObjectName(QString::fromLatin1(name));
      made[name] = widget;
    }
    auto* form = new QFormLayout;
    form->addRow("First", made["form1"]);
    form->addRow("Second", made["form2"]);
    auto* grid = new QGridLayout;
    grid->addWidget(made["tall"], 0, 2, 2, 1);
    grid->addWidget(made["grid3"], 1, 0);
    grid->addWidget(made["grid1"], 0, 0);
    grid->addWidget(made["grid4"], 1, 1);
    grid->addWidget(made["grid2"], 0, 1);
    auto* group = new QGroupBox("Checks", this);
    auto* checks = new QGridLayout(group);
    checks->addWidget(made["check1"], 0, 0);
    checks->addWidget(made["check2"], 1, 0);
    checks->addWidget(made["check3"], 0, 1);
    checks->addWidget(made["check4"], 1, 1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(group);
    middle->addWidget(made["beside"]);
    auto* backwards = new QBoxLayout(QBoxLayout::RightToLeft);
    backwards->addWidget(made["right"]);
    backwards->addWidget(made["left"]);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(grid);
    layout->addLayout(middle);
    layout->addLayout(backwards);
    layout->addWidget(buttons);
  }
};

std::vector<std::string> ObjectNames(const std::vector<QWidget*>& widgets) {
  std::vector<std::string> names;
  for (const QWidget* w : widgets) names.push_back(w->objectName().toStdString());
  return names;
}

TEST(TabOrder, FollowsTheLayoutRowByRowAGroupWholeTheSpanningButtonLast) {
  guitest::App();
  Scrambled window;
  platform::gui::TabInLayoutOrder(window);
  window.show();
  auto* first = window.findChild<QWidget*>("form1");
  std::vector<std::string> chain = ObjectNames(guitest::TabChain(*first));
  EXPECT_EQ(chain, (std::vector<std::string>{"form1", "form2", "grid1", "grid2", "grid3", "grid4", "tall", "check1",
                                             "check3", "check2", "check4", "beside", "left", "right", "ok"}));
  // And that is the order the window reads in.
  EXPECT_EQ(guitest::TabOrderAgainstLayout(window).reading, guitest::TabOrderAgainstLayout(window).tab);
}

}  // namespace
