#pragma once

#include <QString>

namespace avuz {

inline constexpr char kProductName[] = "Velmaro RED Avuzidar";
inline constexpr char kProductVersion[] = "7.5";
inline constexpr char kSupportPage[] = "https://www.velmaro.com/red-avuzidar/support";

// kProductName until the main window exists, then with its version; the
// caption of message boxes that have none of their own.
QString ApplicationTitle();
void SetApplicationTitle(const QString& title);

} // namespace avuz
