#pragma once
// The busy pointer while a handler works: set for the call, restored when it returns or throws.

#include <QGuiApplication>
#include <utility>

namespace orvasta {

template <typename Work>
void with_busy_cursor(Work&& work) {
  struct Restore {
    Restore() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Restore() { QGuiApplication::restoreOverrideCursor(); }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;
  } restore;
  std::forward<Work>(work)();
}

}  // namespace orvasta
