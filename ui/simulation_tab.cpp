#include "ui/simulation_tab.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTime>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <new>

#include "model/number_text.h"
#include "model/scenario.h"
#include "qt_bridge/qt_text.h"
#include "ui/chart_view.h"
#include "ui/main_window.h"
#include "ui/placement.h"
#include "ui/report_controller.h"
#include "ui/simulation_session.h"
#include "ui/tabs.h"

namespace orvasta {
namespace {

struct FieldText {
  std::string_view label;
  std::string entry_name;
};

// In form order, from the model's field table; each entry is named after its field's key.
const PerField<FieldText> fields = [] {
  PerField<FieldText> texts;
  for (const Field field : all_fields) {
    texts[field] = {field_table[field].form_label, std::string(key_of(field)) + "_entry"};
  }
  return texts;
}();

// What a screen reader says of the chart, which is only a picture.
const char* const chart_name = "Gráfico de concentração de CO₂";
const char* const chart_without_run = "Nenhuma simulação realizada";
const char* const chart_after_run = "Concentração final: %1 ppm; CO₂ externo: %2 ppm";

// The figures of the last run, written as the results text writes them.
void describe_chart_view(ChartView& chart, double co2_final, double co2_external) {
  chart.setAccessibleDescription(QString::fromUtf8(chart_after_run)
                                     .arg(to_qstring(format_two_decimals(co2_final)),
                                          to_qstring(format_two_decimals(co2_external))));
}

void add_mode_button(QButtonGroup* group, QRadioButton* button, SimulationMode mode,
                     const char* name) {
  button->setText(to_qstring(mode_text(mode)));
  button->setObjectName(QString::fromLatin1(name));
  group->addButton(button, static_cast<int>(mode));
}

}  // namespace

QWidget* build_simulation_tab(MainWindow& window) {
  return new SimulationTab(window.simulate_action(), window.print_action(), &window);
}

SimulationTab::SimulationTab(QAction* simulate_action, QAction* print_action, QWidget* window,
                             QWidget* parent)
    : QFrame(parent) {
  setObjectName(QStringLiteral("simulation_tab"));
  session_ = new SimulationSession(this);
  reports_ = new ReportController(*session_, window, this);
  page_ = make_scrollable_page(this, ScrollablePage::Arrangement::grid,
                               QColor(QStringLiteral("#f5f5f5")), 10, "sim_canvas", "sim_scrollbar",
                               "scrollable_sim_frame");
  // Keyboard users reach every field by Tab; the area itself would be an invisible stop.
  page_.scroll_area->setFocusPolicy(Qt::NoFocus);
  QGridLayout* page_grid = page_.inner_grid;

  const auto [left_frame, form] = make_frame<QGridLayout>(page_.inner_frame, "left_frame", 10);
  left_frame_ = left_frame;
  const auto [right_frame, right_grid] =
      make_frame<QGridLayout>(page_.inner_frame, "right_frame", 10);
  right_frame_ = right_frame;
  grid_place(page_grid, left_frame_, 0, 0, 1, 1, Qt::AlignLeft, {});
  grid_place(page_grid, right_frame_, 0, 1, 1, 1, {}, {});
  page_grid->setColumnStretch(1, 1);

  build_form(form);
  build_mode_box(form);
  build_results_box(form);

  chart_view_ = new ChartView(right_frame_);
  // The chart keeps its fixed size at the column's top left.
  right_grid->addWidget(chart_view_, 0, 0, Qt::AlignLeft | Qt::AlignTop);
  // The chart is a picture to the keyboard too: no tab stop of its own.
  chart_view_->setFocusPolicy(Qt::NoFocus);
  chart_view_->setAccessibleName(QString::fromUtf8(chart_name));
  chart_view_->setAccessibleDescription(QString::fromUtf8(chart_without_run));

  connect(session_, &SimulationSession::resultsTextChanged, results_label_, &QLabel::setText);
  connect(session_, &SimulationSession::ran, this, &SimulationTab::show_run);
  connect(session_, &SimulationSession::refused, this, &SimulationTab::show_refusal);
  connect(reports_, &ReportController::reportFinished, this, &SimulationTab::show_results_end);

  // The keyboard runs and prints without a walk through every field: Enter in a field, and
  // from anywhere on the tab the actions' keys (Ctrl+Return, Ctrl+Enter on the keypad, Ctrl+P).
  addAction(simulate_action);
  addAction(print_action);
  connect(simulate_action, &QAction::triggered, this, &SimulationTab::press_simulate);
  connect(print_action, &QAction::triggered, this, &SimulationTab::print_to_pdf);
  connect(simulate_button_, &QPushButton::clicked, simulate_action, &QAction::trigger);
  connect(print_button_, &QPushButton::clicked, print_action, &QAction::trigger);
  for (QLineEdit* entry : entries_) {
    connect(entry, &QLineEdit::returnPressed, simulate_action, &QAction::trigger);
  }
  simulate_button_->setToolTip(QStringLiteral("Simular (Enter)"));
  print_button_->setToolTip(QStringLiteral("Imprimir (Ctrl+P)"));
}

// After each press the results text's last line is in view: a message or a report line would
// otherwise stand below the visible part of the page.
void SimulationTab::press_simulate() {
  if (reports_->wait_behind([this] { press_simulate(); })) return;
  run_as_pressed();
}

void SimulationTab::run_as_pressed() {
  simulate();
  show_results_end();
  // The field that did not read takes the keyboard, once the page has moved.
  if (refused_entry_) refused_entry_->setFocus(Qt::OtherFocusReason);
}

void SimulationTab::mark_refused(Field field) {
  clear_refused();
  refused_entry_ = entries_[field];
  const std::string text = to_std_string(refused_entry_->text());
  const char* why = "não é um número";
  if (trim_ascii_space(text).empty()) {
    why = "campo vazio";
  } else if (text.find(',') != std::string::npos) {
    why = "use ponto como separador decimal";
  } else if (kind_of(field) == FieldKind::whole) {
    why = "use um número inteiro";
  }
  refused_entry_->setAccessibleDescription(QString::fromUtf8(why));
  // Red #c62828 against the page's #f5f5f5: a contrast of 5.3:1.
  refused_entry_->setStyleSheet(QStringLiteral("QLineEdit { border: 2px solid #c62828; }"));
  connect(refused_entry_, &QLineEdit::textChanged, this, &SimulationTab::clear_refused,
          Qt::SingleShotConnection);
}

void SimulationTab::clear_refused() {
  if (!refused_entry_) return;
  disconnect(refused_entry_, &QLineEdit::textChanged, this, &SimulationTab::clear_refused);
  refused_entry_->setStyleSheet(QString());
  refused_entry_->setAccessibleDescription(QString());
  refused_entry_ = nullptr;
}

void SimulationTab::build_form(QGridLayout* form) {
  for (const Field field : all_fields) {
    const int row = static_cast<int>(index_of(field));
    auto* label = new QLabel(QString::fromUtf8(fields[field].label), left_frame_);
    label->setTextFormat(Qt::PlainText);
    auto* entry = new QLineEdit(left_frame_);
    entry->setObjectName(QString::fromLatin1(fields[field].entry_name));
    // The default is the field's value, typed in as ordinary text, not a placeholder.
    entry->insert(to_qstring(default_field_texts[field]));
    entry->setCursorPosition(0);
    // A screen reader names the entry by its label.
    label->setBuddy(entry);
    grid_place(form, label, row, 0, 1, 1, Qt::AlignLeft | Qt::AlignVCenter, Space::vertical(5));
    grid_place(form, entry, row, 1, 1, 1, Qt::AlignCenter, Space::around(5, 5));
    entries_[field] = entry;
  }
}

void SimulationTab::build_mode_box(QGridLayout* form) {
  const auto [box, grid] = make_box<QGridLayout>(
      left_frame_, "simulation_frame", QString::fromUtf8("Selecione o modo de Simulação"));

  simulation_mode_ = new QButtonGroup(box);
  simulation_mode_->setObjectName(QStringLiteral("simulation_mode"));
  auto* acumulo_button = new QRadioButton(box);
  add_mode_button(simulation_mode_, acumulo_button, SimulationMode::acumulo, "acumulo_button");
  auto* dispersao_button = new QRadioButton(box);
  add_mode_button(simulation_mode_, dispersao_button, SimulationMode::dispersao,
                  "dispersao_button");
  acumulo_button->setChecked(true);
  ac_check_ = new QCheckBox(QStringLiteral("Ar-condicionado ligado"), box);
  ac_check_->setObjectName(QStringLiteral("ac_var"));

  const Space beside{5, 0, 5, 0};
  grid_place(grid, acumulo_button, 1, 0, 1, 1, Qt::AlignLeft, beside);
  grid_place(grid, dispersao_button, 1, 1, 1, 1, Qt::AlignLeft, beside);
  grid_place(grid, ac_check_, 1, 2, 1, 1, Qt::AlignLeft, beside);

  const auto [buttons, buttons_grid] = make_frame<QGridLayout>(box, "buttons_frame", 0);
  simulate_button_ = new QPushButton(QStringLiteral("Simula&r"), buttons);
  simulate_button_->setObjectName(QStringLiteral("simulate_button"));
  print_button_ = new QPushButton(QStringLiteral("&Imprimir"), buttons);
  print_button_->setObjectName(QStringLiteral("print_button"));
  grid_place(buttons_grid, simulate_button_, 0, 0, 1, 1, {}, beside);
  grid_place(buttons_grid, print_button_, 0, 1, 1, 1, {}, beside);
  grid_place(grid, buttons, 3, 0, 1, 3, Qt::AlignHCenter, Space::vertical(10));

  // The box stands in the row after the last field, stretched east to west.
  grid_place(form, box, static_cast<int>(field_count), 0, 1, 2, {}, Space::vertical(20));
}

void SimulationTab::build_results_box(QGridLayout* form) {
  const auto [box, grid] = make_box<QGridLayout>(left_frame_, "results_frame",
                                                 QString::fromUtf8("Resultados da Simulação"));
  results_label_ = new QLabel(session_->results_text(), box);
  results_label_->setObjectName(QStringLiteral("results_label"));
  results_label_->setTextFormat(Qt::PlainText);
  // The weight is set too: left unset it would come from the labels' bold default.
  results_label_->setFont(QFont(QStringLiteral("Verdana"), 10, QFont::Normal));
  results_label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  results_label_->setWordWrap(false);
  // Selectable, so the report's path can be copied; by mouse only, so it is no tab stop.
  results_label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  grid_place(grid, results_label_, 0, 0, 1, 1, {}, Space::around(8, 8));
  // Four rows below the mode box; the rows between stay empty and take no space.
  grid_place(form, box, static_cast<int>(field_count) + 4, 0, 1, 2, {}, Space::vertical(20));
}

bool SimulationTab::ac_checked() const { return ac_check_->isChecked(); }

void SimulationTab::focus_first_field() { entries_[all_fields.front()]->setFocus(); }

SimulationMode SimulationTab::checked_mode() const {
  return simulation_mode_->checkedId() == static_cast<int>(SimulationMode::dispersao)
             ? SimulationMode::dispersao
             : SimulationMode::acumulo;
}

PerField<QString> SimulationTab::form_texts() const {
  PerField<QString> texts;
  for (const Field field : all_fields) texts[field] = entries_[field]->text();
  return texts;
}

void SimulationTab::simulate() {
  if (reports_->wait_behind([this] { press_simulate(); })) return;
  clear_refused();
  session_->simulate(form_texts(), checked_mode(), ac_check_->isChecked());
}

// The results text is in place; the chart reads the run's series once and keeps only its
// reduction.
void SimulationTab::show_run(const SimulationRun& run) {
  try {
    chart_view_->draw(run.result.co2, run.inputs.co2_external, to_qstring(mode_text(run.mode)));
    describe_chart_view(*chart_view_, run.result.co2_final, run.inputs.co2_external);
  } catch (const std::bad_alloc&) {
    session_->run_not_shown();
  }
}

void SimulationTab::show_refusal(std::optional<Field> field) {
  if (field) mark_refused(*field);
}

void SimulationTab::print_to_pdf() {
  if (reports_->wait_behind([this] { print_to_pdf(); })) return;
  ReportValues values;
  values.field_texts = form_texts();
  values.mode = checked_mode();
  values.ac_on = ac_check_->isChecked();
  // A report is always of one run: its table, its results and its chart. Where the form, the
  // choices or the results box are no longer the last run's (or no run has been made), the
  // press first runs them as Simular does; a run refused writes no report and leaves the
  // earlier one as it was.
  if (!session_->shows_run_of(values.field_texts, values.mode, values.ac_on)) {
    run_as_pressed();
    if (!session_->shows_run_of(values.field_texts, values.mode, values.ac_on)) return;
  }
  values.results_text = session_->results_text();
  values.printed_at = QDateTime::currentDateTime();
  reports_->print(std::move(values), chart_view_->figure());
}

void SimulationTab::show_results_end() {
  lay_out_now(page_, results_label_);
  // The text stands at the top of the label; its last line ends where the text's height does.
  const QFontMetrics metrics(results_label_->font());
  const QRect contents = results_label_->contentsRect();
  const int text_px =
      metrics.boundingRect(contents, results_label_->alignment(), session_->results_text())
          .height();
  const int bottom_px = contents.top() + text_px;
  scroll_into_view(page_, results_label_, bottom_px - metrics.height(), bottom_px);
}

}  // namespace orvasta
