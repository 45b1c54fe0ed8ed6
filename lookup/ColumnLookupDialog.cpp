/*
 * Turns the panel's choices and title clicks into new statements for the one Query the grid shows.
 * A derived dialog calls openList first, then fillSearchChoices, which needs the open query's
 * field list, and then runModal, which reads the result while the query is still open. While the
 * dialog is shown, search and DBGrid1TitleClick each rewrite their own part of the current
 * statement, so a filter survives a re-sort and a sort order survives a new search. Errors in
 * search pass to its caller, while a title click runs under tapp::guarded.
 */
#include "lookup/ColumnLookupDialog.h"

#include "lookup/LookupGrid.h"
#include "platform/app/Application.h"
#include "platform/app/Dialogs.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>

ColumnLookupDialog::ColumnLookupDialog(const QString& objectName, const QSize& clientSize, int searchPanelHeight,
                                       const QStringList& operatorWords, int caseModeRowY, QWidget* parent)
    : LookupDialog(objectName, clientSize, searchPanelHeight, parent)
{
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems(operatorWords);

    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    RadioMaiuscula->setGeometry(10, caseModeRowY, 100, 19);
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioMinuscula->setGeometry(118, caseModeRowY, 100, 19);
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    RadioIdentico->setGeometry(226, caseModeRowY, 90, 19);
    // Tab goes column, operator, value, case mode, as the panel reads.
    setTabOrder(ComboBox2, Word_Search);
    // Word_Search was created by the base constructor, before the combo boxes, so Tab would
    // otherwise reach it first.
    setTabOrder(Word_Search, RadioMaiuscula);

    connect(DBGrid1, &LookupGrid::titleClicked, this, &ColumnLookupDialog::DBGrid1TitleClick);
}

void ColumnLookupDialog::openList(const QString& SQL, const QString& orderField)
{
    Query->close();
    Query->setSql(lookupsql::wrap(SQL, orderField));
    Query->open();
    // Runs only after a successful open, so a statement that fails leaves the remembered list and
    // the search text as they were.
    startList(SQL);
}

void ColumnLookupDialog::fillSearchChoices(int DefaultField, int DefaultOperator, bool offerRowId)
{
    ComboBox1->clear();
    int rowIdEntry = -1;
    for (int i = 0; i < Query->fieldCount(); ++i) {
        const QString name = Query->fieldDef(i).name;
        ComboBox1->addItem(name);
        if (name.compare(QLatin1String("ROWID"), Qt::CaseInsensitive) == 0)
            rowIdEntry = i;
    }
    // The default column counts the columns as the statement returns them, so
    // it is chosen before the ROWID entry goes.
    ComboBox1->setCurrentIndex(DefaultField - 1);
    // With fields ROWID, NOME, CIDADE and DefaultField 2, index 1 selects NOME; removing entry 0
    // then leaves NOME selected at index 0.
    if (!offerRowId && rowIdEntry >= 0)
        ComboBox1->removeItem(rowIdEntry);
    ComboBox2->setCurrentIndex(DefaultOperator - 1);
}

QVariant ColumnLookupDialog::runModal(int ResultField)
{
    if (tapp::Dialogs::instance().showModal(*this) != QDialog::Accepted)
        return QVariant();
    return Query->field(ResultField - 1).value();
}

void ColumnLookupDialog::placeSearchRow(int x, int y, int columnWidth, int operatorWidth, int searchWidth)
{
    constexpr int kHeight = 23;
    constexpr int kGap = 4;
    ComboBox1->setGeometry(x, y, columnWidth, kHeight);
    // With x 8, column width 145 and operator width 81, the operator list starts at 157 and, if 81
    // is wide enough, the search field at 242.
    const int operatorX = x + columnWidth + kGap;
    const int fitted = std::max(operatorWidth, ComboBox2->sizeHint().width());
    ComboBox2->setGeometry(operatorX, y, fitted, kHeight);
    Word_Search->setGeometry(operatorX + fitted + kGap, y, searchWidth, kHeight);
}

lookupsql::CaseMode ColumnLookupDialog::caseMode() const
{
    // Radio buttons under one parent exclude each other, so two checks are enough and Upper is
    // what remains.
    if (RadioMinuscula->isChecked())
        return lookupsql::CaseMode::Lower;
    if (RadioIdentico->isChecked())
        return lookupsql::CaseMode::AsTyped;
    return lookupsql::CaseMode::Upper;
}

void ColumnLookupDialog::search()
{
    tapp::HourglassCursor hourglass;
    lookupsql::applySearch(*Query, ComboBox1->currentText(), ComboBox2->currentText(), Word_Search->text(), caseMode());
    Query->open();
}

void ColumnLookupDialog::DBGrid1TitleClick(int column)
{
    tapp::guarded(this, [this, column] {
        tapp::HourglassCursor hourglass;
        const QString name = DBGrid1->fieldName(column);
        // Names sort as a Brazilian reads them; numbers and dates keep their own order.
        const int field = Query->fieldIndex(name);
        // A negative index means the name was not found; the column then sorts by its plain quoted
        // name, like a number or date.
        const bool text = field >= 0 && Query->fieldDef(field).type == tdb::FieldType::String;
        Query->setSql(lookupsql::withOrderBy(Query->sql(), name, text ? &Query->database().dialect() : nullptr));
        Query->open();
    });
}
