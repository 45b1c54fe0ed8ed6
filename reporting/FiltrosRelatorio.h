#pragma once
#include <QDate>
#include <QString>

// What a report run hands to its queries. Codes are doubles because the
// queries bind them as floats; 0 means "all" for every code, "E" for the state.
struct FiltrosRelatorio {
    double CodigoEmpresa = 0;
    QDate DataInicial;
    QDate DataFinal;
    // Analytical report only.
    double CodigoFornecedor = 0;
    double IdEspecieGado = 0;
    double Cidade = 0;
    double CodigoProduto = 0;
    QString UF = QStringLiteral("E");
};
