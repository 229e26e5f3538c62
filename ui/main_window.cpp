#include "ui/main_window.h"

#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

#include "output/image_file.h"
#include "ui/about_tab.h"
#include "ui/help_tab.h"
#include "ui/images.h"
#include "ui/simulation_tab.h"

namespace orvasta {
namespace {

// Each call reads the file anew: the icon and the header logo are two separate images. Only a
// regular file is read (a FIFO of that name would block the start), and a picture larger than
// a header logo could be counts as unreadable: the built-in logo is shown instead.
QPixmap load_logo() {
  constexpr int largest_logo_side_px = 1024;
  const QString name = QStringLiteral("logo2.png");
  auto image = read_image_file(QDir(images_folder_for(name)).filePath(name), largest_logo_side_px);
  if (auto* read = std::get_if<QImage>(&image)) return QPixmap::fromImage(*read);
  return QPixmap::fromImage(QImage(QStringLiteral(":/orvasta/logo2.png")));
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

  auto* root_layout = new QVBoxLayout(root);
  root_layout->setContentsMargins(0, 0, 0, 0);
  root_layout->setSpacing(0);
  // No minimum size: by default the layout would give the window its own content's minimum.
  root_layout->setSizeConstraint(QLayout::SetNoConstraint);

  auto* top_frame = new QFrame(root);
  top_frame->setObjectName(QStringLiteral("top_frame"));
  auto* header = new QHBoxLayout(top_frame);
  header->setContentsMargins(10, 10, 10, 10);
  header->setSpacing(0);
  root_layout->addWidget(top_frame);

  auto* logo_label = new QLabel(top_frame);
  logo_label->setObjectName(QStringLiteral("logo_label"));
  logo_label->setPixmap(load_logo());
  logo_label->setAccessibleName(QStringLiteral("OrvASTA"));
  header->addSpacing(5);
  header->addWidget(logo_label);
  header->addSpacing(5);
  header->addStretch(1);

  auto* tabs = new QTabWidget(root);
  tabs->setObjectName(QStringLiteral("notebook"));
  root_layout->addWidget(tabs, 1);

  auto* simulation_tab = new SimulationTab;
  QFrame* help_tab = make_tab_page("help_tab");
  QFrame* about_tab = make_tab_page("about_tab");
  tabs->addTab(simulation_tab, QString::fromUtf8("Simulação"));
  tabs->addTab(help_tab, QStringLiteral("Ajuda"));
  tabs->addTab(about_tab, QStringLiteral("Sobre"));
  tabs->setCurrentIndex(0);
  create_help_tab(help_tab);
  create_about_tab(about_tab);

  // Closing the window finishes the report being written, if any, before the program ends.
  root->installEventFilter(simulation_tab);

  // Ctrl+Q closes the window, as in other programs of the desktop.
  auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), root);
  QObject::connect(quit, &QShortcut::activated, root, &QWidget::close);

  // The keyboard starts in the first field; focus set before the window shows waits for it.
  simulation_tab->focus_first_field();
  return window;
}

}  // namespace orvasta
