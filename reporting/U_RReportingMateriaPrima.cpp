#include "reporting/U_RReportingMateriaPrima.h"

TF_RReportingMateriaPrima* F_RReportingMateriaPrima = nullptr;

TF_RReportingMateriaPrima::TF_RReportingMateriaPrima(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("F_RReportingMateriaPrima"));
    setWindowTitle(QStringLiteral("Reporting Matéria-Prima"));
}
