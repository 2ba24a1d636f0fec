#pragma once

#include <QAbstractTableModel>
#include <functional>

#include "actions/action_list.h"

namespace tarvelin {

// ListView1's rows as a view of ActionList: the model holds no rows of its
// own, so what the list shows is always what a run plays.
class ActionListModel : public QAbstractTableModel, private ActionListObserver {
 public:
  explicit ActionListModel(ActionList& list, QObject* parent = nullptr);
  ~ActionListModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // The four column captions appear once the load creates the columns.
  void CreateColumns();
  bool ColumnsCreated() const { return columnsCreated_; }

  // Told after the list's own selection changed.
  std::function<void()> selectionChanged;
  // Told before and after the view learns that rows came or went.
  std::function<void()> rowsChanging;
  std::function<void()> rowsChanged;

 private:
  void OnRowsInserted(std::size_t firstPosition, std::size_t count) override;
  void OnRowsRemoved(std::size_t firstPosition, std::size_t count) override;
  void OnRowChanged(std::size_t position) override;
  void OnSelectionChanged() override;

  ActionList& list_;
  // The row count the view was last told; the list has already changed when
  // it reports a change.
  int shownRows_ = 0;
  bool columnsCreated_ = false;
};

}  // namespace tarvelin
