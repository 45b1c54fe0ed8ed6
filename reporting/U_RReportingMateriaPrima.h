#pragma once
#include <QDialog>

// The raw-material reporting window.
class TF_RReportingMateriaPrima : public QDialog {
    Q_OBJECT
public:
    explicit TF_RReportingMateriaPrima(QWidget* owner = nullptr);
};

// The most recently created reporting window (not cleared when it is freed).
extern TF_RReportingMateriaPrima* F_RReportingMateriaPrima;
