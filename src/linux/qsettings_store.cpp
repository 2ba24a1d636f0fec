#include "linux/qsettings_store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

namespace tarvelin {
namespace {

QString Key(std::string_view name) { return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())); }

bool PlainKey(const QString& key) {
  if (key.isEmpty()) return false;
  for (const QChar c : key) {
    if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != u'_') return false;
  }
  return true;
}

bool HexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool Control(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Written as it is, Qt reads it back unchanged: no quote, backslash, list or
// comment sign, control character or blank at either end, and no '@' first
// (Qt's mark of a typed value). Bytes of other characters pass as they are.
bool PlainValue(std::string_view value) {
  if (value.empty()) return true;
  if (value.front() == ' ' || value.back() == ' ' || value.front() == '@') return false;
  for (const char c : value) {
    if (Control(static_cast<unsigned char>(c)) || c == '"' || c == '\\' || c == ';' || c == ',' || c == '=') {
      return false;
    }
  }
  return true;
}

}  // namespace

void AppendIniLine(QByteArray& out, const QString& key, std::string_view value) {
  out += key.toUtf8();
  out += '=';
  if (PlainValue(value)) {
    out.append(value.data(), static_cast<qsizetype>(value.size()));
    out += '\n';
    return;
  }
  // Quoted, with escapes Qt's reader undoes; a '@' first is doubled, as Qt
  // does for a text that is not a typed value.
  out += '"';
  if (value.front() == '@') out += '@';
  bool afterHex = false;
  for (const char c : value) {
    // A hex escape takes every hex digit after it: one that follows is
    // escaped too.
    if (Control(static_cast<unsigned char>(c)) || (afterHex && HexDigit(c))) {
      out += "\\x" + QByteArray::number(static_cast<unsigned char>(c), 16);
      afterHex = true;
      continue;
    }
    afterHex = false;
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += "\"\n";
}

QSettingsStore::QSettingsStore()
    : settings_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, kSettingsOrganisation,
                                            kSettingsApplication)) {}

QSettingsStore::QSettingsStore(const QString& fileName)
    : settings_(std::make_unique<QSettings>(fileName, QSettings::NativeFormat)) {}

std::string QSettingsStore::ReadSetting(std::string_view name, std::string_view defaultValue) {
  // One this store could not write yet is still its value.
  if (const auto it = pending_.find(Key(name)); it != pending_.end()) return it->second;
  // Another copy of the program may have written since this one started.
  settings_->sync();
  const QVariant value = settings_->value(Key(name));
  // A value that is not a plain text (a list, or one a hand edit left
  // broken) counts as missing.
  if (!value.isValid() || !value.canConvert<QString>() || value.typeId() == QMetaType::QStringList) {
    return std::string(defaultValue);
  }
  return value.toString().toStdString();
}

// The file's settings as texts; nothing when it holds more than this store
// writes (sections, typed values), which Qt itself must then write.
std::optional<QSettingsStore::Values> QSettingsStore::FileValues() {
  const QFileInfo info(FileName());
  if (writtenSize_ >= 0 && info.exists() && info.size() == writtenSize_ &&
      info.lastModified().toMSecsSinceEpoch() == writtenTime_) {
    return written_;
  }
  settings_->sync();
  Values values;
  for (const QString& key : settings_->allKeys()) {
    const QVariant value = settings_->value(key);
    if (!PlainKey(key) || value.typeId() != QMetaType::QString) return std::nullopt;
    values[key] = value.toString().toStdString();
  }
  return values;
}

void QSettingsStore::WriteSetting(std::string_view name, std::string_view value) {
  pending_[Key(name)] = std::string(value);
  std::optional<Values> values = FileValues();
  if (!values) {
    // A file edited by hand beyond this store's own form: Qt keeps it all.
    for (const auto& [key, text] : pending_) settings_->setValue(key, QString::fromStdString(text));
    settings_->sync();
    if (settings_->status() == QSettings::NoError) pending_.clear();
    writtenSize_ = -1;
    return;
  }
  for (const auto& [key, text] : pending_) (*values)[key] = text;
  if (WriteFile(*values)) {
    pending_.clear();
    written_ = std::move(*values);
  }
}

// Qt's own writer can rename a short file into place when a write stops
// part way (a full disk): it checks only for a write that wrote nothing.
// This one checks every byte, and the rename happens only after that.
bool QSettingsStore::WriteFile(const Values& values) {
  writtenSize_ = -1;
  qsizetype size = 16;
  for (const auto& [key, text] : values) size += key.size() + static_cast<qsizetype>(text.size()) + 4;
  QByteArray bytes;
  bytes.reserve(size);
  bytes += "[General]\n";
  for (const auto& [key, text] : values) AppendIniLine(bytes, key, text);
  const QString name = FileName();
  if (!QDir().mkpath(QFileInfo(name).absolutePath())) return false;
  QSaveFile file(name);
  file.setDirectWriteFallback(false);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(bytes) != bytes.size() || !file.flush()) {
    file.cancelWriting();
    return false;
  }
  if (!file.commit()) return false;
  // Qt's settings reader keeps what it read while a file's size and time (to
  // the millisecond) stay the same: a second write of the same size within
  // one millisecond would go unseen by a reader. Each write of this process
  // gets a later time than the one before.
  static QHash<QString, qint64> lastTimes;
  qint64& last = lastTimes[name];
  qint64 time = QFileInfo(name).lastModified().toMSecsSinceEpoch();
  if (time <= last) {
    time = last + 1;
    QFile touched(name);
    if (touched.open(QIODevice::ReadOnly)) {
      touched.setFileTime(QDateTime::fromMSecsSinceEpoch(time), QFileDevice::FileModificationTime);
    }
  }
  last = time;
  const QFileInfo info(name);
  writtenSize_ = info.size();
  writtenTime_ = info.lastModified().toMSecsSinceEpoch();
  return true;
}

}  // namespace tarvelin
