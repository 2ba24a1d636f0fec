#include "linux/number_format.h"

#include <QLocale>

namespace tarvelin {

NumberFormat UserNumberFormat() {
  const QLocale locale = QLocale::system();
  NumberFormat format;
  format.decimalSeparator = locale.decimalPoint().toStdString();
  format.groupSeparator = locale.groupSeparator().toStdString();
  // The same separator for both would make every number ambiguous.
  if (format.groupSeparator == format.decimalSeparator) format.groupSeparator.clear();
  return format;
}

}  // namespace tarvelin
