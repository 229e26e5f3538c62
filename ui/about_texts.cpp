#include "ui/about_texts.h"

#include <array>

#include "orvasta/version.h"

namespace orvasta {
namespace {

bool is_particle(const QString& name) {
  static constexpr std::array<QStringView, 6> particles = {u"de",  u"da",  u"do",
                                                           u"dos", u"das", u"e"};
  for (QStringView particle : particles)
    if (name.compare(particle, Qt::CaseInsensitive) == 0) return true;
  return false;
}

}  // namespace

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

QString devs_text(std::span<const Developer> people) {
  QStringList entries;
  for (const Developer& person : people)
    entries.append(QString::fromUtf8(person.full_name) + QStringLiteral(": ") +
                   QString::fromUtf8(person.email));
  return entries.join(QStringLiteral("\n\n"));
}

QString devs_text() { return devs_text(developers); }

QString citation_author(const QString& full_name) {
  const QStringList names = full_name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (names.isEmpty()) return {};
  QString author = names.last().toUpper();
  if (names.size() == 1) return author;
  author += QStringLiteral(", ") + names.first();
  for (qsizetype i = 1; i + 1 < names.size(); ++i) {
    if (is_particle(names[i])) continue;
    author += QLatin1Char(' ') + names[i].first(1) + QLatin1Char('.');
  }
  return author;
}

QString citation_authors(std::span<const Developer> people) {
  QStringList authors;
  for (const Developer& person : people)
    authors.append(citation_author(QString::fromUtf8(person.full_name)));
  QString list = authors.join(QStringLiteral("; "));
  // An author without further names ends in the given name; the list still ends with a point.
  if (!list.endsWith(QLatin1Char('.'))) list += QLatin1Char('.');
  return list;
}

QString abnt_citation_text(std::span<const Developer> people, const QString& address) {
  return citation_authors(people) +
         QStringLiteral(
             " OrvASTA: Simulador de Concentração de CO₂. Versão: %1, %2. "
             "Disponível em: ")
             .arg(QLatin1String(version_text), QLatin1String(release_date_text)) +
         address + QLatin1Char('.');
}

QString abnt_citation_text() {
  return abnt_citation_text(developers, QString::fromUtf8(project_address));
}

}  // namespace orvasta
