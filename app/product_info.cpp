/*
 * Keeps the application title in one function-local static, which starts as the product name.
 */
#include "product_info.h"

namespace avuz {

namespace {

QString& Title() {
  static QString title = kProductName;
  return title;
}

} // namespace

QString ApplicationTitle() { return Title(); }

void SetApplicationTitle(const QString& title) { Title() = title; }

} // namespace avuz
