#pragma once

#include <QString>
#include <QWidget>
#include <string_view>

#include "base/message_box.h"

namespace tarvelin {

// A message text with its CR, CR LF and LF breaks as Qt shows line breaks.
QString MessageBoxText(std::string_view text);

// Modal QMessageBox boxes with an OK button, over `owner` when it is shown.
class QtMessageBoxes : public MessageBoxPort {
 public:
  explicit QtMessageBoxes(QWidget* owner = nullptr) : owner_(owner) {}
  void SetOwner(QWidget* owner) { owner_ = owner; }
  void Show(std::string_view text, std::string_view title, MessageIcon icon) override;

 private:
  QWidget* owner_;
};

}  // namespace tarvelin
