/*
 * Shows an ActionList as a four-column Qt table without copying its rows. The model observes the
 * list for its whole life. Each insert or remove report becomes a row-range signal when it can be
 * matched against shownRows_, and a full reset otherwise, with rowsChanging and rowsChanged called
 * around it. Headers stay blank until CreateColumns.
 */
#include "linux/action_list_model.h"

#include <climits>

namespace tarvelin {
namespace {

// Qt counts rows as int, so a larger count shows as INT_MAX.
int ClampedRows(std::size_t count) { return count > INT_MAX ? INT_MAX : static_cast<int>(count); }

}  // namespace

ActionListModel::ActionListModel(ActionList& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list), shownRows_(ClampedRows(list.Count())) {
  list_.AddObserver(this);
}

ActionListModel::~ActionListModel() { list_.RemoveObserver(this); }

int ActionListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shownRows_; }

int ActionListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

QVariant ActionListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.column() < 0 || index.column() >= 4) return {};
  // Qt rows start at 0 and list positions at 1, so row 0 reads position 1.
  const auto position = static_cast<std::size_t>(index.row()) + 1;
  if (position > list_.Count()) return {};
  return QString::fromStdString(FieldOf(list_.Row(position), static_cast<ActionField>(index.column())));
}

QVariant ActionListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= 4) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  if (!columnsCreated_) return QString();
  const std::string_view caption = kColumnCaptions[section];
  return QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
}

void ActionListModel::CreateColumns() {
  columnsCreated_ = true;
  emit headerDataChanged(Qt::Horizontal, 0, 3);
}

void ActionListModel::OnRowsInserted(std::size_t firstPosition, std::size_t count) {
  if (rowsChanging) rowsChanging();
  const int first = ClampedRows(firstPosition - 1);
  const int now = ClampedRows(list_.Count());
  // Example: 5 rows shown, 2 appended at position 6, so first is 5, now is 7, and rows 5 to 6 are
  // inserted. A start past the shown rows, or no growth after clamping, resets instead.
  if (now > shownRows_ && first <= shownRows_) {
    beginInsertRows({}, first, first + (now - shownRows_) - 1);
    shownRows_ = now;
    endInsertRows();
  } else {
    beginResetModel();
    shownRows_ = now;
    endResetModel();
  }
  (void)count;
  if (rowsChanged) rowsChanged();
}

void ActionListModel::OnRowsRemoved(std::size_t firstPosition, std::size_t count) {
  if (rowsChanging) rowsChanging();
  const int first = ClampedRows(firstPosition - 1);
  const int now = ClampedRows(list_.Count());
  const int removed = shownRows_ - now;
  // A range is reported only when the drop in shown rows equals the reported count and fits inside
  // them; anything else resets.
  if (removed > 0 && first + removed <= shownRows_ && static_cast<std::size_t>(removed) == count) {
    beginRemoveRows({}, first, first + removed - 1);
    shownRows_ = now;
    endRemoveRows();
  } else {
    beginResetModel();
    shownRows_ = now;
    endResetModel();
  }
  if (rowsChanged) rowsChanged();
}

void ActionListModel::OnRowChanged(std::size_t position) {
  const int row = ClampedRows(position - 1);
  // Rows the view was never told of get no signal.
  if (row >= shownRows_) return;
  emit dataChanged(index(row, 0), index(row, 3), {Qt::DisplayRole});
}

void ActionListModel::OnSelectionChanged() {
  if (selectionChanged) selectionChanged();
}

}  // namespace tarvelin
