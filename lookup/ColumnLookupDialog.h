#pragma once
#include "lookup/LookupDialog.h"
#include "lookup/LookupStatement.h"

#include <QStringList>
#include <QVariant>

class QComboBox;
class QRadioButton;

// Whether a lookup dialog offers its search panel.
enum pgStyle { pgSingle, pgWordSearch };

// A lookup dialog over a caller's SELECT, wrapped as an inline view, that the
// user narrows by one column, an operator word, a value and a case mode, and
// re-sorts (ascending) by a title click. TF_PesquisaGlobal5 and
// TF_PesquisaGlobal2 differ only in their operator order, their panel and
// keys, and what a search does once the rows are back.
class ColumnLookupDialog : public LookupDialog {
    Q_OBJECT
public:
    QComboBox* ComboBox1 = nullptr;  // the search column
    QComboBox* ComboBox2 = nullptr;  // the operator word
    QRadioButton* RadioMaiuscula = nullptr;
    QRadioButton* RadioMinuscula = nullptr;
    QRadioButton* RadioIdentico = nullptr;

public slots:
    void DBGrid1TitleClick(int column);

protected:
    ColumnLookupDialog(const QString& objectName, const QSize& clientSize, int searchPanelHeight,
                       const QStringList& operatorWords, int caseModeRowY, QWidget* parent);

    // Opens the caller's statement afresh, ordered by orderField when given.
    // A database error leaves here, before anything is shown.
    void openList(const QString& SQL, const QString& orderField);
    // Offers the result's field names as search columns, DefaultField counting
    // them as the statement returns them, and preselects the operator. Without
    // offerRowId the last ROWID column (any case) is left out.
    void fillSearchChoices(int DefaultField, int DefaultOperator, bool offerRowId);
    // Shows the dialog modally: column ResultField (1-based) of the accepted
    // row, null on cancel.
    QVariant runModal(int ResultField);
    // Replaces the filter by the panel's choices and opens the query again,
    // under the hourglass.
    void search();
    // Places the column list, the operator list and the search field in one
    // row from x; the operator list is widened to show its longest word
    // whole (the style's arrow and the font decide, not the design's
    // pixels), and the search field follows it.
    void placeSearchRow(int x, int y, int columnWidth, int operatorWidth, int searchWidth);

private:
    lookupsql::CaseMode caseMode() const;
};
