#include "files/file_dialog_qt.h"

#include <QFileDialog>

namespace tarvelin {

QStringList QtNameFilters(std::string_view pipeSeparated) {
  QStringList filters;
  const QStringList parts =
      QString::fromUtf8(pipeSeparated.data(), static_cast<qsizetype>(pipeSeparated.size())).split(QLatin1Char('|'));
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i];
    QString pattern = parts[i + 1];
    if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
    pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
    // The description's own "(*.txt)" is the pattern shown; put in the one
    // that applies.
    const qsizetype open = description.lastIndexOf(QLatin1Char('('));
    if (open >= 0 && description.endsWith(QLatin1Char(')'))) description.truncate(open);
    filters << description.trimmed() + QStringLiteral(" (") + pattern + QLatin1Char(')');
  }
  return filters;
}

std::string FileDialogQt::Show(bool save) {
  QFileDialog dialog(owner_, QString::fromStdString(title_));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Neither asks before replacing a file nor insists that it exists: the
  // commands set no such options.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  dialog.setNameFilters(QtNameFilters(filter_));
  if (!fileName_.empty()) dialog.selectFile(QString::fromStdString(fileName_));
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  return chosen.isEmpty() ? std::string() : chosen.front().toStdString();
}

}  // namespace tarvelin
