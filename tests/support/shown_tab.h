#pragma once
// The main window shown with one of its tabs in front, and widgets found by name below a tab.
#include <QTabWidget>
#include <QtTest>
#include <memory>

#include "ui/main_window.h"

namespace orvasta::testing {

// `page` picks the tab in front, e.g. &MainWindow::help_tab. Null when the window never showed.
inline std::unique_ptr<MainWindow> shown_with_tab(QFrame* MainWindow::*page) {
  auto window = build_main_window();
  window->notebook->setCurrentWidget((*window).*page);
  window->root->show();
  if (!QTest::qWaitForWindowExposed(window->root.get())) return nullptr;
  return window;
}

template <typename T>
T* find_in(QWidget* tab, const QString& name) {
  T* widget = tab->findChild<T*>(name);
  if (!widget) qFatal("no widget %s in %s", qPrintable(name), qPrintable(tab->objectName()));
  return widget;
}

}  // namespace orvasta::testing
