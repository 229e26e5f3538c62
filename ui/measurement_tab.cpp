/*
 * Builds the page where a logger's record is opened, a fit is set up and its chart and messages
 * are shown; the calculation itself is left to others. A chosen path goes to the reader with the
 * form's date format, and the outcome comes back to show_read, which swaps the record, redraws the
 * chart and emits recordRead. A fit is asked for by signal, its inputs are taken with settings(),
 * and its outcome enters through show_fit, show_fitted_window, set_fit_available and
 * append_results. The record, its name and its path change together and only after a successful
 * read, so a failed one leaves the earlier record in use. Two flags steer the column lists:
 * opening_ has them refilled for a new file, and filling_columns_ keeps that refilling from
 * starting another read.
 */
#include "ui/measurement_tab.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <charconv>
#include <cmath>

#include "import/logger.h"
#include "import/measurement.h"
#include "output/home_folder.h"
#include "qt_bridge/qt_text.h"
#include "ui/main_window.h"
#include "ui/measurement_fit.h"
#include "ui/measurement_reader.h"
#include "ui/placement.h"
#include "ui/simulation_tab.h"
#include "ui/tabs.h"

namespace orvasta {

using import::LoggerTime;
using import::milliseconds_per_day;

namespace {

// For text with accents; QStringLiteral and fromLatin1 are used here only on plain ASCII.
QString utf8(const char* text) { return QString::fromUtf8(text); }

// Where the file dialog starts: the user's Documents folder, else the home folder.
QString documents_folder() {
  // With no home folder the result is an empty string, which leaves the starting folder to
  // QFileDialog.
  const std::optional<QString> home = home_folder();
  if (!home) return {};
  const QString documents = QDir(*home).filePath(QStringLiteral("Documents"));
  return QDir(documents).exists() ? documents : *home;
}

// A bound of the window as ajuste resolves it; none for an empty field.
std::optional<LoggerTime> resolve_bound(const QString& text, LoggerTime after, bool strictly) {
  // A field holding only spaces counts as empty, so it gives no bound rather than an unreadable
  // one.
  const std::string bound = to_std_string(text.trimmed());
  if (bound.empty()) return std::nullopt;
  return import::resolve_bound(bound, after, strictly);
}

// Division that rounds down for negative times too, where the language's own rounds towards zero;
// b must be positive. One millisecond before time zero belongs to the day before: with a = -1 and
// b = 86400000 this gives -86400000 / 86400000 = -1, while a plain a / b would give 0.
LoggerTime floor_div(LoggerTime a, LoggerTime b) { return a >= 0 ? a / b : (a - b + 1) / b; }

QLineEdit* make_entry(QWidget* parent, const char* name) {
  auto* entry = new QLineEdit(parent);
  entry->setObjectName(QString::fromLatin1(name));
  return entry;
}

// The description is what assistive technology reads beyond the control's name; nothing changes on
// screen.
void describe(QWidget* widget, const char* description) {
  widget->setAccessibleDescription(utf8(description));
}

// A list of the file's columns that the mouse wheel changes only once it has the keyboard:
// scrolling the page over it would otherwise choose another column and read the file again.
class ColumnList : public QComboBox {
 public:
  // A combo box's usual policy also takes focus from the wheel, which would make hasFocus() true
  // by the time wheelEvent asks. StrongFocus accepts Tab and clicks only.
  explicit ColumnList(QWidget* parent) : QComboBox(parent) { setFocusPolicy(Qt::StrongFocus); }

 protected:
  void wheelEvent(QWheelEvent* event) override {
    if (hasFocus()) {
      QComboBox::wheelEvent(event);
    } else {
      event->ignore();  // to the page, which scrolls
    }
  }
};

constexpr int column_list_characters = 22;

const char* const chart_name = "Gráfico do registro de CO₂";
const char* const residual_chart_name = "Gráfico dos resíduos do ajuste";

}  // namespace

// Rounds to the nearest second, halves upwards, and drops a part that is zero. 400 ms gives 900 /
// 1000 = 0 seconds and so stays "400 ms"; 500 ms becomes "1 s", 59500 ms "1 min" and 90400 ms "1
// min 30 s".
QString sampling_text(LoggerTime step_ms) {
  const LoggerTime seconds = (step_ms + 500) / 1000;
  if (seconds <= 0) return QStringLiteral("%1 ms").arg(step_ms);
  const LoggerTime minutes = seconds / 60, rest = seconds % 60;
  if (minutes == 0) return QStringLiteral("%1 s").arg(rest);
  if (rest == 0) return QStringLiteral("%1 min").arg(minutes);
  return QStringLiteral("%1 min %2 s").arg(minutes).arg(rest);
}

// The line serves both the label and the chart's accessible description. A record without readings
// stops after the count, since front() and back() need at least one point; the times are those of
// the first and last points as stored, so the series has to be in time order.
QString record_line(const QString& name, const import::LoggerFile& file) {
  const auto& points = file.series.points;
  QString line = utf8("Registro: %1 — %2 leituras").arg(name).arg(points.size());
  if (points.empty()) return line;
  const LoggerTime first = points.front().time();
  const LoggerTime last = points.back().time();
  return line + utf8(", de %1 a %2, a cada %3")
                    .arg(to_qstring(import::format_logger_time(first)),
                         to_qstring(import::format_logger_time(last)),
                         sampling_text(file.series.typical_step));
}

QWidget* build_measurement_tab(MainWindow& window) {
  auto* tab = new MeasurementTab;
  // Found by object name, so the simulation tab must already be in the window when this runs;
  // otherwise the pointer is null and is passed on as such.
  auto* simulation = window.findChild<SimulationTab*>(QStringLiteral("simulation_tab"));
  // The notebook is looked up when the callback runs, not now, so it need not exist or hold this
  // tab yet. The callback keeps a reference to the window, which must outlive it.
  new MeasurementFit(*tab, simulation, [&window, simulation] {
    if (auto* notebook = window.findChild<QTabWidget*>(QStringLiteral("notebook"))) {
      notebook->setCurrentWidget(simulation);
    }
  });
  return tab;
}

MeasurementTab::MeasurementTab(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("medicao_tab"));
  reader_ = new RecordReader(this);
  page_ = make_scrollable_page(this, ScrollablePage::Arrangement::grid,
                               QColor(QStringLiteral("#f5f5f5")), 10, "medicao_canvas",
                               "medicao_scrollbar", "scrollable_medicao_frame");
  // Keeps the scroll area out of the Tab order, as is done for the chart views below, so that the
  // keyboard moves only between real controls.
  page_.scroll_area->setFocusPolicy(Qt::NoFocus);
  QGridLayout* page_grid = page_.inner_grid;

  // The record's line above both columns: it is longer than the form is wide.
  const auto [top_frame, top] = make_frame<QVBoxLayout>(page_.inner_frame, "record_frame", 10);
  open_button_ = new QPushButton(utf8("Abrir &registro…"), top_frame);
  open_button_->setObjectName(QStringLiteral("open_record_button"));
  open_button_->setToolTip(utf8("Abrir registro… (Ctrl+O)"));
  describe(open_button_, "Abre o arquivo exportado por um registrador de CO₂ (CSV ou texto).");
  record_label_ = new QLabel(top_frame);
  record_label_->setObjectName(QStringLiteral("record_label"));
  record_label_->setTextFormat(Qt::PlainText);
  record_label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  stack(top, open_button_, Qt::AlignLeft, Space::vertical(0));
  stack(top, record_label_, Qt::AlignLeft, Space::vertical(5));
  grid_place(page_grid, top_frame, 0, 0, 1, 2, Qt::AlignLeft, {});

  const auto [left_frame, form] =
      make_frame<QGridLayout>(page_.inner_frame, "medicao_left_frame", 10);
  left_frame_ = left_frame;
  const auto [right_frame, right_grid] =
      make_frame<QGridLayout>(page_.inner_frame, "medicao_right_frame", 10);
  grid_place(page_grid, left_frame_, 1, 0, 1, 1, Qt::AlignLeft | Qt::AlignTop, {});
  grid_place(page_grid, right_frame, 1, 1, 1, 1, Qt::AlignTop, {});
  // The chart's column takes all spare width; the form keeps the width it needs.
  page_grid->setColumnStretch(1, 1);

  // Makes the buttons and fields connected further down, so it has to come before them. The chart
  // does not exist yet while it runs: nothing in there may set off a handler that draws.
  build_controls(form);

  chart_ = new MeasurementChart(right_frame);
  right_grid->addWidget(chart_, 0, 0, Qt::AlignLeft | Qt::AlignTop);
  for (QWidget* view : {static_cast<QWidget*>(chart_->record_view()),
                        static_cast<QWidget*>(chart_->residual_view())})
    view->setFocusPolicy(Qt::NoFocus);
  chart_->record_view()->setAccessibleName(utf8(chart_name));
  chart_->record_view()->setAccessibleDescription(utf8("Nenhum registro aberto."));
  chart_->residual_view()->setAccessibleName(utf8(residual_chart_name));
  chart_->residual_view()->setAccessibleDescription(utf8("Nenhum ajuste realizado."));

  print_action_ = new QAction(utf8("Imprimir medição"), this);
  print_action_->setObjectName(QStringLiteral("print_measurement_action"));
  print_action_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
  print_action_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  print_action_->setEnabled(false);
  // A shortcut works only once its action belongs to a widget. With the context set above, it
  // answers while the focus is on this tab or inside it. The button triggers the same action, so
  // both ways of printing end in one signal.
  addAction(print_action_);
  connect(print_button_, &QPushButton::clicked, print_action_, &QAction::trigger);

  connect(open_button_, &QPushButton::clicked, this, &MeasurementTab::choose_record);
  connect(fit_button_, &QPushButton::clicked, this, &MeasurementTab::fitRequested);
  connect(use_button_, &QPushButton::clicked, this, &MeasurementTab::useRequested);
  // Takes in the line edits made by build_controls, the date format included, so Enter in each of
  // them presses the fit button. A line edit added after this loop would not be connected.
  for (QLineEdit* entry : findChildren<QLineEdit*>()) {
    connect(entry, &QLineEdit::returnPressed, fit_button_, &QPushButton::click);
  }
  connect(reader_, &RecordReader::progressed, this, &MeasurementTab::show_progress);
  connect(reader_, &RecordReader::finished, this, &MeasurementTab::show_read);
  connect(chart_, &MeasurementChart::windowDragged, this, &MeasurementTab::set_window_fields);
}

MeasurementTab::~MeasurementTab() = default;

void MeasurementTab::build_controls(QGridLayout* form) {
  const Space beside{5, 0, 5, 0};
  const auto [method_frame, method_grid] = make_frame<QGridLayout>(left_frame_, "method_frame", 0);
  method_ = new QButtonGroup(method_frame);
  method_->setObjectName(QStringLiteral("medicao_method"));
  const struct {
    const char* text;
    const char* name;
    FitMethod method;
    const char* description;
  } methods[] = {
      {"&Decaimento", "decaimento_button", FitMethod::decay,
       "Ajusta a queda do CO₂ depois que a sala se esvazia."},
      {"&Balanço", "balanco_button", FitMethod::mass_balance,
       "Ajusta o balanço de massa com as pessoas na sala."},
      {"Estacio&nário", "estacionario_button", FitMethod::steady_state,
       "Calcula a ventilação pelo nível estável de CO₂ com as pessoas na sala."},
  };
  int column = 0;
  for (const auto& m : methods) {
    auto* button = new QRadioButton(utf8(m.text), method_frame);
    button->setObjectName(QString::fromLatin1(m.name));
    describe(button, m.description);
    // The id in the group is the FitMethod value itself, which settings() casts back. Values must
    // not be negative: QButtonGroup uses -1 for "no button".
    method_->addButton(button, static_cast<int>(m.method));
    grid_place(method_grid, button, 0, column++, 1, 1, Qt::AlignLeft, beside);
  }
  // Checked before idToggled is connected, so the handler does not run for the default and the
  // check box below has to be disabled by hand.
  method_->button(static_cast<int>(FitMethod::decay))->setChecked(true);
  fit_generation_check_ = new QCheckBox(utf8("Ajustar a geração"), method_frame);
  fit_generation_check_->setObjectName(QStringLiteral("fit_generation_check"));
  describe(fit_generation_check_, "Ajusta também a geração de CO₂ das pessoas, com Balanço.");
  fit_generation_check_->setEnabled(false);
  grid_place(method_grid, fit_generation_check_, 1, 0, 1, 3, Qt::AlignLeft, {5, 5, 5, 0});
  grid_place(form, method_frame, 0, 0, 1, 3, Qt::AlignLeft, Space::vertical(5));
  // One change of method signals twice, for the button going off and for the one coming on. The
  // handler therefore ignores its arguments and asks for the checked id, which gives the right
  // state after the last call.
  connect(method_, &QButtonGroup::idToggled, this, [this](int, bool) {
    fit_generation_check_->setEnabled(method_->checkedId() ==
                                      static_cast<int>(FitMethod::mass_balance));
  });

  int row = 1;
  const auto add_field = [&](const char* label_text, QLineEdit* entry, const char* description) {
    auto* label = new QLabel(utf8(label_text), left_frame_);
    label->setTextFormat(Qt::PlainText);
    // The buddy label is what names the entry for a screen reader.
    label->setBuddy(entry);
    describe(entry, description);
    grid_place(form, label, row, 0, 1, 1, Qt::AlignLeft | Qt::AlignVCenter, Space::vertical(5));
    grid_place(form, entry, row, 1, 1, 1, Qt::AlignCenter, Space::around(5, 5));
    ++row;
  };
  // Each entry is made just before its row, so that the keyboard's order is the reading order.
  occupants_entry_ = make_entry(left_frame_, "medicao_occupants_entry");
  add_field("Ocupantes", occupants_entry_, "Número de pessoas na sala durante a medição.");
  volume_entry_ = make_entry(left_frame_, "medicao_volume_entry");
  add_field("Volume (m³)", volume_entry_, "Volume da sala em metros cúbicos.");
  co2_rate_entry_ = make_entry(left_frame_, "medicao_co2_rate_entry");
  co2_rate_entry_->setText(QStringLiteral("7"));
  add_field("Taxa de CO₂ (L/h/pessoa)", co2_rate_entry_,
            "CO₂ exalado por pessoa, em litros por hora.");
  co2_external_entry_ = make_entry(left_frame_, "medicao_co2_external_entry");
  co2_external_entry_->setText(QStringLiteral("400"));
  add_field("CO₂ externo (ppm)", co2_external_entry_, "Nível de CO₂ do ar de fora, em ppm.");
  co2_external_auto_check_ = new QCheckBox(utf8("automático"), left_frame_);
  co2_external_auto_check_->setObjectName(QStringLiteral("co2_external_auto_check"));
  describe(co2_external_auto_check_, "Encontra o CO₂ externo no próprio registro.");
  co2_external_auto_check_->setChecked(true);
  // The check box was ticked before its toggled signal is connected, so the matching disabled
  // state is set here by hand.
  co2_external_entry_->setEnabled(false);
  // Off, it still shows the level the fit found: dark grey on the light grey field (6.4:1),
  // not the faint grey of other disabled text.
  QPalette readable = co2_external_entry_->palette();
  readable.setColor(QPalette::Disabled, QPalette::Text, QColor(0x55, 0x55, 0x55));
  co2_external_entry_->setPalette(readable);
  // add_field has already moved on to the next row, so row - 1 is the row of the outdoor level,
  // and the check box lands beside its entry.
  grid_place(form, co2_external_auto_check_, row - 1, 2, 1, 1, Qt::AlignLeft | Qt::AlignVCenter,
             beside);
  from_entry_ = make_entry(left_frame_, "medicao_from_entry");
  add_field("De", from_entry_,
            "Início da janela do ajuste, AAAA-MM-DD HH:MM:SS ou HH:MM:SS; vazio: a janela "
            "automática.");
  to_entry_ = make_entry(left_frame_, "medicao_to_entry");
  // Wide enough for a whole time, as a drag across days writes it.
  for (QLineEdit* bound : {from_entry_, to_entry_}) {
    bound->setMinimumWidth(
        bound->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 12);
  }
  add_field("Até", to_entry_, "Fim da janela do ajuste, como em De.");

  connect(co2_external_auto_check_, &QCheckBox::toggled, co2_external_entry_,
          &QWidget::setDisabled);
  // Connected only now, after the default 400 was written: update_outdoor_lines uses the chart,
  // which is made later. The default reaches the chart when show_read calls that method.
  connect(co2_external_entry_, &QLineEdit::textChanged, this,
          &MeasurementTab::update_outdoor_lines);
  connect(from_entry_, &QLineEdit::textChanged, this, &MeasurementTab::update_window);
  connect(to_entry_, &QLineEdit::textChanged, this, &MeasurementTab::update_window);

  build_file_box(form, row++);

  const auto [buttons, buttons_grid] =
      make_frame<QGridLayout>(left_frame_, "medicao_buttons_frame", 0);
  fit_button_ = new QPushButton(QStringLiteral("Ajus&tar"), buttons);
  fit_button_->setObjectName(QStringLiteral("fit_button"));
  fit_button_->setToolTip(QStringLiteral("Ajustar (Enter)"));
  describe(fit_button_, "Ajusta o modelo ao registro com os valores acima.");
  use_button_ = new QPushButton(utf8("&Usar na simulação"), buttons);
  use_button_->setObjectName(QStringLiteral("use_in_simulation_button"));
  describe(use_button_, "Copia a ACH base e o CO₂ externo do ajuste para a aba Simulação.");
  // This button and the print button stay off until set_fit_available turns them on.
  use_button_->setEnabled(false);
  print_button_ = new QPushButton(utf8("Imprimir m&edição"), buttons);
  print_button_->setObjectName(QStringLiteral("print_measurement_button"));
  print_button_->setToolTip(utf8("Imprimir medição (Ctrl+Shift+P)"));
  describe(print_button_, "Gera o relatório da medição em PDF.");
  print_button_->setEnabled(false);
  grid_place(buttons_grid, fit_button_, 0, 0, 1, 1, {}, beside);
  grid_place(buttons_grid, use_button_, 0, 1, 1, 1, {}, beside);
  grid_place(buttons_grid, print_button_, 0, 2, 1, 1, {}, beside);
  grid_place(form, buttons, row++, 0, 1, 3, Qt::AlignHCenter, Space::vertical(10));

  build_results_box();
}

void MeasurementTab::build_file_box(QGridLayout* form, int row) {
  const auto [box, grid] =
      make_box<QGridLayout>(left_frame_, "file_frame", QStringLiteral("Arquivo"));
  int at = 0;
  const auto add_row = [&](const char* label_text, QWidget* control, const char* description) {
    auto* label = new QLabel(utf8(label_text), box);
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(control);
    // A list is otherwise named by the item it shows.
    if (qobject_cast<QComboBox*>(control)) control->setAccessibleName(utf8(label_text));
    describe(control, description);
    grid_place(grid, label, at, 0, 1, 1, Qt::AlignLeft | Qt::AlignVCenter, Space::vertical(5));
    grid_place(grid, control, at, 1, 1, 1, {}, Space::around(5, 5));
    ++at;
  };
  const auto make_combo = [&](const char* name) {
    auto* combo = new ColumnList(box);
    combo->setObjectName(QString::fromLatin1(name));
    // The automatic choice holds index 0, so the file's columns count from 1. request() relies on
    // this, and fill_columns puts the same item first again.
    combo->addItem(utf8("automática"));
    // Of a width of its own: a file's long column names would push the chart off the page.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(column_list_characters);
    // Connected after the first item is in, because adding it moves the index from -1 to 0 and
    // would signal a change. Later refills are held back by filling_columns_.
    connect(combo, &QComboBox::currentIndexChanged, this, [this] {
      if (!filling_columns_) read_again();
    });
    return combo;
  };
  time_column_combo_ = make_combo("time_column_combo");
  add_row("Coluna do horário", time_column_combo_, "Coluna do arquivo com o horário das leituras.");
  co2_column_combo_ = make_combo("co2_column_combo");
  add_row("Coluna do CO₂", co2_column_combo_, "Coluna do arquivo com as leituras de CO₂.");
  date_format_entry_ = make_entry(box, "date_format_entry");
  add_row("Formato da data", date_format_entry_,
          "Formato da data no arquivo, como %d/%m/%Y %H:%M; vazio: reconhecido automaticamente.");
  // editingFinished comes on Enter and also when the field merely loses focus. Comparing with the
  // text used last keeps a pass through the field from reading the file again.
  connect(date_format_entry_, &QLineEdit::editingFinished, this, [this] {
    if (date_format_entry_->text() != read_date_format_) read_again();
  });
  grid_place(form, box, row, 0, 1, 3, {}, Space::vertical(10));
}

void MeasurementTab::build_results_box() {
  // Below both columns, as wide as the page: the fit's lines are long, and a line wider than
  // the page breaks at its spaces.
  const auto [box, grid] = make_box<QGridLayout>(page_.inner_frame, "medicao_results_frame",
                                                 utf8("Resultados da Medição"));
  results_label_ = new QLabel(box);
  results_label_->setObjectName(QStringLiteral("medicao_results_label"));
  // Messages can carry text from the file or its name; as plain text, a "<" in them is shown and
  // not taken for markup.
  results_label_->setTextFormat(Qt::PlainText);
  results_label_->setFont(QFont(QStringLiteral("Verdana"), 10, QFont::Normal));
  results_label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  results_label_->setWordWrap(true);
  results_label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  results_label_->setAccessibleName(utf8("Resultados da Medição"));
  describe(results_label_, "Resultados do ajuste e mensagens, em texto que pode ser copiado.");
  grid_place(grid, results_label_, 0, 0, 1, 1, {}, Space::around(8, 8));
  grid_place(page_.inner_grid, box, 2, 0, 1, 2, {}, Space::vertical(10));
}

void MeasurementTab::focus_first_control() { open_button_->setFocus(); }

void MeasurementTab::choose_record() {
  // Made on the heap because open() returns at once, while the dialog is still showing; it deletes
  // itself on closing. Cancelling emits no fileSelected, so nothing is read then.
  auto* dialog = new QFileDialog(this, utf8("Abrir registro"), documents_folder());
  dialog->setObjectName(QStringLiteral("open_record_dialog"));
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setNameFilters(
      {utf8("Registros de CO₂ (*.csv *.txt *.tsv)"), utf8("Todos os arquivos (*)")});
  // Windows' own dialog there; elsewhere Qt's, which screen readers and automation reach.
  if (QGuiApplication::platformName() != QLatin1String("windows"))
    dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QFileDialog::fileSelected, this, &MeasurementTab::open_record);
  dialog->open();
}

import::LoggerRequest MeasurementTab::request() const {import::LoggerRequest request;
// Index 0 is the automatic choice and -1 means no item is selected; both leave the column unset.
// The file's third column sits at index 3 and is sent as "3".
const auto column = [](const QComboBox* combo) -> std::optional<std::string> {
  if (combo->currentIndex() <= 0) return std::nullopt;
  return std::to_string(combo->currentIndex());  // its number from 1
};
request.time_column = column(time_column_combo_);
request.co2_column = column(co2_column_combo_);
const QString format = date_format_entry_->text();
if (!format.isEmpty()) request.date_format = to_std_string(format);
return request;
}  // namespace orvasta

void MeasurementTab::open_record(const QString& path) {
  import::LoggerRequest automatic;
  // Only the date format carries over to a new file. The columns chosen by hand are numbers within
  // the earlier file and could point at something else in this one.
  automatic.date_format = request().date_format;
  if (automatic.date_format) {
    // The pattern is checked before the reader is called, because read() drops a read under way: a
    // bad pattern costs a message and leaves that read running.
    if (const auto problem = import::check_time_pattern(*automatic.date_format)) {
      append_results(QStringLiteral("Erro: ") + to_qstring(*problem));
      return;
    }
  }
  read_date_format_ = date_format_entry_->text();
  // Set only once a read is certain to start, so that a rejected pattern does not alter the flag
  // for a read still under way. One flag is enough, since a newer read replaces the older.
  opening_ = true;
  reader_->read(path, automatic);
}

void MeasurementTab::read_again() {
  // The path is that of the last record read with success. Before there is one, a changed column
  // or format starts nothing.
  if (record_path_.isEmpty()) return;
  const import::LoggerRequest again = request();
  // Noted before the check, so that a rejected pattern is reported once and not again each time
  // the field loses focus unchanged.
  read_date_format_ = date_format_entry_->text();
  if (again.date_format) {
    if (const auto problem = import::check_time_pattern(*again.date_format)) {
      append_results(QStringLiteral("Erro: ") + to_qstring(*problem));
      return;
    }
  }
  // Not a new file: show_read then leaves the lists alone, since refilling them would put the
  // choice just made back to automatic.
  opening_ = false;
  reader_->read(record_path_, again);
}

bool MeasurementTab::reading() const { return reader_->reading(); }

void MeasurementTab::show_progress(const QString& name, quint64 readings) {
  record_label_->setText(utf8("Lendo %1… %2 leituras").arg(name).arg(readings));
}

void MeasurementTab::show_read(const std::shared_ptr<const RecordRead>& read) {
  QStringList lines;
  // The reader's notes are shown whether the read succeeded or not; on failure its error sentence
  // follows them.
  for (const std::string& note : read->notes) lines << to_qstring(note);
  if (read->failure || !read->file) {
    if (read->failure) lines << to_qstring(*read->failure);
    // The earlier record stays, and with it its line.
    record_label_->setText(record_ ? record_line(record_name_, *record_) : QString());
    append_results(lines.join(QLatin1Char('\n')));
    return;
  }
  // Reached only with a file in hand, so these three change as one.
  record_ = read->file;
  record_name_ = read->name;
  record_path_ = read->path;
  if (opening_) fill_columns(read->columns);
  const QString line = record_line(record_name_, *record_);
  record_label_->setText(line);
  chart_->show_record(record_->series);
  chart_->record_view()->setAccessibleDescription(line);
  chart_->residual_view()->setAccessibleDescription(utf8("Nenhum ajuste realizado."));
  // The chart has the new record by now. The outdoor level and the window are applied again from
  // the fields, because bounds typed earlier must be resolved against this record's first reading.
  update_outdoor_lines();
  update_window();
  if (!lines.isEmpty()) append_results(lines.join(QLatin1Char('\n')));
  // Emitted last, so that a receiver finds the record, the lists and the chart already up to date.
  emit recordRead();
}

void MeasurementTab::fill_columns(const QStringList& columns) {
  // clear() takes the index to -1 and the first item brings it back to 0, each signalling at once.
  // Without the flag, every refill would call read_again for the file just read.
  filling_columns_ = true;
  for (QComboBox* combo : {time_column_combo_, co2_column_combo_}) {
    combo->clear();
    combo->addItem(utf8("automática"));
    combo->addItems(columns);
  }
  filling_columns_ = false;
}

void MeasurementTab::update_outdoor_lines() {
  bool ok = false;
  // Text that is not a number, an empty field included, passes no level to the chart. The decimal
  // mark is a point, whatever the system's language.
  const double level = co2_external_entry_->text().trimmed().toDouble(&ok);
  chart_->show_levels(ok ? std::optional<double>(level) : std::nullopt);
}

void MeasurementTab::update_window() {
  if (!record_ || record_->series.points.empty()) return;
  const LoggerTime first = record_->series.points.front().time();
  // The start is resolved from the first reading, and that reading itself is allowed. The end is
  // resolved strictly after the start, or after the first reading when De gives no bound.
  const auto from = resolve_bound(from_entry_->text(), first, false);
  const auto to = resolve_bound(to_entry_->text(), from.value_or(first), true);
  chart_->show_window(from, to);
}

// As ajuste --de takes it: a time of day where the record lies within one day, else the whole
// time; whole seconds.
QString MeasurementTab::bound_text(LoggerTime time) const {
  // Needs an open record with at least one reading; the callers check this first.
  const auto& points = record_->series.points;
  // Compares day numbers, not the length of the record: readings at 23:59 and 00:01 lie two
  // minutes apart but on two days, so the date is kept.
  const bool one_day = floor_div(points.front().time(), milliseconds_per_day) ==
                       floor_div(points.back().time(), milliseconds_per_day);
  const std::string whole = import::format_logger_time(floor_div(time, 1000) * 1000);
  // The formatted time opens with a ten-character date and a space, so cutting 11 characters off
  // "2000-01-02 10:20:30" leaves "10:20:30".
  return to_qstring(one_day ? whole.substr(11) : whole);
}

void MeasurementTab::set_window_fields(LoggerTime from, LoggerTime to) {
  if (!record_ || record_->series.points.empty()) return;
  // Writing the fields also moves the chart's window, through textChanged and update_window. After
  // the first call the new start is briefly paired with the old end; the second settles it. The
  // window drawn at the end is thus the one in the fields, in whole seconds.
  from_entry_->setText(bound_text(from));
  to_entry_->setText(bound_text(to));
}

void MeasurementTab::show_fit(std::span<const ChartPoint> curve,
                              std::span<const ChartPoint> residuals, double co2_external_ppm) {
  if (co2_external_auto_check_->isChecked()) {
    // As the fit's lines write it: correctly rounded, one decimal.
    char text[64];
    // to_chars ignores the locale, so the decimal mark is a point, as update_outdoor_lines needs
    // to read it back: 412.34 is written as "412.3".
    const auto done =
        std::to_chars(text, text + sizeof text, co2_external_ppm, std::chars_format::fixed, 1);
    // to_chars writes no terminating zero, hence the explicit length.
    co2_external_entry_->setText(QString::fromLatin1(text, done.ptr - text));
  }
  chart_->show_fit(curve, residuals);
  // Writing the field above may already have drawn the level rounded to one decimal; this puts the
  // exact one in its place. It also serves the case where the level was typed and the field is
  // left as it was.
  chart_->show_levels(co2_external_ppm);
  chart_->residual_view()->setAccessibleDescription(
      utf8("%1 resíduos na janela do ajuste").arg(residuals.size()));
}

void MeasurementTab::show_fitted_window(LoggerTime from, LoggerTime to, bool automatic) {
  if (!automatic || !record_ || record_->series.points.empty()) {
    // With bounds given by the user, or no record, an automatic window shown earlier no longer
    // applies and its hints are removed.
    from_entry_->setPlaceholderText({});
    to_entry_->setPlaceholderText({});
    return;
  }
  // Shown as placeholders, not as text: the fields stay empty, so settings() still reports no
  // bounds and the next fit picks its window again.
  from_entry_->setPlaceholderText(bound_text(from));
  to_entry_->setPlaceholderText(bound_text(to));
  // Called directly because a placeholder emits no textChanged, so update_window does not run.
  chart_->show_window(from, to);
}

void MeasurementTab::set_fit_available(bool use_in_simulation, bool print) {
  use_button_->setEnabled(use_in_simulation);
  print_button_->setEnabled(print);
  // The button and the action are enabled separately; with only the button changed, the shortcut
  // would keep its earlier state.
  print_action_->setEnabled(print);
}

MeasurementSettings MeasurementTab::settings() const {
  MeasurementSettings s;
  s.method = static_cast<FitMethod>(method_->checkedId());
  // The box keeps its tick when another method disables it, so the tick counts only while the box
  // is enabled, that is, with the mass balance.
  s.fit_generation = fit_generation_check_->isEnabled() && fit_generation_check_->isChecked();
  // The number and time fields are handed over as typed; nothing here checks them, so the receiver
  // has to.
  s.occupants = occupants_entry_->text();
  s.volume_m3 = volume_entry_->text();
  s.co2_rate_l_per_h = co2_rate_entry_->text();
  s.co2_external_automatic = co2_external_auto_check_->isChecked();
  s.co2_external_ppm = co2_external_entry_->text();
  s.from = from_entry_->text();
  s.to = to_entry_->text();
  s.request = request();
  return s;
}

void MeasurementTab::append_results(const QString& lines) {
  // Callers may pass an empty join; returning here avoids a blank line and a needless scroll.
  if (lines.isEmpty()) return;
  const QString shown = results_label_->text();
  results_label_->setText(shown.isEmpty() ? lines : shown + QLatin1Char('\n') + lines);
  show_results_end();
}

QString MeasurementTab::results_text() const { return results_label_->text(); }

void MeasurementTab::show_results_end() {
  // The text has just changed, and the label's rectangle is measured next, so the layout must be
  // brought up to date first.
  lay_out_now(page_, results_label_);
  const QFontMetrics metrics(results_label_->font());
  const QRect contents = results_label_->contentsRect();
  // Measures the text with the label's own width, alignment and wrapping, because the label can be
  // taller than its text. The text is aligned to the top, so it ends at contents.top() plus this
  // height.
  const int text_px = metrics
                          .boundingRect(contents, results_label_->alignment() | Qt::TextWordWrap,
                                        results_label_->text())
                          .height();
  const int bottom_px = contents.top() + text_px;
  // Asks for the last line only, since a long text may not fit the view whole. With the contents
  // starting at 0, a text 80 px high and a font height of 16 px, the band is 64 to 80.
  scroll_into_view(page_, results_label_, bottom_px - metrics.height(), bottom_px);
}

}  // namespace orvasta
