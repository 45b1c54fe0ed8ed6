#pragma once
#include <QTableView>

class QKeyEvent;
namespace tdb {
class DataSet;
}

// The editable grid of the payment-term brackets over their cached-update
// dataset (DESCRICAO, VALOR_INICIAL, VALOR_FINAL). It behaves as the plant's
// data grids do:
// - the current cell is always open for typing; Tab and Enter move between
//   cells, Tab on the last cell (Shift+Tab on the first) leaves the grid;
// - moving to another row posts the row being edited; when the dataset
//   refuses the post the grid stays on that row;
// - Down on the last row adds a row at the end, Insert one before the current
//   row, Esc cancels the edits of the current row (a new row goes, an edited
//   one gets its posted values back; also from an open cell editor),
//   Ctrl+Del deletes it after the grid's own confirmation;
// - a new row starts in the description; a new row left untouched
//   disappears when the focus leaves the grid;
// - only the focused grid takes typing: leaving it closes the cell editor
//   with what it holds;
// - the two bound columns take only numbers; an emptied cell is empty, not 0.
class TGradePrazoPagamento : public QTableView {
    Q_OBJECT
public:
    TGradePrazoPagamento(tdb::DataSet& prazos, QWidget* parent = nullptr);

    static const QString PerguntaExcluir;

    void ExcluirLinha();
    void InserirLinha();
    void AcrescentarLinha();
    void CancelarLinha();

    // The keys the grid handles itself, also while a cell editor has the
    // focus. True when the key was used.
    bool TeclaDaGrade(QKeyEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    enum class Acao { Nenhuma, Excluir, Inserir, Acrescentar, Cancelar, SairAdiante, SairAtras };
    Acao acaoDaTecla(const QKeyEvent& event) const;
    bool naUltimaCelula() const;
    bool naPrimeiraCelula() const;
    void sairDaGrade(bool next);
    // Commits (or drops) what the open cell editor holds and closes it.
    void fecharEditor(bool gravar);
    void irParaLinha(int row);
    void antesDeReiniciar();
    void depoisDeReiniciar();
    void seguirDataset(int row);
    void posicionar(int row, int column, bool comEditor = true);
    void comecarLinhaNova();
    void abrirEditor();
    bool contem(const QWidget* widget) const;
    void focoMudou(QWidget* antes, QWidget* agora);

    tdb::DataSet& m_prazos;
    int m_coluna = 0;
    bool m_reiniciando = false;
};
