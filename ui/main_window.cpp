#include "ui/main_window.h"

#include <QChartView>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/about_tab.h"
#include "ui/help_tab.h"
#include "ui/style.h"

namespace orvasta {
namespace {

// Each call reads the file anew: the icon and the header logo are two separate images.
QPixmap load_logo() {
  QImageReader reader(QStringLiteral("logo2.png"));
  QImage image = reader.read();
  if (image.isNull()) image = QImage(QStringLiteral(":/orvasta/logo2.png"));
  return QPixmap::fromImage(image);
}

QFrame* make_tab_page(const char* name) {
  auto* page = new QFrame;
  page->setObjectName(QString::fromLatin1(name));
  return page;
}

}  // namespace

std::unique_ptr<MainWindow> build_main_window() {
  auto window = std::make_unique<MainWindow>();
  window->root = std::make_unique<QWidget>();
  QWidget* root = window->root.get();
  root->setObjectName(QStringLiteral("root"));
  // The icon of this window only, not the application's default for later windows.
  root->setWindowIcon(QIcon(load_logo()));
  root->setWindowTitle(QString::fromUtf8("OrvASTA - Simulador de Concentração de CO₂"));
  root->resize(1000, 700);
  apply_style(root);

  auto* root_layout = new QVBoxLayout(root);
  root_layout->setContentsMargins(0, 0, 0, 0);
  root_layout->setSpacing(0);

  window->top_frame = new QFrame(root);
  window->top_frame->setObjectName(QStringLiteral("top_frame"));
  auto* header = new QHBoxLayout(window->top_frame);
  header->setContentsMargins(10, 10, 10, 10);
  header->setSpacing(0);
  root_layout->addWidget(window->top_frame);

  window->logo_label = new QLabel(window->top_frame);
  window->logo_label->setObjectName(QStringLiteral("logo_label"));
  window->logo_label->setPixmap(load_logo());
  header->addSpacing(5);
  header->addWidget(window->logo_label);
  header->addSpacing(5);
  header->addStretch(1);

  window->notebook = new QTabWidget(root);
  window->notebook->setObjectName(QStringLiteral("notebook"));
  root_layout->addWidget(window->notebook, 1);

  window->simulation_tab = make_tab_page("simulation_tab");
  window->help_tab = make_tab_page("help_tab");
  window->about_tab = make_tab_page("about_tab");
  window->notebook->addTab(window->simulation_tab, QString::fromUtf8("Simulação"));
  window->notebook->addTab(window->help_tab, QStringLiteral("Ajuda"));
  window->notebook->addTab(window->about_tab, QStringLiteral("Sobre"));
  window->notebook->setCurrentIndex(0);

  window->simulation = create_simulation_tab(window->simulation_tab);
  window->chart = create_chart(window->simulation.right_frame);
  // The chart keeps its fixed size at the column's top left.
  static_cast<QGridLayout*>(window->simulation.right_frame->layout())
      ->addWidget(window->chart.chart_view, 0, 0, Qt::AlignLeft | Qt::AlignTop);
  create_help_tab(window->help_tab);
  create_about_tab(window->about_tab);

  MainWindow* w = window.get();
  QObject::connect(w->simulation.simulate_button, &QPushButton::clicked, root,
                   [w] { simulate(w->simulation, w->chart); });
  QObject::connect(w->simulation.print_button, &QPushButton::clicked, root,
                   [w] { print_to_pdf(w->simulation, w->chart); });
  return window;
}

}  // namespace orvasta
