#include "monitor/gui/ValueTextsAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <vector>

#include "monitor/gui/ValueTexts.h"

namespace Korvane32 {

namespace {

// One text of a ValueTexts, read as the static text of a label of its box
// would be. It has no object of its own; the widget's interface makes and
// owns it.
class ValueTextInterface : public QAccessibleInterface {
 public:
  ValueTextInterface(ValueTexts& values, int index) : values(&values), index(index) {}

  const ValueTexts* Owner() const { return values.data(); }
  int Index() const { return index; }

  bool isValid() const override { return !values.isNull(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return values ? values->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(values.data()); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessible::Role role() const override { return QAccessible::StaticText; }
  void setText(QAccessible::Text, const QString&) override {}

  QString text(QAccessible::Text kind) const override {
    if (!values) return {};
    const auto i = static_cast<std::size_t>(index);
    switch (kind) {
      case QAccessible::Name:
        return AccessibleValueName(*values, i);
      case QAccessible::Value:
        return values->Text(i).trimmed();
      case QAccessible::Description:
        return values->Greyed() ? QStringLiteral("Old value") : QString();
      default:
        return {};
    }
  }

  QRect rect() const override {
    if (!values) return {};
    const QRect& box = values->Box(static_cast<std::size_t>(index));
    return {values->mapToGlobal(box.topLeft()), box.size()};
  }

  QAccessible::State state() const override {
    QAccessible::State state;
    if (!values) {
      state.invalid = true;
      return state;
    }
    state.invisible = !values->isVisible() || !values->Shown(static_cast<std::size_t>(index));
    // Grey ink is a disabled label's: read so, as one.
    state.disabled = values->Greyed();
    return state;
  }

 private:
  QPointer<ValueTexts> values;
  int index;
};

// The widget: a group of its texts, one child each, in the order of the boxes.
class ValueTextsInterface : public QAccessibleWidget {
 public:
  explicit ValueTextsInterface(ValueTexts& values) : QAccessibleWidget(&values, QAccessible::Grouping) {}
  // The cache deletes this interface with its widget; the texts' go with it.
  ~ValueTextsInterface() override {
    for (const QAccessible::Id id : cells)
      if (id != 0) QAccessible::deleteAccessibleInterface(id);
  }

  int childCount() const override { return isValid() ? static_cast<int>(Values().Count()) : 0; }

  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    if (cells.size() < Values().Count()) cells.resize(Values().Count(), 0);
    QAccessible::Id& id = cells[static_cast<std::size_t>(index)];
    if (id == 0) id = QAccessible::registerAccessibleInterface(new ValueTextInterface(Values(), index));
    return QAccessible::accessibleInterface(id);
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    const auto* text = dynamic_cast<const ValueTextInterface*>(child);
    return text != nullptr && text->Owner() == widget() ? text->Index() : -1;
  }

  QAccessibleInterface* childAt(int x, int y) const override {
    if (!isValid()) return nullptr;
    const QPoint point = Values().mapFromGlobal(QPoint(x, y));
    for (std::size_t i = 0; i < Values().Count(); ++i)
      if (Values().Shown(i) && Values().Box(i).contains(point)) return child(static_cast<int>(i));
    return nullptr;
  }

 private:
  ValueTexts& Values() const { return *static_cast<ValueTexts*>(widget()); }

  mutable std::vector<QAccessible::Id> cells;  // 0 until asked for
};

QAccessibleInterface* MakeValueTextsInterface(const QString& className, QObject* object) {
  if (className != QLatin1String(ValueTexts::staticMetaObject.className())) return nullptr;
  auto* values = qobject_cast<ValueTexts*>(object);
  return values != nullptr ? new ValueTextsInterface(*values) : nullptr;
}

}  // namespace

void InstallValueTextsAccessibility() {
  // Once installed, again is nothing; but an application that ends takes
  // its factories with it, and the next one needs it again.
  QAccessible::installFactory(&MakeValueTextsInterface);
}

QString AccessibleValueName(const ValueTexts& values, std::size_t i) {
  const QString& name = values.Name(i);
  const QString value = values.Text(i).trimmed();
  if (name.isEmpty()) return value;
  if (value.isEmpty()) return name;
  return name + QStringLiteral(": ") + value;
}

namespace {

// An event about text i, sent as one about the widget's child i: the texts'
// interfaces are made only when the event is sent, and it is sent only while
// assistive technology listens.
void SendValueTextEvent(QAccessibleEvent& event, std::size_t i) {
  event.setChild(static_cast<int>(i));
  QAccessible::updateAccessibility(&event);
}

}  // namespace

void AnnounceValueText(ValueTexts& values, std::size_t i, ValueTextChange change) {
  if (!QAccessible::isActive()) return;
  switch (change) {
    case ValueTextChange::kText: {
      // The value is part of the name, which is what a screen reader reads
      // of static text (as it read a label's new text).
      QAccessibleEvent named(&values, QAccessible::NameChanged);
      SendValueTextEvent(named, i);
      break;
    }
    case ValueTextChange::kShown: {
      QAccessibleEvent shown(&values, values.Shown(i) ? QAccessible::ObjectShow : QAccessible::ObjectHide);
      SendValueTextEvent(shown, i);
      break;
    }
    case ValueTextChange::kGreyed: {
      QAccessible::State changed;
      changed.disabled = true;
      QAccessibleStateChangeEvent greyed(&values, changed);
      SendValueTextEvent(greyed, i);
      QAccessibleEvent described(&values, QAccessible::DescriptionChanged);
      SendValueTextEvent(described, i);
      break;
    }
  }
}

}  // namespace Korvane32
