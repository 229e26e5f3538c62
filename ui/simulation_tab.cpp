#include "ui/simulation_tab.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "model/scenario.h"
#include "output/chart.h"
#include "output/qt_text.h"
#include "output/report.h"
#include "ui/placement.h"

namespace orvasta {
namespace {

struct FieldText {
  const char* label;
  const char* default_text;
  const char* entry_name;
};

// In form order.
constexpr PerField<FieldText> fields = {{{
    {"Volume do ambiente (m³):", "220", "volume_entry"},
    {"ACH base (trocas/h):", "0.3", "ach_entry"},
    {"Área da porta (m²):", "1.9", "door_area_entry"},
    {"% abertura da porta:", "0", "door_open_entry"},
    {"Área da janela (m²):", "6.5", "window_area_entry"},
    {"% abertura da janela:", "0", "window_open_entry"},
    {"CO₂ externo (ppm):", "400", "co2_external_entry"},
    {"CO₂ inicial (ppm):", "600", "co2_initial_entry"},
    {"Número de ocupantes:", "30", "occupants_entry"},
    {"Taxa de CO₂ (L/h/pessoa):", "7", "co2_rate_entry"},
    {"Duração da simulação (min):", "60", "duration_entry"},
}}};

const char* const initial_results_text = "Os resultados aparecerão aqui após a simulação.";

QGridLayout* grid_of(QWidget* widget) { return static_cast<QGridLayout*>(widget->layout()); }

void build_mode_box(SimulationTab& tab, QGridLayout* form) {
  QGroupBox* box = make_box<QGridLayout>(tab.left_frame, "simulation_frame",
                                         QString::fromUtf8("Selecione o modo de Simulação"));
  QGridLayout* grid = grid_of(box);

  tab.simulation_mode = new QButtonGroup(box);
  tab.simulation_mode->setObjectName(QStringLiteral("simulation_mode"));
  tab.acumulo_button = new QRadioButton(QString::fromUtf8("Acúmulo"), box);
  tab.acumulo_button->setObjectName(QStringLiteral("acumulo_button"));
  tab.dispersao_button = new QRadioButton(QString::fromUtf8("Dispersão"), box);
  tab.dispersao_button->setObjectName(QStringLiteral("dispersao_button"));
  tab.simulation_mode->addButton(tab.acumulo_button);
  tab.simulation_mode->addButton(tab.dispersao_button);
  tab.acumulo_button->setChecked(true);
  tab.ac_var = new QCheckBox(QStringLiteral("Ar-condicionado ligado"), box);
  tab.ac_var->setObjectName(QStringLiteral("ac_var"));

  const Space beside{5, 0, 5, 0};
  grid_place(grid, tab.acumulo_button, 1, 0, 1, 1, Qt::AlignLeft, beside);
  grid_place(grid, tab.dispersao_button, 1, 1, 1, 1, Qt::AlignLeft, beside);
  grid_place(grid, tab.ac_var, 1, 2, 1, 1, Qt::AlignLeft, beside);

  QFrame* buttons = make_frame<QGridLayout>(box, "buttons_frame", 0);
  tab.simulate_button = new QPushButton(QStringLiteral("Simular"), buttons);
  tab.simulate_button->setObjectName(QStringLiteral("simulate_button"));
  tab.print_button = new QPushButton(QStringLiteral("Imprimir"), buttons);
  tab.print_button->setObjectName(QStringLiteral("print_button"));
  grid_place(grid_of(buttons), tab.simulate_button, 0, 0, 1, 1, {}, beside);
  grid_place(grid_of(buttons), tab.print_button, 0, 1, 1, 1, {}, beside);
  grid_place(grid, buttons, 3, 0, 1, 3, Qt::AlignHCenter, Space::vertical(10));

  // The box stands in the row after the last field, stretched east to west.
  grid_place(form, box, static_cast<int>(field_count), 0, 1, 2, {}, Space::vertical(20));
}

void build_results_box(SimulationTab& tab, QGridLayout* form) {
  QGroupBox* box = make_box<QGridLayout>(tab.left_frame, "results_frame",
                                         QString::fromUtf8("Resultados da Simulação"));
  tab.results_label = new QLabel(QString::fromUtf8(initial_results_text), box);
  tab.results_label->setObjectName(QStringLiteral("results_label"));
  tab.results_label->setTextFormat(Qt::PlainText);
  // The weight is set too: left unset it would come from the labels' bold default.
  tab.results_label->setFont(QFont(QStringLiteral("Verdana"), 10, QFont::Normal));
  tab.results_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  tab.results_label->setWordWrap(false);
  grid_place(grid_of(box), tab.results_label, 0, 0, 1, 1, {}, Space::around(8, 8));
  // Four rows below the mode box; the rows between stay empty and take no space.
  grid_place(form, box, static_cast<int>(field_count) + 4, 0, 1, 2, {}, Space::vertical(20));
}

}  // namespace

SimulationTab create_simulation_tab(QWidget* simulation_tab) {
  SimulationTab tab;
  tab.page = make_scrollable_page(simulation_tab, ScrollablePage::Arrangement::grid,
                                  QColor(QStringLiteral("#f5f5f5")), 10, "sim_canvas",
                                  "sim_scrollbar", "scrollable_sim_frame");
  QGridLayout* page_grid = grid_of(tab.page.inner_frame);

  tab.left_frame = make_frame<QGridLayout>(tab.page.inner_frame, "left_frame", 10);
  tab.right_frame = make_frame<QGridLayout>(tab.page.inner_frame, "right_frame", 10);
  grid_place(page_grid, tab.left_frame, 0, 0, 1, 1, Qt::AlignLeft, {});
  grid_place(page_grid, tab.right_frame, 0, 1, 1, 1, {}, {});
  page_grid->setColumnStretch(1, 1);

  QGridLayout* form = grid_of(tab.left_frame);
  for (const Field field : all_fields) {
    const int row = static_cast<int>(index_of(field));
    auto* label = new QLabel(QString::fromUtf8(fields[field].label), tab.left_frame);
    label->setTextFormat(Qt::PlainText);
    auto* entry = new QLineEdit(tab.left_frame);
    entry->setObjectName(QString::fromLatin1(fields[field].entry_name));
    // The default is the field's value, typed in as ordinary text, not a placeholder.
    entry->insert(QString::fromUtf8(fields[field].default_text));
    entry->setCursorPosition(0);
    grid_place(form, label, row, 0, 1, 1, Qt::AlignLeft | Qt::AlignVCenter, Space::vertical(5));
    grid_place(form, entry, row, 1, 1, 1, Qt::AlignCenter, Space::around(5, 5));
    tab.entries[field] = entry;
  }
  build_mode_box(tab, form);
  build_results_box(tab, form);
  return tab;
}

QString simulation_mode_text(const SimulationTab& tab) {
  const auto* checked = tab.simulation_mode->checkedButton();
  return checked ? checked->text() : QString();
}

void simulate(SimulationTab& tab, Chart& chart) {
  FieldTexts texts;
  for (const Field field : all_fields) texts[field] = to_std_string(tab.entries[field]->text());
  const SimulationMode mode =
      mode_from_text(simulation_mode_text(tab).toStdString()).value_or(SimulationMode::acumulo);

  auto parsed = parse_inputs(texts, mode, tab.ac_var->isChecked());
  if (const auto* error = std::get_if<ScenarioError>(&parsed)) {
    tab.results_label->setText(to_qstring(error->message));
    return;
  }
  const ScenarioInputs& inputs = std::get<ScenarioInputs>(parsed);
  if (const auto refusal = check_runnable(inputs)) {
    tab.results_label->setText(to_qstring(refusal->message));
    return;
  }
  {
    const SimulationResult result = run_model(inputs);
    tab.results_label->setText(QString::fromStdString(format_result_text(inputs, result)));
    // The results text is in place before the chart is redrawn. The chart reads the series once
    // and keeps only its reduction, so no run's series outlives this press.
    draw_chart(chart, result.co2, inputs.co2_external, to_qstring(mode_text(inputs.mode)));
  }
#if defined(__GLIBC__)
  // glibc keeps a freed series of a long run (up to 8 MB) in its heap, where the small blocks
  // of the next press split it, so that each long run could leave another behind: give its
  // pages back to the system.
  malloc_trim(0);
#endif
}

void print_to_pdf(SimulationTab& tab, Chart& chart) {
  ReportSnapshot snapshot;
  for (const Field field : all_fields) snapshot.field_texts[field] = tab.entries[field]->text();
  snapshot.mode = simulation_mode_text(tab);
  snapshot.ac_on = tab.ac_var->isChecked();
  snapshot.results_text = tab.results_label->text();
  const ReportOutcome outcome = write_report(snapshot, chart, QDateTime::currentDateTime());
  tab.results_label->setText(snapshot.results_text + QLatin1Char('\n') + outcome.line);
}

}  // namespace orvasta
