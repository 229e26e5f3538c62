#pragma once
// Ends the event loop right after a window's first frame has been painted.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

namespace orvasta::bench {

class QuitAfterFirstPaint : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      // Queued: the paint in progress is finished and flushed to the surface first.
      QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool seen_ = false;
};

// A window that is never painted fails the run instead of hanging the timing loop.
inline void quit_after_first_frame(QWidget* window) {
  window->installEventFilter(new QuitAfterFirstPaint(window));
  QTimer::singleShot(10'000, QCoreApplication::instance(), [] { QCoreApplication::exit(1); });
}

}  // namespace orvasta::bench
