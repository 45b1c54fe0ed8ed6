#include "reporting/JanelaGradePrazo.h"

#include "platform/app/Application.h"
#include "platform/app/Dialogs.h"
#include "platform/app/FormatSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>

const QString TGradePrazoPagamento::PerguntaExcluir = QStringLiteral("Excluir registro?");

namespace {

bool vazio(const QVariant& valor)
{
    return valor.isNull() || !valor.isValid() || valor.toString().isEmpty();
}

bool mesmoValor(const QVariant& a, const QVariant& b)
{
    if (vazio(a) || vazio(b))
        return vazio(a) && vazio(b);
    return a.typeId() == b.typeId() ? a == b : a.toString() == b.toString();
}

bool colunaNumerica(const QModelIndex& index)
{
    const auto* modelo = qobject_cast<const tdb::DataSetModel*>(index.model());
    const QString campo = modelo ? modelo->fieldName(index.column()) : QString();
    return campo.compare(QLatin1String("VALOR_INICIAL"), Qt::CaseInsensitive) == 0
        || campo.compare(QLatin1String("VALOR_FINAL"), Qt::CaseInsensitive) == 0;
}

// The grid's view of the bracket dataset. The base model resets itself on
// every change of the dataset, which closes the cell editor each time a row
// enters edit or is posted; here only a change in the number of rows resets,
// other changes repaint. Values equal to what the cell holds are not written,
// so passing through a cell does not put its row in edit.
class ModeloGradePrazo : public tdb::DataSetModel {
public:
    ModeloGradePrazo(tdb::DataSet* prazos, QObject* parent) : DataSetModel(prazos, parent), m_prazos(prazos)
    {
        disconnect(prazos, nullptr, this, nullptr);
        connect(prazos, &tdb::DataSet::dataChanged, this, [this] { dadosMudaram(); });
        connect(prazos, &tdb::DataSet::stateChanged, this, [this] { dadosMudaram(); });
        connect(prazos, &tdb::DataSet::cellChanged, this, [this](int row, int column) { celulaMudou(row, column); });
        connect(prazos, &tdb::DataSet::currentChanged, this, [this] { indicadorMudou(); });
        m_linhas = prazos->rowCount();
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole || !index.isValid())
            return false;
        if (mesmoValor(data(index, Qt::EditRole), value))
            return true;
        bool gravou = false;
        tapp::guarded(this, [&] { gravou = DataSetModel::setData(index, value, role); });
        return gravou;
    }

private:
    void dadosMudaram()
    {
        if (!m_prazos->active() || m_prazos->rowCount() != m_linhas) {
            beginResetModel();
            m_linhas = m_prazos->active() ? m_prazos->rowCount() : 0;
            endResetModel();
            return;
        }
        if (m_linhas > 0)
            emit dataChanged(index(0, 0), index(m_linhas - 1, columnCount() - 1));
        indicadorMudou();
    }

    void celulaMudou(int row, int column)
    {
        for (int c = 0; c < columnCount(); ++c) {
            if (fieldIndex(c) == column)
                emit dataChanged(index(row, c), index(row, c));
        }
    }

    void indicadorMudou()
    {
        if (m_linhas > 0)
            emit headerDataChanged(Qt::Vertical, 0, m_linhas - 1);
    }

    tdb::DataSet* m_prazos;
    int m_linhas = 0;
};

// Cell editors: a plain line edit, numbers only in the bound columns (the
// process decimal separator, no thousands separator). The grid sees each key
// before the editor.
class DelegadoGradePrazo : public QStyledItemDelegate {
public:
    explicit DelegadoGradePrazo(TGradePrazoPagamento* grade) : QStyledItemDelegate(grade), m_grade(grade) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        if (colunaNumerica(index)) {
            const QString separador = QRegularExpression::escape(tapp::FormatSettings::process().decimalSeparator);
            const QRegularExpression numero(QStringLiteral("^-?\\d{0,9}(%1\\d{0,4})?$").arg(separador));
            editor->setValidator(new QRegularExpressionValidator(numero, editor));
            editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        static_cast<QLineEdit*>(editor)->setText(tdb::displayText(index.data(Qt::EditRole)));
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const QString texto = static_cast<QLineEdit*>(editor)->text().trimmed();
        if (texto.isEmpty()) {
            model->setData(index, QVariant(), Qt::EditRole);
            return;
        }
        if (!colunaNumerica(index)) {
            model->setData(index, texto, Qt::EditRole);
            return;
        }
        // A lone sign or separator is no number yet: the cell keeps its value.
        QString ponto = texto;
        ponto.replace(tapp::FormatSettings::process().decimalSeparator, QLatin1Char('.'));
        bool ok = false;
        const double numero = ponto.toDouble(&ok);
        if (ok)
            model->setData(index, numero, Qt::EditRole);
    }

protected:
    bool eventFilter(QObject* editor, QEvent* event) override
    {
        // Only the grid with the focus takes typing: keys meant for another
        // control must never land in a cell the user is not looking at.
        const QEvent::Type tipo = event->type();
        if ((tipo == QEvent::KeyPress || tipo == QEvent::KeyRelease || tipo == QEvent::ShortcutOverride
             || tipo == QEvent::InputMethod)
            && QApplication::focusWidget() != editor)
            return true;
        if (tipo == QEvent::KeyPress && m_grade->TeclaDaGrade(static_cast<QKeyEvent*>(event)))
            return true;
        return QStyledItemDelegate::eventFilter(editor, event);
    }

private:
    TGradePrazoPagamento* m_grade;
};

} // namespace

TGradePrazoPagamento::TGradePrazoPagamento(tdb::DataSet& prazos, QWidget* parent) : QTableView(parent), m_prazos(prazos)
{
    auto* modelo = new ModeloGradePrazo(&prazos, this);
    const Qt::Alignment centro = Qt::AlignCenter;
    const Qt::Alignment direita = Qt::AlignRight | Qt::AlignVCenter;
    modelo->setColumns({
        {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), centro, Qt::AlignLeft | Qt::AlignVCenter},
        {QStringLiteral("VALOR_INICIAL"), QStringLiteral("Valor Inicial"), centro, direita},
        {QStringLiteral("VALOR_FINAL"), QStringLiteral("Valor Final"), centro, direita},
    });
    modelo->setEditable(true);
    setModel(modelo);
    setItemDelegate(new DelegadoGradePrazo(this));

    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(true);
    setShowGrid(true);
    setWordWrap(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setMinimumWidth(14);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);

    connect(modelo, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        tapp::guarded(this, [&] { antesDeReiniciar(); });
    });
    connect(modelo, &QAbstractItemModel::modelReset, this, [this] {
        tapp::guarded(this, [&] { depoisDeReiniciar(); });
    });
    connect(&prazos, &tdb::DataSet::currentChanged, this, [this](int row) {
        tapp::guarded(this, [&] { seguirDataset(row); });
    });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* antes, QWidget* agora) {
        tapp::guarded(this, [&] { focoMudou(antes, agora); });
    });
}

bool TGradePrazoPagamento::contem(const QWidget* widget) const
{
    return widget && (widget == this || isAncestorOf(widget));
}

void TGradePrazoPagamento::posicionar(int row, int column, bool comEditor)
{
    if (row < 0 || row >= model()->rowCount())
        return;
    // Moving the cell in code must not open an editor (and take the focus)
    // while the user works elsewhere in the window.
    const EditTriggers gatilhos = editTriggers();
    const bool semEditor = !comEditor || !contem(QApplication::focusWidget());
    if (semEditor)
        setEditTriggers(NoEditTriggers);
    setCurrentIndex(model()->index(row, qBound(0, column, model()->columnCount() - 1)));
    if (semEditor)
        setEditTriggers(gatilhos);
}

void TGradePrazoPagamento::antesDeReiniciar()
{
    // A reset destroys the open editor; were it still focused, the focus would
    // fall to the next control of the window and the grid would count as
    // left. What the editor shows is about to be replaced, so it is dropped.
    m_reiniciando = true;
    fecharEditor(false);
}

void TGradePrazoPagamento::depoisDeReiniciar()
{
    m_reiniciando = false;
    // The dataset may be halfway through the change that reset the grid (a
    // new row's empty values already shown on the row it started from): an
    // editor opened now could write them back into the wrong row. The editor
    // opens once the change is over.
    posicionar(m_prazos.recNo(), m_coluna, false);
    QMetaObject::invokeMethod(this, [this] { tapp::guarded(this, [&] { abrirEditor(); }); }, Qt::QueuedConnection);
}

void TGradePrazoPagamento::abrirEditor()
{
    if (!currentIndex().isValid())
        posicionar(m_prazos.recNo(), m_coluna);
    if (contem(QApplication::focusWidget()) && currentIndex().isValid() && state() != EditingState)
        edit(currentIndex());
}

void TGradePrazoPagamento::seguirDataset(int row)
{
    if (row >= 0 && currentIndex().row() != row)
        posicionar(row, m_coluna);
}

void TGradePrazoPagamento::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The base commits the editor of the cell being left before anything else.
    QTableView::currentChanged(current, previous);
    if (!current.isValid())
        return;
    m_coluna = current.column();
    if (current.row() != m_prazos.recNo())
        irParaLinha(current.row());
}

void TGradePrazoPagamento::irParaLinha(int row)
{
    const bool moveu = tapp::guarded(this, [&] { m_prazos.moveTo(row); });
    if (moveu)
        return;
    // The row being edited refused its post: go back to it, once the
    // selection model has finished announcing the move.
    QMetaObject::invokeMethod(this, [this] {
        tapp::guarded(this, [&] { posicionar(m_prazos.recNo(), m_coluna); });
    }, Qt::QueuedConnection);
}

void TGradePrazoPagamento::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    if (m_reiniciando)
        return;
    tapp::guarded(this, [&] { abrirEditor(); });
}

void TGradePrazoPagamento::focoMudou(QWidget* antes, QWidget* agora)
{
    if (!contem(antes) || contem(agora) || !agora || agora->window() != window())
        return;
    // What the cell holds is kept, and no editor stays open behind the
    // control the user went to.
    fecharEditor(true);
    if (m_prazos.state() == tdb::DataSet::State::Insert && !m_prazos.modified())
        m_prazos.cancel();
}

void TGradePrazoPagamento::fecharEditor(bool gravar)
{
    QWidget* editor = indexWidget(currentIndex());
    if (!editor)
        return;
    if (gravar)
        commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

bool TGradePrazoPagamento::naUltimaCelula() const
{
    const QModelIndex c = currentIndex();
    return !c.isValid() || (c.row() == model()->rowCount() - 1 && c.column() == model()->columnCount() - 1);
}

bool TGradePrazoPagamento::naPrimeiraCelula() const
{
    const QModelIndex c = currentIndex();
    return !c.isValid() || (c.row() == 0 && c.column() == 0);
}

void TGradePrazoPagamento::sairDaGrade(bool next)
{
    fecharEditor(true);
    QWidget::focusNextPrevChild(next);
}

bool TGradePrazoPagamento::focusNextPrevChild(bool next)
{
    if (next ? naUltimaCelula() : naPrimeiraCelula()) {
        sairDaGrade(next);
        return true;
    }
    return QTableView::focusNextPrevChild(next);
}

void TGradePrazoPagamento::ExcluirLinha()
{
    if (m_prazos.rowCount() == 0)
        return;
    const int resposta = tapp::Dialogs::instance().messageDlg(PerguntaExcluir, tapp::MsgType::Confirmation,
                                                              tapp::mbOK | tapp::mbCancel);
    if (resposta != tapp::mbOK)
        return;
    fecharEditor(false);
    m_prazos.deleteRow();
}

void TGradePrazoPagamento::InserirLinha()
{
    fecharEditor(true);
    m_prazos.insert();
    comecarLinhaNova();
}

void TGradePrazoPagamento::AcrescentarLinha()
{
    fecharEditor(true);
    // One untouched new row at a time, as the plant's grids do.
    if (m_prazos.state() == tdb::DataSet::State::Insert && !m_prazos.modified())
        return;
    m_prazos.append();
    comecarLinhaNova();
}

void TGradePrazoPagamento::comecarLinhaNova()
{
    // A new bracket is typed from its description on, whichever column the
    // key that made it came from.
    m_coluna = 0;
    posicionar(m_prazos.recNo(), m_coluna, false);
    QMetaObject::invokeMethod(this, [this] { tapp::guarded(this, [&] { abrirEditor(); }); }, Qt::QueuedConnection);
}

void TGradePrazoPagamento::CancelarLinha()
{
    fecharEditor(false);
    m_prazos.cancel();
    // A new row's cancel resets the grid, which opens the editor again by
    // itself; an edited row keeps its place and gets its editor back here.
    QMetaObject::invokeMethod(this, [this] { tapp::guarded(this, [&] { abrirEditor(); }); }, Qt::QueuedConnection);
}

TGradePrazoPagamento::Acao TGradePrazoPagamento::acaoDaTecla(const QKeyEvent& event) const
{
    const Qt::KeyboardModifiers mods = event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    switch (event.key()) {
    case Qt::Key_Delete:
        return mods == Qt::ControlModifier ? Acao::Excluir : Acao::Nenhuma;
    case Qt::Key_Insert:
        return mods == Qt::NoModifier ? Acao::Inserir : Acao::Nenhuma;
    case Qt::Key_Escape:
        return mods == Qt::NoModifier ? Acao::Cancelar : Acao::Nenhuma;
    case Qt::Key_Down:
        return mods == Qt::NoModifier && currentIndex().row() >= model()->rowCount() - 1 ? Acao::Acrescentar
                                                                                          : Acao::Nenhuma;
    case Qt::Key_Tab:
        return naUltimaCelula() ? Acao::SairAdiante : Acao::Nenhuma;
    case Qt::Key_Backtab:
        return naPrimeiraCelula() ? Acao::SairAtras : Acao::Nenhuma;
    default:
        return Acao::Nenhuma;
    }
}

bool TGradePrazoPagamento::TeclaDaGrade(QKeyEvent* event)
{
    const Acao acao = acaoDaTecla(*event);
    if (acao == Acao::Nenhuma)
        return false;
    // The key is used even when the action fails (a refused post): passing it
    // on would only repeat the action.
    tapp::guarded(this, [&] {
        switch (acao) {
        case Acao::Excluir: ExcluirLinha(); break;
        case Acao::Inserir: InserirLinha(); break;
        case Acao::Acrescentar: AcrescentarLinha(); break;
        case Acao::Cancelar: CancelarLinha(); break;
        case Acao::SairAdiante: sairDaGrade(true); break;
        case Acao::SairAtras: sairDaGrade(false); break;
        case Acao::Nenhuma: break;
        }
    });
    return true;
}

void TGradePrazoPagamento::keyPressEvent(QKeyEvent* event)
{
    if (TeclaDaGrade(event))
        return;
    QTableView::keyPressEvent(event);
}
