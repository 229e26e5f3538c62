/*
 * Supplies the wording of a reference guide in Portuguese: titles, running texts and two tables.
 * Each function takes no argument and keeps nothing between calls, so they can be called in any
 * order. A table comes in three parts, caption, headings and rows, which the caller has to put
 * together, matching cells to headings by position. The running texts carry their own line breaks
 * and indentation; the worked examples are the one text assembled at run time, from a list of
 * blocks. The figures are fixed characters and nothing here calculates them, so a changed figure
 * has to be carried by hand into each sentence that depends on it.
 */
#include "ui/help_texts.h"

// The source is UTF-8. The invisible characters are written as escapes: \u2003 is the em space
// that indents calculation lines, \u202F the narrow no-break space used as thousands separator.

namespace orvasta {

QString help_title_text() { return QStringLiteral("GUIA DE REFERÊNCIA PARA O SIMULADOR"); }

// The input rules here differ from the notation of the worked examples. The reader is told to type
// a decimal point (1.89) and an opening as 0 to 100, while example_text() writes a decimal comma
// and puts the opening into the product as a fraction: 50% becomes 0,5. Keep both in mind when a
// number is copied from one text to the other.
QString guide_text() {
  // The compiler joins the neighbouring literals with nothing between them, so each line has to
  // bring its own \n. A literal that holds only \n gives an empty line. The three leading spaces
  // are part of the text and make the indentation of the list.
  return QStringLiteral(
      "\n"
      "1. CÁLCULO DE ÁREA E VOLUME:\n"
      "\n"
      "   - Volume do ambiente: Comprimento × Largura × Altura (em m³).\n"
      "   - Área da porta e janela: Altura × Largura (em m²).\n"
      "\n"
      "2. COMO INSERIR VALORES:\n"
      "\n"
      "   - Use o ponto (.) para separar casas decimais (ex.: 1.89).\n"
      "   - Percentual de abertura: Insira valores entre 0 e 100 (ex.: 50 para 50%).\n");
}

QString co2_caption() { return QStringLiteral("Tabela de Taxa de CO₂ (L/h) por Pessoa"); }

// The order is a contract with co2_data(): age band, activity, rate. Moving a heading means moving
// the same cell in each of the six rows.
QStringList co2_headings() {
  return {QStringLiteral("Faixa Etária"), QStringLiteral("Atividade"),
          QStringLiteral("Taxa de CO₂ (L/h)")};
}

// The rate ranges have a hyphen-minus between spaces; an age band is written out on each row.
QList<QStringList> co2_data() {
  // Three age bands with two activities each, the sedentary row before the light one. The rates
  // are text, not numbers: code that wanted to calculate with them would have to split "7.0 - 8.0"
  // at the hyphen first. The 7 L/h per person in examples 2 and 5 equals the lower end of the row
  // for sedentary adults, so look at those examples too when that row changes.
  return {
      {QStringLiteral("Crianças (5-10 anos)"), QStringLiteral("Sedentário"),
       QStringLiteral("4.0 - 5.0")},
      {QStringLiteral("Crianças (5-10 anos)"), QStringLiteral("Atividade leve"),
       QStringLiteral("6.0 - 7.0")},
      {QStringLiteral("Adolescentes (10-17)"), QStringLiteral("Sedentário"),
       QStringLiteral("6.0 - 7.5")},
      {QStringLiteral("Adolescentes (10-17)"), QStringLiteral("Atividade leve"),
       QStringLiteral("8.0 - 9.0")},
      {QStringLiteral("Adultos (18-65)"), QStringLiteral("Sedentário"),
       QStringLiteral("7.0 - 8.0")},
      {QStringLiteral("Adultos (18-65)"), QStringLiteral("Atividade leve"),
       QStringLiteral("9.0 - 12.0")},
  };
}

QString ach_caption() { return QStringLiteral("Tabela de Trocas de Ar por Hora (ACH)"); }

// These headings pair by position with the cells of ach_data(): room condition, suggested rate,
// remark. A row with a cell too few or too many would no longer fit them.
QStringList ach_headings() {
  return {QStringLiteral("Condições do Ambiente"), QStringLiteral("ACH Sugerido"),
          QStringLiteral("Observação")};
}

// Unlike the emission rates, these ranges have an en dash between spaces.
QList<QStringList> ach_data() {
  // The rows are grouped by situation and not sorted by value: doors and windows first, then air
  // conditioning, then forced ventilation, then large busy places. That is why "1.0 – 1.3" comes
  // after "1.8 – 2.2". The first row has an upper limit, "≤ 0.5", instead of a range, so the
  // middle column cannot be taken apart as two numbers in every row.
  return {
      {QStringLiteral("Ambiente totalmente fechado (sem janelas ou portas abertas)"),
       QStringLiteral("≤ 0.5"),
       QStringLiteral("Baixa renovação de ar, CO₂ tende a se acumular rapidamente")},
      {QStringLiteral("Apenas porta aberta (sem janelas abertas)"), QStringLiteral("1.2 – 1.5"),
       QStringLiteral("Baseado nos dados coletados, valores mais próximos da dispersão real")},
      {QStringLiteral("Apenas janela aberta (sem portas abertas)"), QStringLiteral("1.5 – 1.8"),
       QStringLiteral("Maior dispersão, dependendo do vento e circulação do ambiente")},
      {QStringLiteral("Porta e janela abertas"), QStringLiteral("1.8 – 2.2"),
       QStringLiteral("Ventilação cruzada aumenta a eficiência da renovação do ar")},
      {QStringLiteral("Ar-condicionado ligado sem ventilação externa"), QStringLiteral("1.0 – 1.3"),
       QStringLiteral("Renovação limitada, o CO₂ pode permanecer elevado")},
      {QStringLiteral("Ar-condicionado ligado + portas abertas"), QStringLiteral("1.5 – 1.8"),
       QStringLiteral(
           "O fluxo de ar mecânico melhora a dispersão, mas depende da ventilação natural")},
      {QStringLiteral("Ar-condicionado ligado + janelas abertas"), QStringLiteral("2.0 – 2.5"),
       QStringLiteral("Renovação mais eficiente, principalmente em salas amplas")},
      {QStringLiteral("Ventilação mecânica forçada (exaustores, ventiladores)"),
       QStringLiteral("2.5 – 3.5"),
       QStringLiteral("Renovação acelerada, dependendo do fluxo de ar direcionado")},
      {QStringLiteral("Ventilação mecânica + janelas abertas"), QStringLiteral("3.5 – 5.0"),
       QStringLiteral("Condição ideal para dispersão eficiente do CO₂")},
      {QStringLiteral("Laboratórios, auditórios e locais com grande circulação de ar"),
       QStringLiteral("5.0 – 10.0"),
       QStringLiteral("Necessário maior ACH devido à alta ocupação e produção de CO₂")},
  };
}

QString formulas_title_text() { return QStringLiteral("Fórmulas Utilizadas"); }

// The formula lines write "CO2" with a plain digit and use ASCII operators; only the headings
// use the subscript. They are display text, not the model's definition.
QString formulas_text() {
  // The second line of the first formula starts with 15 spaces, the width of "   ACH_total = ", so
  // its bracket stands under ACH_base in a fixed-pitch font. Formula 4 is formula 3 without the
  // generation term. The division by 60 turns hourly rates into a change per minute: with 0.7
  // changes per hour, 600 ppm inside and 400 ppm outside, removal is 0.7 * 200 / 60, about 2.33
  // ppm per minute. When inside and outside are equal, the removal term is zero.
  return QStringLiteral(
      "\n"
      "1. ACH Ajustado:\n"
      "   ACH_total = ACH_base + (Abertura_da_porta * Área_da_porta * Fator_porta) +\n"
      "               (Abertura_da_janela * Área_da_janela * Fator_janela)\n"
      "\n"
      "2. Geração de CO₂:\n"
      "   CO2_gerado = Taxa_CO2 * Ocupantes * (Tempo / 60)\n"
      "\n"
      "3. Simulação de Acúmulo:\n"
      "   dC/dt = (CO2_gerado / 60) - (ACH_total * (CO2_atual - CO2_externo) / 60)\n"
      "\n"
      "4. Simulação de Dispersão:\n"
      "   dC/dt = -(ACH_total * (CO2_atual - CO2_externo) / 60)\n");
}

QString example_title_text() { return QStringLiteral("Exemplo de Cálculo"); }

// Examples 1 to 4 form a chain, so a new figure early on has to be carried through the later ones.
// Example 1 gives 0,1 + 0,3 on top of 0,3, that is 0,7; example 2 gives 700 ppm/h, or 11,67 per
// minute. Example 3 takes both and finds 11,67 – 2,33 = 9,34, which example 4 multiplies by 60 to
// reach 560,4 and a final 1160,4 ppm. Example 5 has its own inputs: 2,33 – 30 gives -27,67 per
// minute, and ten minutes bring 1000 down to about 723.
QString example_text() {
  // One entry per block. The examples write numbers with a decimal comma, "×" for
  // multiplication and the en dash for subtraction.
  const QList<QStringList> blocks = {
      // Example 1: the adjusted air-change rate.
      {QStringLiteral("####  EXEMPLO 1: Cálculo do ACH Ajustado")},
      {QStringLiteral("   Parâmetros:")},
      {QStringLiteral("* ACH base: 0,3 trocas/h"), QStringLiteral("* Porta (Abertura): 50% (0,5)"),
       QStringLiteral("* Área: 2,0 m²"), QStringLiteral("* Fator (Fp): 0,1"),
       QStringLiteral("* Janela (Abertura): 50% (0,5)"), QStringLiteral("* Área: 6,0 m²"),
       QStringLiteral("* Fator (Fj): 0,1"),
       QStringLiteral("* Ar-condicionado: Desligado (caso ligado, adiciona 0,1 ao resultado)")},
      {QStringLiteral("   Cálculo:")},
      {QStringLiteral("Contribuição da porta: 0,5 × 2,0 × 0,1 = 0,1")},
      {QStringLiteral("Contribuição da janela:\u20030,5 × 6,0 × 0,1 = 0,3")},
      {QStringLiteral("ACH ajustado:"),
       QStringLiteral("\u2003\u2003ACH_total = ACH base + contribuição da porta + contribuição "
                      "da janela"),
       QStringLiteral("\u2003\u2003ACH_total = 0,3 + 0,1 + 0,3 = 0,7 trocas/h")},
      {QStringLiteral("     Nota: Se o ar-condicionado estiver ligado, o ACH_total passa a ser "
                      "0,7 + 0,1 = 0,8 trocas/h.")},

      // Example 2: the generation of CO₂.
      {QStringLiteral("#### EXEMPLO 2: Cálculo da Geração de CO₂")},
      {QStringLiteral("   Parâmetros:")},
      {QStringLiteral("* Taxa de emissão de CO₂: 7 L/h/pessoa"),
       QStringLiteral("* Número de ocupantes: 5"), QStringLiteral("* Volume do ambiente: 50 m³")},
      {QStringLiteral("   Cálculo:")},
      {QStringLiteral("Aplicando a fórmula:"),
       QStringLiteral("\u2003\u2003CO₂_gerado (ppm/h) = (Taxa_CO₂ × Ocupantes × 1000) / Volume")},
      {QStringLiteral("Substituindo os valores:"),
       QStringLiteral("\u2003\u2003CO₂_gerado (ppm/h) = (7 × 5 × 1000) / 50 = 35\u202F000 / 50 = "
                      "700 ppm/h")},
      {QStringLiteral("Em termos de geração por minuto:"),
       QStringLiteral("\u2003\u2003700 / 60 ≈ 11,67 ppm/min")},

      // Example 3: the change of concentration in one minute.
      {QStringLiteral("#### EXEMPLO 3: Variação da Concentração de CO₂ (Acúmulo e Dispersão)"),
       QStringLiteral("Nesta simulação, a equação considera tanto a geração interna de CO₂ quanto "
                      "a remoção pelo ACH ajustado.")},
      {QStringLiteral("   Parâmetros:")},
      {QStringLiteral("* ACH_total: 0,7 trocas/h (do Exemplo 1)"),
       QStringLiteral("* CO₂ gerado: 700 ppm/h (ou 11,67 ppm/min, do Exemplo 2)"),
       QStringLiteral("* Concentração atual (CO₂_atual): 600 ppm"),
       QStringLiteral("* Concentração externa (CO₂_externo): 400 ppm")},
      {QStringLiteral("   Cálculo da variação em 1 minuto:")},
      {QStringLiteral("Termo de geração: 11,67 ppm/min")},
      {QStringLiteral("Termo de remoção:"),
       QStringLiteral("\u2003\u2003(ACH_total × (CO₂_atual – CO₂_externo)) / 60"),
       QStringLiteral("\u2003\u2003= (0,7 × (600 – 400)) / 60"),
       QStringLiteral("\u2003\u2003= (0,7 × 200) / 60"),
       QStringLiteral("\u2003\u2003= 140 / 60 ≈ 2,33 ppm/min")},
      {QStringLiteral("Variação líquida (dC/dt):"),
       QStringLiteral("\u2003\u2003dC/dt = 11,67 – 2,33 ≈ 9,34 ppm/min")},
      {QStringLiteral("Interpretação:"),
       QStringLiteral("Após 1 minuto, a concentração de CO₂ passaria de 600 ppm para "
                      "aproximadamente 609,34 ppm, desde que as condições se mantenham "
                      "constantes.")},

      // Example 4: the estimate for 60 minutes.
      {QStringLiteral("#### EXEMPLO 4: Evolução da Concentração em 60 Minutos"),
       QStringLiteral("Com os mesmos parâmetros e a variação calculada acima, é possível prever "
                      "como a concentração evolui ao longo do tempo.")},
      {QStringLiteral("   Cenário Simplificado:")},
      {QStringLiteral("* Concentração inicial: 600 ppm"),
       QStringLiteral("* Variação média: ≈ 9,34 ppm/min")},
      {QStringLiteral("   Estimativa para 60 minutos:")},
      {QStringLiteral("* Aumento total em 60 minutos:\u20039,34 ppm/min × 60 min ≈ 560,4 ppm"),
       QStringLiteral("* Concentração final estimada: 600 ppm + 560,4 ppm ≈ 1160,4 ppm")},
      // The first line ends with a space: the sentence goes on in the next line.
      {QStringLiteral("## Observação: Este cálculo é aproximado; na simulação real, a evolução "
                      "pode ser diferente, pois o CO₂ é atualizado continuamente, "),
       QStringLiteral("mas o exemplo mostra como os parâmetros contribuem para o acúmulo e a "
                      "dispersão.")},

      // Example 5: dispersion under strong ventilation.
      {QStringLiteral("#### EXEMPLO 5: Dispersão de CO₂")},
      {QStringLiteral("   Cenário:")},
      {QStringLiteral("Ventilação intensa:")},
      {QStringLiteral("* ACH_total: 3,0 trocas/h (valor que pode ser alcançado, por exemplo, com "
                      "portas e janelas totalmente abertas e/ou ventilação mecânica eficiente)")},
      {QStringLiteral("Geração de CO₂:")},
      {QStringLiteral("* Taxa de emissão de CO₂: 7 L/h/pessoa"),
       QStringLiteral("* Número de ocupantes: 1 (apenas um ocupante gerando CO₂)")},
      {QStringLiteral("Ambiente:")},
      {QStringLiteral("* Volume: 50 m³"),
       QStringLiteral("* Concentração inicial (C_atual): 1000 ppm"),
       QStringLiteral("* Concentração externa (C_externo): 400 ppm")},
      {QStringLiteral("   Cálculos:")},
      {QStringLiteral("Geração interna de CO₂:")},
      {QStringLiteral("* Utilizando a fórmula:"),
       QStringLiteral("CO₂ gerado (ppm/h) = (Taxa CO₂ × Ocupantes × 1000) / Volume")},
      {QStringLiteral("* Substituindo os valores:"),
       QStringLiteral("CO₂ gerado (ppm/h) = (7 × 1 × 1000) / 50 = 140 ppm/h")},
      {QStringLiteral("* Convertendo para ppm/min:"),
       QStringLiteral("140 ppm/h ÷ 60 ≈ 2,33 ppm/min")},
      {QStringLiteral("Remoção do CO₂ pela ventilação:")},
      {QStringLiteral("* Utilizando a fórmula:"),
       QStringLiteral("Remoção (ppm/min) = (ACH_total × (C_atual – C_externo)) / 60")},
      {QStringLiteral("* Substituindo os valores:"),
       QStringLiteral("Remoção = (3,0 × (1000 – 400)) / 60"),
       QStringLiteral("Remoção = (3,0 × 600) / 60"),
       QStringLiteral("Remoção = 1800 / 60 = 30 ppm/min")},
      {QStringLiteral("Variação líquida da concentração (dC/dt):")},
      {QStringLiteral("* A fórmula que descreve a variação é:"),
       QStringLiteral(
           "dC/dt = (CO₂ gerado (ppm/h) / 60) – (ACH_total × (C_atual – C_externo)) / 60")},
      // The only negative number keeps the ASCII hyphen-minus.
      {QStringLiteral("* Substituindo os valores:"), QStringLiteral("dC/dt = 2,33 – 30"),
       QStringLiteral("dC/dt ≈ -27,67 ppm/min")},
      {QStringLiteral("## Interpretação: O sinal negativo indica que, neste cenário, a "
                      "concentração de CO₂ no ambiente está diminuindo."),
       QStringLiteral("                  Partindo de 1000 ppm, a concentração cai cerca de "
                      "27,67 ppm a cada minuto."),
       QStringLiteral("                  Após 10 minutos, a redução acumulada seria de "
                      "aproximadamente 27,67 × 10 ≈ 277 ppm, "),
       QStringLiteral("                  e a concentração ficaria próxima de 723 ppm.")},

      // The closing paragraph.
      {QStringLiteral("Mesmo com uma pequena geração interna de CO₂ (um único ocupante), "),
       QStringLiteral("uma ventilação eficiente (ACH_total de 3,0 trocas/h) remove o gás de forma "
                      "significativa, "),
       QStringLiteral("fazendo com que a concentração interna se aproxime do valor externo ao "
                      "longo do tempo.")},
  };

  // Joining happens in two steps, because lines within a block are one line feed apart while
  // blocks are two apart. This list holds the result of the first step, one string per block.
  QStringList joined;
  // The final length is known, so the list gets its room once instead of growing; the text would
  // be the same without this.
  joined.reserve(blocks.size());
  // join() puts the line feed only between lines, so a block of one line passes unchanged and no
  // block ends in a break of its own.
  for (const QStringList& block : blocks) joined.append(block.join(QLatin1Char('\n')));
  // The breaks at both ends have to be added here, since join() sets its separator only between
  // blocks. Two blocks {A} and {B, C} become "\nA\n\nB\nC\n\n".
  return QLatin1Char('\n') + joined.join(QStringLiteral("\n\n")) + QStringLiteral("\n\n");
}

QString references_caption() { return QStringLiteral("Referências"); }

// Each entry is one long line without breaks inside it, so wrapping is left to whatever shows the
// text.
QString references_text() {
  // Where an entry is split over several literals, a space between words must stand at the end of
  // a piece, and the web address must continue without one. Do not pass this text through
  // QString::arg(): it would take the %20 in the address for a place marker.
  return QStringLiteral(
      "\n"
      "Persily A, de Jonge L. Carbon dioxide generation rates for building occupants. Indoor "
      "Air. 2017 Sep;27(5):868-879. doi: 10.1111/ina.12383. Epub 2017 Apr 27. PMID: 28321932; "
      "PMCID: PMC5666301.\n"
      "\n"
      "ASHRAE. Dióxido de carbono em ambientes internos. Atlanta: ASHRAE, 2022. Disponível em: "
      "https://www.ashrae.org/file%20library/about/position%20documents/"
      "pd_indoorcarbondioxide_2022.pdf. Acesso em: 23 nov. 2024.\n");
}

}  // namespace orvasta
