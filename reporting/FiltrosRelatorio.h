#pragma once
#include <QDate>
#include <QString>

// What a drill-down from a line of the summary adds to the analytical
// report's filters; the window's own filters never set it. By default it
// narrows nothing.
struct FiltroDetalhe {
    // Which blocks of the analytical report keep their lines: the slaughter
    // ("A"), the purchases ("C") or both (empty).
    QString Tipo;
    // The slaughter of every species of one sex, species group and kind, as
    // the summary groups them. Sexo "*" stands for a species without sex.
    bool PorEspecie = false;
    QString Sexo;
    double IdGrupoEspecie = 0;
    double IdGenero = 0;
    // Lines whose payment term (an empty term counts as 0) lies in
    // [PrazoInicial, PrazoFinal], both whole days.
    bool PorPrazo = false;
    double PrazoInicial = 0;
    double PrazoFinal = 0;
};

// What a report run hands to its queries. Codes are doubles because the
// queries bind them as floats; 0 means "all" for every code, "E" for the state.
// A product code is a string of up to 20 digits in the plant, more than a
// double holds: it travels as its digits.
struct FiltrosRelatorio {
    double CodigoEmpresa = 0;
    QDate DataInicial;
    QDate DataFinal;
    // Analytical report only.
    double CodigoFornecedor = 0;
    double IdEspecieGado = 0;
    double Cidade = 0;
    QString CodigoProduto = QStringLiteral("0");
    QString UF = QStringLiteral("E");
    FiltroDetalhe Detalhe;
};
