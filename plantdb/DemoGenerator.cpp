#include "plantdb/DemoGenerator.h"

#include "plantdb/DemoCattle.h"
#include "plantdb/DemoInsert.h"
#include "plantdb/DemoMasterData.h"
#include "plantdb/DemoPayables.h"
#include "plantdb/DemoRandom.h"
#include "plantdb/DemoRawMaterial.h"

#include <cmath>

namespace plantdb {

namespace {

// At scale 1 the busiest company settles about this many purchases a month
// (26 working days) and enters this many raw-material invoices a working day.
constexpr double kPurchasesPerMonth = 90.0;
constexpr double kInvoicesPerDay = 1.6;

// A daily count around mean: the mean itself varies from day to day and the
// fraction decides one more.
int dailyCount(DemoRandom& random, double mean)
{
    const double today = mean * random.between(0.7, 1.3);
    const int whole = int(std::floor(today));
    return whole + (random.unit() < today - whole ? 1 : 0);
}

} // namespace

DemoGenerator::DemoGenerator(QSqlDatabase& db, const DemoOptions& options) : m_db(db), m_options(options) {}

void DemoGenerator::run()
{
    const QDate today = m_options.today;
    if (!today.isValid())
        throw PlantDbError(QStringLiteral("The demo needs a valid date for today"));
    DemoRandom random(m_options.seed);

    const DemoCatalog catalog = DemoMasterData(m_db, random).write(m_options.companies);
    DemoPayables payables(m_db, today);
    DemoCattle cattle(m_db, random, catalog, payables, today);
    DemoRawMaterial rawMaterial(m_db, random, catalog, payables, today);

    const int days = qMax(1, int(std::lround(m_options.years * 365.0)));
    const double scale = qMax(0.0, m_options.scale);
    for (QDate day = today.addDays(1 - days); day <= today; day = day.addDays(1)) {
        // No slaughter on Sundays, except that today always has some.
        const bool working = day.dayOfWeek() != Qt::Sunday || day == today;
        const bool monthEnd = day.day() == day.daysInMonth();
        for (const DemoCatalog::Company& company : catalog.companies) {
            const double activity = company.activity * scale;
            int purchases = working ? dailyCount(random, kPurchasesPerMonth / 26.0 * activity) : 0;
            int invoices = working ? dailyCount(random, kInvoicesPerDay * activity) : 0;
            if (day == today) {
                purchases = qMax(1, purchases);
                invoices = qMax(1, invoices);
            }
            cattle.day(company, day, purchases);
            rawMaterial.day(company, day, invoices, monthEnd);
        }
    }
    writePendingInconsistencies();
}

void DemoGenerator::writePendingInconsistencies()
{
    // Left pending by an online posting, so the review window has rows to
    // show the first time an accounting failure is reported.
    DemoInsert pending(m_db, QStringLiteral("talvo_fis.INCONSISTENCIA_PENDENTE"),
                       {"CODIGO_EMPRESA", "DATA", "CHAVE", "ESPECIE", "DOCUMENTO", "DESCRICAO_ERRO"});
    const QVariant today = DemoInsert::date(m_options.today);
    pending.row({1, today, 1, "ACERTO GADO", "ACERTO 1",
                 "Conta contábil não encontrada para o evento de compra de gado da empresa 1."});
    pending.row({1, today, 2, "ACERTO GADO", "ACERTO 2",
                 "Centro de custo inativo na data do lançamento."});
    pending.row({1, today, 3, "NOTA ENTRADA", "NF 1",
                 "Lançamento não contabilizado: o histórico padrão da operação de entrada de matéria-prima "
                 "não foi cadastrado para a empresa, a conta de fornecedores não está ligada ao grupo "
                 "contábil do fornecedor e o período contábil da data de entrada está fechado para lançamentos. "
                 "Revise o cadastro de históricos, o grupo contábil do fornecedor e a abertura do período "
                 "antes de reprocessar a contabilização online desta nota."});
}

} // namespace plantdb
