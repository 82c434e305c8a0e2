#pragma once
// The small dialog behind one line of a list dialog: labelled fields in a
// column, OK and Cancel. The model keeps the entry it was loaded from and,
// once OK accepts the fields, the entry as typed for the list to take.
#include <string>
#include <vector>

#include "config/ConfigDialogModel.h"

namespace Korvane32 {

class EntryDialogModel : public ConfigDialogModel {
 public:
  struct Row {
    int id;
    std::string label;  // empty for a check box, which carries its own text
  };
  using ConfigDialogModel::ConfigDialogModel;
  // The fields in the dialog's order with their labels.
  const std::vector<Row>& Rows() const { return rows; }

 protected:
  Control& AddRowEdit(int id, std::string label, std::size_t limit) {
    rows.push_back({id, std::move(label)});
    return AddEdit(id, limit);
  }
  Control& AddRowList(int id, std::string label, std::vector<std::string> items) {
    rows.push_back({id, std::move(label)});
    return AddList(id, std::move(items));
  }
  Control& AddRowCheck(int id, std::string text) {
    rows.push_back({id, {}});
    return AddCheck(id, std::move(text), false);
  }

 private:
  std::vector<Row> rows;
};

}  // namespace Korvane32
