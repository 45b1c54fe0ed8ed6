#include "reporting/CaixaEmpresa.h"

#include "platform/db/SearchKey.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

// The name after the code prefix "(NN) - ".
QString nomeDoItem(const QString& texto)
{
    static const QString separador = QStringLiteral(") - ");
    const int fim = texto.indexOf(separador);
    return fim < 0 ? texto : texto.mid(fim + separador.size());
}

} // namespace

CaixaEmpresa::CaixaEmpresa(QWidget* parent) : QComboBox(parent) {}

int CaixaEmpresa::itemProcurado(const QString& digitado) const
{
    const QString procurado = tdb::searchKey(digitado);
    if (procurado.isEmpty())
        return -1;
    // The start of the whole text first (the code as the list shows it),
    // then the start of the name, then anywhere.
    const auto primeiro = [&](auto casa) {
        for (int i = 0; i < count(); ++i) {
            if (casa(tdb::searchKey(itemText(i))))
                return i;
        }
        return -1;
    };
    int achado = primeiro([&](const QString& texto) { return texto.startsWith(procurado); });
    if (achado < 0)
        achado = primeiro([&](const QString& texto) { return nomeDoItem(texto).startsWith(procurado); });
    if (achado < 0)
        achado = primeiro([&](const QString& texto) { return texto.contains(procurado); });
    return achado;
}

void CaixaEmpresa::keyPressEvent(QKeyEvent* event)
{
    const QString texto = event->text();
    const bool comando = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (comando || texto.isEmpty() || !texto.at(0).isPrint()) {
        QComboBox::keyPressEvent(event);
        return;
    }
    if (!m_ultimaTecla.isValid() || m_ultimaTecla.elapsed() > QApplication::keyboardInputInterval())
        m_digitado.clear();
    // A space inside a name is part of it; on its own it opens the list.
    if (m_digitado.isEmpty() && event->key() == Qt::Key_Space) {
        QComboBox::keyPressEvent(event);
        return;
    }
    m_ultimaTecla.restart();
    m_digitado += texto;
    const int achado = itemProcurado(m_digitado);
    if (achado >= 0)
        setCurrentIndex(achado);
    event->accept();
}
