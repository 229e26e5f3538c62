#include "ui/simulation_tab.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>

#include "model/number_text.h"
#include "model/scenario.h"
#include "output/chart_image.h"
#include "output/heap.h"
#include "output/home_folder.h"
#include "output/qt_text.h"
#include "output/report_writer.h"
#include "ui/chart_view.h"
#include "ui/placement.h"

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

const char* const initial_results_text = "Os resultados aparecerão aqui após a simulação.";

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

void add_mode_button(SimulationTab& tab, QRadioButton* button, SimulationMode mode,
                     const char* name) {
  button->setText(to_qstring(mode_text(mode)));
  button->setObjectName(QString::fromLatin1(name));
  tab.simulation_mode->addButton(button, static_cast<int>(mode));
}

void build_mode_box(SimulationTab& tab, QGridLayout* form) {
  const auto [box, grid] = make_box<QGridLayout>(
      tab.left_frame, "simulation_frame", QString::fromUtf8("Selecione o modo de Simulação"));

  tab.simulation_mode = new QButtonGroup(box);
  tab.simulation_mode->setObjectName(QStringLiteral("simulation_mode"));
  tab.acumulo_button = new QRadioButton(box);
  add_mode_button(tab, tab.acumulo_button, SimulationMode::acumulo, "acumulo_button");
  tab.dispersao_button = new QRadioButton(box);
  add_mode_button(tab, tab.dispersao_button, SimulationMode::dispersao, "dispersao_button");
  tab.acumulo_button->setChecked(true);
  tab.ac_check = new QCheckBox(QStringLiteral("Ar-condicionado ligado"), box);
  tab.ac_check->setObjectName(QStringLiteral("ac_var"));

  const Space beside{5, 0, 5, 0};
  grid_place(grid, tab.acumulo_button, 1, 0, 1, 1, Qt::AlignLeft, beside);
  grid_place(grid, tab.dispersao_button, 1, 1, 1, 1, Qt::AlignLeft, beside);
  grid_place(grid, tab.ac_check, 1, 2, 1, 1, Qt::AlignLeft, beside);

  const auto [buttons, buttons_grid] = make_frame<QGridLayout>(box, "buttons_frame", 0);
  tab.simulate_button = new QPushButton(QStringLiteral("Simular"), buttons);
  tab.simulate_button->setObjectName(QStringLiteral("simulate_button"));
  tab.print_button = new QPushButton(QStringLiteral("Imprimir"), buttons);
  tab.print_button->setObjectName(QStringLiteral("print_button"));
  grid_place(buttons_grid, tab.simulate_button, 0, 0, 1, 1, {}, beside);
  grid_place(buttons_grid, tab.print_button, 0, 1, 1, 1, {}, beside);
  grid_place(grid, buttons, 3, 0, 1, 3, Qt::AlignHCenter, Space::vertical(10));

  // The box stands in the row after the last field, stretched east to west.
  grid_place(form, box, static_cast<int>(field_count), 0, 1, 2, {}, Space::vertical(20));
}

void build_results_box(SimulationTab& tab, QGridLayout* form) {
  const auto [box, grid] = make_box<QGridLayout>(tab.left_frame, "results_frame",
                                                 QString::fromUtf8("Resultados da Simulação"));
  tab.results_label = new QLabel(QString::fromUtf8(initial_results_text), box);
  tab.results_label->setObjectName(QStringLiteral("results_label"));
  tab.results_label->setTextFormat(Qt::PlainText);
  // The weight is set too: left unset it would come from the labels' bold default.
  tab.results_label->setFont(QFont(QStringLiteral("Verdana"), 10, QFont::Normal));
  tab.results_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  tab.results_label->setWordWrap(false);
  // Selectable, so the report's path can be copied; by mouse only, so it is no tab stop.
  tab.results_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  grid_place(grid, tab.results_label, 0, 0, 1, 1, {}, Space::around(8, 8));
  // Four rows below the mode box; the rows between stay empty and take no space.
  grid_place(form, box, static_cast<int>(field_count) + 4, 0, 1, 2, {}, Space::vertical(20));
}

}  // namespace

SimulationTab create_simulation_tab(QWidget* simulation_tab) {
  SimulationTab tab;
  tab.page = make_scrollable_page(simulation_tab, ScrollablePage::Arrangement::grid,
                                  QColor(QStringLiteral("#f5f5f5")), 10, "sim_canvas",
                                  "sim_scrollbar", "scrollable_sim_frame");
  // Keyboard users reach every field by Tab; the area itself would be an invisible stop.
  tab.page.scroll_area->setFocusPolicy(Qt::NoFocus);
  QGridLayout* page_grid = tab.page.inner_grid;

  const auto [left_frame, form] = make_frame<QGridLayout>(tab.page.inner_frame, "left_frame", 10);
  tab.left_frame = left_frame;
  const auto [right_frame, right_grid] =
      make_frame<QGridLayout>(tab.page.inner_frame, "right_frame", 10);
  tab.right_frame = right_frame;
  tab.right_grid = right_grid;
  grid_place(page_grid, tab.left_frame, 0, 0, 1, 1, Qt::AlignLeft, {});
  grid_place(page_grid, tab.right_frame, 0, 1, 1, 1, {}, {});
  page_grid->setColumnStretch(1, 1);

  for (const Field field : all_fields) {
    const int row = static_cast<int>(index_of(field));
    auto* label = new QLabel(QString::fromUtf8(fields[field].label), tab.left_frame);
    label->setTextFormat(Qt::PlainText);
    auto* entry = new QLineEdit(tab.left_frame);
    entry->setObjectName(QString::fromLatin1(fields[field].entry_name));
    // The default is the field's value, typed in as ordinary text, not a placeholder.
    entry->insert(to_qstring(default_field_texts[field]));
    entry->setCursorPosition(0);
    // A screen reader names the entry by its label.
    label->setBuddy(entry);
    grid_place(form, label, row, 0, 1, 1, Qt::AlignLeft | Qt::AlignVCenter, Space::vertical(5));
    grid_place(form, entry, row, 1, 1, 1, Qt::AlignCenter, Space::around(5, 5));
    tab.entries[field] = entry;
  }
  build_mode_box(tab, form);
  build_results_box(tab, form);
  return tab;
}

SimulationMode checked_mode(const SimulationTab& tab) {
  return tab.simulation_mode->checkedId() == static_cast<int>(SimulationMode::dispersao)
             ? SimulationMode::dispersao
             : SimulationMode::acumulo;
}

void name_chart_view(ChartView& chart) {
  chart.setAccessibleName(QString::fromUtf8(chart_name));
  chart.setAccessibleDescription(QString::fromUtf8(chart_without_run));
}

void simulate(SimulationTab& tab, ChartView& chart) {
  FieldTexts texts;
  for (const Field field : all_fields) texts[field] = to_std_string(tab.entries[field]->text());
  auto parsed = parse_inputs(texts, checked_mode(tab), tab.ac_check->isChecked());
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
    chart.draw(result.co2, inputs.co2_external, to_qstring(mode_text(inputs.mode)));
    describe_chart_view(chart, result.co2_final, inputs.co2_external);
  }
  return_freed_memory();
}

void print_to_pdf(SimulationTab& tab, const ChartView& chart) {
  ReportValues values;
  for (const Field field : all_fields) values.field_texts[field] = tab.entries[field]->text();
  values.mode = checked_mode(tab);
  values.ac_on = tab.ac_check->isChecked();
  values.results_text = tab.results_label->text();
  values.printed_at = QDateTime::currentDateTime();
  // Both folders are taken as they are at this moment: HOME or the working directory may have
  // changed since the last report.
  const ReportPlace place{output_dir(), QDir::currentPath()};
  const auto written = write_report(values, render_chart_image(chart.figure(), 3), place);

  QString line;
  if (const auto* pdf_path = std::get_if<QString>(&written)) {
    line = QStringLiteral("PDF gerado com sucesso em: ") + *pdf_path;
  } else {
    const ReportError& error = std::get<ReportError>(written);
    const char* step = "";
    switch (error.step) {
      case ReportError::Step::create_folder:
        step = "criar a pasta";
        break;
      case ReportError::Step::write_chart_image:
        step = "gravar a imagem do gráfico";
        break;
      case ReportError::Step::read_image:
        step = "ler a imagem";
        break;
      case ReportError::Step::write_report:
        step = "gravar o arquivo";
        break;
    }
    // The reason ends the line in the words the command line uses for the same cause.
    const std::string_view reason = platform::reason(error.cause);
    line = QString::fromUtf8("Erro ao gerar o PDF: não foi possível %1 %2: %3.")
               .arg(QString::fromUtf8(step), error.path,
                    QString::fromUtf8(reason.data(), static_cast<qsizetype>(reason.size())));
  }
  tab.results_label->setText(values.results_text + QLatin1Char('\n') + line);
}

void show_results_end(const SimulationTab& tab) {
  QLabel* label = tab.results_label;
  lay_out_now(tab.page, label);
  // The text stands at the top of the label; its last line ends where the text's height does.
  const QFontMetrics metrics(label->font());
  const QRect contents = label->contentsRect();
  const int text_px = metrics.boundingRect(contents, label->alignment(), label->text()).height();
  const int bottom_px = contents.top() + text_px;
  scroll_into_view(tab.page, label, bottom_px - metrics.height(), bottom_px);
}

}  // namespace orvasta
