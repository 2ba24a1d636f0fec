#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <string>
#include <string_view>

#include "files/file_commands.h"

namespace tarvelin {

// A "description|pattern|..." filter as Qt's name filters. Qt reads the
// patterns from the parentheses, so each description gets its own pattern
// there; "*.*" becomes "*", which here also matches names without a dot.
QStringList QtNameFilters(std::string_view pipeSeparated);

// The desktop's save and open dialogs, modal to `owner`.
class FileDialogQt : public FileDialogPort {
 public:
  explicit FileDialogQt(QWidget* owner) : owner_(owner) {}

  void SetFileName(std::string_view fileName) override { fileName_ = fileName; }
  void SetDialogTitle(std::string_view title) override { title_ = title; }
  void SetFilter(std::string_view pipeSeparated) override { filter_ = pipeSeparated; }
  std::string ShowSave() override { return Show(true); }
  std::string ShowOpen() override { return Show(false); }

 private:
  std::string Show(bool save);

  QWidget* owner_;
  std::string fileName_;
  std::string title_;
  std::string filter_;
};

}  // namespace tarvelin
