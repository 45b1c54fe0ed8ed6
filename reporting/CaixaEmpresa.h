#pragma once
#include <QComboBox>
#include <QElapsedTimer>
#include <QString>

class QKeyEvent;

// The company list of the reporting window ("(NN) - name" items). Typing
// selects as a clerk looks a company up: by the start of its text ("(02"),
// by the start of its name ("carnes") or else by any part of it, without
// regard to case or accents; letters typed in quick succession add up, as in
// any list.
class CaixaEmpresa : public QComboBox {
    Q_OBJECT
public:
    explicit CaixaEmpresa(QWidget* parent = nullptr);

    // The item that typed text selects; -1 when none.
    int itemProcurado(const QString& digitado) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_digitado;
    QElapsedTimer m_ultimaTecla;
};
