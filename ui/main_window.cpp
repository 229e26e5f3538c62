#include "ui/main_window.h"

#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPixmap>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWindow>

#include "ui/logo.h"
#include "ui/measurement_tab.h"
#include "ui/simulation_tab.h"
#include "ui/start_geometry.h"
#include "ui/tabs.h"

namespace orvasta {
namespace {

QAction* make_action(QWidget* window, const char* name, const char* text,
                     QList<QKeySequence> keys) {
  auto* action = new QAction(QString::fromUtf8(text), window);
  action->setObjectName(QString::fromLatin1(name));
  action->setShortcuts(keys);
  return action;
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("root"));
  // The icon of this window only, not the application's default for later windows.
  setWindowIcon(logo_icon());
  setWindowTitle(QString::fromUtf8("OrvASTA - Simulador de Concentração de CO₂"));
  resize(1000, 700);
  // No minimum size: by default the layouts would give the window its own content's minimum.
  layout()->setSizeConstraint(QLayout::SetNoConstraint);

  // A tab that takes "Simular" or "Imprimir" adds it to its page: the keys then act while the
  // keyboard is on that page, wherever on it.
  simulate_ = make_action(
      this, "simulate_action", "Simular",
      {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
  print_ = make_action(this, "print_action", "Imprimir", {QKeySequence(Qt::CTRL | Qt::Key_P)});
  for (QAction* action : {simulate_, print_})
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  // Ctrl+Q closes the window, as in other programs of the desktop; named here because Qt's
  // standard Quit keys are none on Windows.
  quit_ = make_action(this, "quit_action", "Sair", {QKeySequence(Qt::CTRL | Qt::Key_Q)});
  addAction(quit_);
  connect(quit_, &QAction::triggered, this, &QWidget::close);
  open_record_ = make_action(this, "open_record_action", "Abrir registro…",
                             {QKeySequence(Qt::CTRL | Qt::Key_O)});
  addAction(open_record_);
  // F1 by name rather than QKeySequence::HelpContents, which is another key on some desktops.
  help_ = make_action(this, "help_action", "Ajuda", {QKeySequence(Qt::Key_F1)});
  addAction(help_);
  setAcceptDrops(true);

  auto* central = new QWidget(this);
  auto* central_layout = new QVBoxLayout(central);
  central_layout->setContentsMargins(0, 0, 0, 0);
  central_layout->setSpacing(0);
  central_layout->setSizeConstraint(QLayout::SetNoConstraint);
  setCentralWidget(central);

  auto* top_frame = new QFrame(central);
  top_frame->setObjectName(QStringLiteral("top_frame"));
  auto* header = new QHBoxLayout(top_frame);
  header->setContentsMargins(10, 10, 10, 10);
  header->setSpacing(0);
  central_layout->addWidget(top_frame);

  logo_label_ = new QLabel(top_frame);
  logo_label_->setObjectName(QStringLiteral("logo_label"));
  logo_label_->setPixmap(header_logo(devicePixelRatioF()));
  logo_label_->setAccessibleName(QStringLiteral("OrvASTA"));
  header->addSpacing(5);
  header->addWidget(logo_label_);
  header->addSpacing(5);
  header->addStretch(1);

  auto* tabs = new QTabWidget(central);
  tabs->setObjectName(QStringLiteral("notebook"));
  central_layout->addWidget(tabs, 1);
  for (const TabPage& page : tab_pages) {
    tabs->addTab(page.build(*this), QString::fromUtf8(page.caption.data(),
                                                      static_cast<qsizetype>(page.caption.size())));
  }
  tabs->setCurrentIndex(0);

  for (QLineEdit* field : findChildren<QLineEdit*>()) field->installEventFilter(this);

  // The keyboard starts in the first field; focus set before the window shows waits for it.
  if (auto* simulation = findChild<SimulationTab*>()) simulation->focus_first_field();

  connect(open_record_, &QAction::triggered, this, [this] {
    show_measurement_tab();
    measurement_tab()->choose_record();
  });
  connect(help_, &QAction::triggered, this, [tabs] {
    tabs->setCurrentWidget(tabs->findChild<QWidget*>(QStringLiteral("help_tab")));
  });
}

MeasurementTab* MainWindow::measurement_tab() const { return findChild<MeasurementTab*>(); }

void MainWindow::show_measurement_tab() {
  MeasurementTab* tab = measurement_tab();
  findChild<QTabWidget*>(QStringLiteral("notebook"))->setCurrentWidget(tab);
  tab->focus_first_control();
}

void MainWindow::open_record(const QString& path, bool more_given) {
  show_measurement_tab();
  measurement_tab()->open_record(path);
  if (more_given)
    measurement_tab()->append_results(QString::fromUtf8("Só o primeiro arquivo foi aberto."));
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (shown_before_) return;
  shown_before_ = true;
  // The window exists now: its frame is known (on X11 only once the window manager has framed
  // it: a title bar is assumed until then) and it is on the screen it starts on.
  QWindow* window = windowHandle();
  QMargins frame = window->frameMargins();
  if (frame.isNull()) {
    const int border_px = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this);
    frame = QMargins(border_px, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this),
                     border_px, border_px);
  }
  if (auto fitted = fitted_start_geometry(size(), window->screen()->availableGeometry(), frame))
    setGeometry(*fitted);
  show_logo_for_screen();
  connect(window, &QWindow::screenChanged, this, &MainWindow::show_logo_for_screen);
}

void MainWindow::show_logo_for_screen() {
  const qreal ratio = windowHandle()->devicePixelRatio();
  if (logo_label_->pixmap().devicePixelRatio() != ratio) logo_label_->setPixmap(header_logo(ratio));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
      auto* drag = static_cast<QDropEvent*>(event);
      if (!drag->mimeData()->hasUrls()) break;
      if (event->type() == QEvent::Drop) {
        dropEvent(drag);
      } else {
        drag->acceptProposedAction();
      }
      return true;
    }
    default:
      break;
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

// The first file dropped is opened; a folder or an address is refused, on "Medição" too.
void MainWindow::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.isEmpty()) return;
  event->acceptProposedAction();
  const QUrl& first = urls.front();
  if (!first.isLocalFile() || QFileInfo(first.toLocalFile()).isDir()) {
    show_measurement_tab();
    measurement_tab()->append_results(
        QString::fromUtf8("Erro: Solte um arquivo de registro (CSV ou texto)."));
    return;
  }
  open_record(first.toLocalFile(), urls.size() > 1);
}

std::unique_ptr<MainWindow> build_main_window() { return std::make_unique<MainWindow>(); }

}  // namespace orvasta
