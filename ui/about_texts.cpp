/*
 * Supplies the Portuguese wording that build_about_tab puts into the labels of the "Sobre" tab.
 * The captions and the long texts are fixed literals, while the team's line and the citation are
 * put together at each call from a Maker, leaving out an optional part that is empty. Those two
 * also have a form without arguments, which passes `maker`. Nothing is kept between calls, so
 * their order is free.
 */
#include "ui/about_texts.h"

#include "orvasta/version.h"

namespace orvasta {

QString about_title_text() { return QStringLiteral("SOBRE O SIMULADOR"); }
QString factors_caption() { return QStringLiteral("Fatores Considerados"); }
QString objective_caption() { return QStringLiteral("Objetivo do Projeto"); }
QString devs_caption() { return QStringLiteral("Desenvolvedores"); }
QString authors_caption() { return QStringLiteral("Citação do OrvASTA"); }

// The first and third lines end with a space, as the sentences were written to run on.
QString intro_text() {
  return QStringLiteral(
      "O OrvASTA é uma ferramenta inovadora desenvolvida para simular a concentração de dióxido "
      "de carbono (CO₂) em ambientes internos. Baseado em um conjunto de equações que consideram "
      "a renovação do ar (ACH) e a geração de CO₂ pelos ocupantes, \n"
      "\n"
      "O simulador permite avaliar como diferentes condições de ventilação influenciam a "
      "qualidade do ar. \n"
      "\n"
      "Esta ferramenta é útil para fins educativos, de pesquisa e análise técnica, auxiliando na "
      "compreensão dos processos de ventilação e seu impacto na saúde dos ocupantes.\n");
}

QString factors_text() {
  // Adjacent literals join with nothing between them, so "portas " needs its final space before "e
  // janelas"; only \n starts a new line.
  return QStringLiteral(
      "1. Geração de CO₂ pelos Ocupantes:\n"
      "   - Baseada na taxa de emissão (L/h) ajustada por idade e nível de atividade.\n"
      "\n"
      "2. Renovação de Ar (ACH - Trocas de Ar por Hora):\n"
      "   - Determina quantas vezes o ar é trocado em uma hora, considerando aberturas de portas "
      "e janelas, além do impacto do ar-condicionado.\n"
      "\n"
      "3. Concentração Externa de CO₂:\n"
      "   - Valor de referência para comparação com a qualidade do ar interno.\n");
}

QString objective_text() {
  return QStringLiteral(
      "O principal objetivo do OrvASTA é proporcionar uma compreensão prática dos efeitos da "
      "ventilação na qualidade do ar. \n"
      "\n"
      "Ao simular diferentes cenários, o usuário pode visualizar como variáveis como a abertura "
      "de portas/janelas, o uso do ar-condicionado, \n"
      "\n"
      "e a quantidade de ocupantes influenciam a concentração de CO₂ no ambiente, auxiliando na "
      "tomada de decisões para melhoria do conforto e da saúde.\n");
}

QString devs_text(const Maker& who) {
  QString line = QString::fromUtf8(who.team);
  // Tests the first character, so an empty contact leaves the team alone without a dangling ": ",
  // but a null pointer must not be passed.
  if (*who.contact) line += QStringLiteral(": ") + QString::fromUtf8(who.contact);
  return line;
}

QString devs_text() { return devs_text(maker); }

// The team is decoded before toUpper(), so accented letters are capitalised too. arg() binds to
// the literal alone, before the +, so a "%1" in the team's name would stay as it is.
QString abnt_citation_text(const Maker& who) {
  // A team is cited as a collective author: its name in capitals.
  QString citation = QString::fromUtf8(who.team).toUpper() +
                     QStringLiteral(". OrvASTA: Simulador de Concentração de CO₂. Versão: %1, %2.")
                         .arg(QLatin1String(cited_version_text), QLatin1String(release_date_text));
  // With an empty homepage the citation ends at the date's full stop.
  if (*who.homepage) {
    citation +=
        QStringLiteral(" Disponível em: ") + QString::fromUtf8(who.homepage) + QLatin1Char('.');
  }
  return citation;
}

QString abnt_citation_text() { return abnt_citation_text(maker); }

}  // namespace orvasta
