/*
 * Reads and writes the editor's settings as text values in one group of the per-user native store,
 * and single integers in named INI files. Each call opens its own QSettings, so nothing is cached
 * between calls. Numbers and flags are stored as text, so a number written as 1 also reads as a
 * true flag.
 */
#include "settings_store.h"

#include <QFileInfo>
#include <QSettings>

namespace avuz {

namespace {

constexpr char kOrganization[] = "Velmaro Software";
constexpr char kApplication[] = "RED Avuzidar";
constexpr char kGroup[] = "Settings";

// The key is usable only when the store could be opened.
bool Usable(const QSettings& settings) { return settings.status() == QSettings::NoError; }

// An unreadable store gives empty text, which callers see as a missing value: the number falls
// back to its default and the list comes out empty.
QString ValueText(const QString& name) {
  QSettings settings(QSettings::NativeFormat, QSettings::UserScope, kOrganization, kApplication);
  if (!Usable(settings))
    return {};
  return settings.value(QString(kGroup) + '/' + name).toString();
}

QString IniKey(const QString& section, const QString& key) { return section + '/' + key; }

} // namespace

int ReadSettingNumber(const QString& name, int defaultValue) {
  bool ok = false;
  // Trimming lets " 12\n" read as 12; text such as "abc" fails the conversion and gives the
  // default.
  const int value = ValueText(name).trimmed().toInt(&ok);
  return ok ? value : defaultValue;
}

bool ReadSettingFlag(const QString& name, bool defaultValue) {
  QSettings settings(QSettings::NativeFormat, QSettings::UserScope, kOrganization, kApplication);
  const QString key = QString(kGroup) + '/' + name;
  // The contains check means a stored empty value reads as false rather than as the default.
  if (!Usable(settings) || !settings.contains(key))
    return defaultValue;
  return settings.value(key).toString() == "1";
}

namespace {

void WriteSettingText(const QString& name, const QString& text) {
  QSettings settings(QSettings::NativeFormat, QSettings::UserScope, kOrganization, kApplication);
  // An unwritable store drops the write silently; QSettings writes the change out when it is
  // destroyed at the end of this call.
  if (!Usable(settings) || !settings.isWritable())
    return;
  settings.setValue(QString(kGroup) + '/' + name, text);
}

} // namespace

void WriteSettingNumber(const QString& name, int value) { WriteSettingText(name, QString::number(value)); }

void WriteSettingFlag(const QString& name, bool flag) { WriteSettingText(name, flag ? "1" : "0"); }

QStringList ReadSettingList(const QString& name) {
  // Empty texts in a written list are dropped on reading, and an empty stored value gives an empty
  // list.
  return ValueText(name).split('\n', Qt::SkipEmptyParts);
}

void WriteSettingList(const QString& name, const QStringList& texts) { WriteSettingText(name, texts.join('\n')); }

int ReadIniInteger(const QString& file, const QString& section, const QString& key, int defaultValue) {
  QSettings ini(file, QSettings::IniFormat);
  bool ok = false;
  const int value = ini.value(IniKey(section, key)).toString().trimmed().toInt(&ok);
  // Status is checked after the read, so a file that cannot be read or parsed gives the default
  // even if some text converted.
  return ok && ini.status() == QSettings::NoError ? value : defaultValue;
}

bool WriteIniInteger(const QString& file, const QString& section, const QString& key, int value) {
  QSettings ini(file, QSettings::IniFormat);
  if (!ini.isWritable())
    return false;
  ini.setValue(IniKey(section, key), value);
  // sync writes the file now, so the status checked next reflects whether the write succeeded.
  ini.sync();
  return ini.status() == QSettings::NoError;
}

} // namespace avuz
