#pragma once

#include <QString>
#include <QStringList>

namespace avuz {

// The user's import choices, string values under one key of the per-user
// settings store ("Velmaro Software/RED Avuzidar", group "Settings").
inline constexpr char kPaletteTypeValue[] = "PaletteType";
inline constexpr char kMaxColorCountValue[] = "MaxColorCount";
inline constexpr char kDitherMethodValue[] = "DitherMethod";
inline constexpr char kMaxImportCountValue[] = "MaxImportCount";
inline constexpr char kPaletteDefaultsValue[] = "PaletteDefaults";
inline constexpr char kClipDefaultValue[] = "ClipDefault";
inline constexpr char kClipFrameValue[] = "ClipFrame";

// The value's text as a number; the default when it is missing, not a
// number, or the store cannot be read.
int ReadSettingNumber(const QString& name, int defaultValue);
// True exactly when the value's text is "1"; the default when the store
// cannot be read or the value is missing.
bool ReadSettingFlag(const QString& name, bool defaultValue);
// Writes the number as decimal text; nothing when the store cannot be written.
void WriteSettingNumber(const QString& name, int value);
// Writes "1" or "0"; nothing when the store cannot be written.
void WriteSettingFlag(const QString& name, bool flag);
// A list of texts kept as one value, one text per line.
QStringList ReadSettingList(const QString& name);
void WriteSettingList(const QString& name, const QStringList& texts);

// The still preview shows a frame composed over the frames before it.
inline constexpr char kShowComposedValue[] = "ShowComposedFrame";
// The files opened or saved last, newest first.
inline constexpr char kRecentFilesValue[] = "RecentFiles";

// INI files of integer values: each call opens the file, reads or writes one
// value and closes it. A failed write answers false.
int ReadIniInteger(const QString& file, const QString& section, const QString& key, int defaultValue);
bool WriteIniInteger(const QString& file, const QString& section, const QString& key, int value);

} // namespace avuz
