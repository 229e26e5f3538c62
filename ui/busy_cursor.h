#pragma once
// The busy pointer while work is under way: set while this object lives, so that it is restored
// however the work ends, returning, throwing or finishing later on another thread.

#include <QCursor>
#include <QGuiApplication>

namespace orvasta {

class BusyCursor {
 public:
  BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace orvasta
