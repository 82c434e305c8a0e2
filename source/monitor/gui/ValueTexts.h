#pragma once
// The value texts of a live window drawn by one widget: each text in a box
// of its own, laid out and inked as a plain label of that box would be. A
// poll's new values and a turn grey or live again are then one update and
// one paint of this widget, where a label for each value would take a
// paint (and, greying, an enable switch) of each. Assistive technology
// reads each text as an element of its own, named by what it stands for.
#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstddef>
#include <vector>

namespace Korvane32 {

class ValueTexts : public QWidget {
  Q_OBJECT
 public:
  // `boxes`: where the texts go, in `parent`'s coordinates. The widget lies
  // beneath the parent's other controls and lets the mouse through to them.
  ValueTexts(QWidget& parent, const std::vector<QRect>& boxes, const QString& text);

  std::size_t Count() const { return items.size(); }
  // Text i in the widget's font, made smaller (down to 5 points) rather
  // than losing its last characters to its box.
  void SetText(std::size_t i, const QString& text);
  void SetShown(std::size_t i, bool shown);
  // What text i stands for (a register's name), read with it by assistive
  // technology; it is not drawn.
  void SetName(std::size_t i, const QString& name);
  // Every text in the ink a disabled label has (values from before a poll
  // the RTU did not answer), or back in the live ink.
  void SetGreyed(bool greyed);

  const QString& Text(std::size_t i) const { return items.at(i).text; }
  const QString& Name(std::size_t i) const { return items.at(i).name; }
  const QFont& Font(std::size_t i) const { return items.at(i).font; }
  bool Shown(std::size_t i) const { return items.at(i).shown; }
  bool Greyed() const { return greyed; }
  // Text i's box, in the widget's coordinates.
  const QRect& Box(std::size_t i) const { return items.at(i).box; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Item {
    QRect box;
    QString text;
    QFont font;
    QString name;
    bool shown = true;
  };
  QFont FittedFont(const QString& text, int width) const;

  std::vector<Item> items;
  bool greyed = false;
};

}  // namespace Korvane32
