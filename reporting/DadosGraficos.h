#pragma once
#include "platform/db/Query.h"
#include "reporting/FiltrosRelatorio.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

// The data of the summary's chart page besides the split by bracket: the
// twelve calendar months that end with the period's last day (the last one
// cut at that day), with the slaughter's value per arroba by kind and the
// purchases' value. Months are numbered 1 (the oldest) to 12 (the period's).
// Lines are taken and priced as in the summary report: slaughter by the lot's
// date, purchases of reception types R, C and M by reception date, the last
// day up to its final second.
class DadosGraficos {
public:
    static constexpr int kMeses = 12;

    DadosGraficos();
    DadosGraficos(const DadosGraficos&) = delete;
    DadosGraficos& operator=(const DadosGraficos&) = delete;

    // MES, ID_GENERO, DESCRICAO_GENERO, VALOR_TOTAL, PESO_BRUTO, VALOR_ARROBA
    // (value x 15 / carcass weight, to the cent), one row per month and kind
    // that had slaughter.
    tdb::Query Q_AbateMensal;
    // MES, VALOR_COMPRA (to the cent), one row per month that had purchases.
    tdb::Query Q_ComprasMensal;

    // Runs both queries for the company and the final date of `filtros`.
    void Abrir(const FiltrosRelatorio& filtros);
    bool aberto() const { return m_dataFinal.isValid(); }

    // The first day of month `mes` (1 to 12) of the months ending in `dataFinal`.
    static QDate InicioMes(const QDate& dataFinal, int mes);
    // "MM/yyyy" for each month, oldest first.
    QStringList Meses() const;

    struct Especie {
        QString descricao;
        // Value per arroba by month; none where the kind had no carcass weight.
        std::array<std::optional<double>, kMeses> valorArroba;
    };
    // The kinds slaughtered in the twelve months, in the order of their code.
    std::vector<Especie> ValorArrobaPorEspecie() const;
    // The purchases' value by month; 0 for a month without purchases.
    std::array<double, kMeses> ValorCompraPorMes() const;

private:
    QDate m_dataFinal;
};
