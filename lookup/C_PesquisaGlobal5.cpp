#include "lookup/C_PesquisaGlobal5.h"

#include "lookup/LookupGrid.h"
#include "lookup/LookupToolBar.h"
#include "lookup/PopupMenuKeys.h"
#include "platform/app/Application.h"
#include "platform/app/Dialogs.h"
#include "platform/db/Query.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

namespace {

// Read by the constructor, which the start block runs at load: a constant
// initialised at compile time, never by this file's static initialisation.
constexpr QLatin1String kRowId("ROWID");

} // namespace

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(540, 438);

    Query = new tdb::Query(QStringLiteral("Data_Base"), this);
    Query->setObjectName(QStringLiteral("Query"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildToolBar();
    buildSearchPanel();
    DBGrid1 = new LookupGrid(Query, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // A ROWID column serves the caller, not the user.
    DBGrid1->setHiddenFieldNames({kRowId});
    layout->addWidget(Panel_ToolBar);
    layout->addWidget(Panel1);
    layout->addWidget(DBGrid1, 1);
    buildMenus();

    connect(B_OK, &QToolButton::clicked, this, &TF_PesquisaGlobal5::B_OKClick);
    connect(B_Cancela, &QToolButton::clicked, this, &TF_PesquisaGlobal5::B_CancelaClick);
    connect(B_Localiza, &QToolButton::clicked, this, &TF_PesquisaGlobal5::B_LocalizaClick);
    connect(Word_Search, &QLineEdit::textChanged, this, &TF_PesquisaGlobal5::Word_SearchChange);
    connect(DBGrid1, &LookupGrid::titleClicked, this, &TF_PesquisaGlobal5::DBGrid1TitleClick);
    connect(DBGrid1, &LookupGrid::rowDoubleClicked, this, &TF_PesquisaGlobal5::B_OKClick);
}

void TF_PesquisaGlobal5::buildToolBar()
{
    Panel_ToolBar = new LookupToolBar(QStringLiteral("Panel_ToolBar"), 37, this);
    B_OK = Panel_ToolBar->addButton(QStringLiteral("B_OK"), QStringLiteral("&OK"));
    B_Cancela = Panel_ToolBar->addButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));
    B_Localiza = Panel_ToolBar->addButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"));
    B_Localiza->setToolTip(QStringLiteral("Localiza um registro"));
    B_Localiza->setIcon(searchGlyph());
    B_Localiza->setEnabled(false);
}

void TF_PesquisaGlobal5::buildSearchPanel()
{
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(54);

    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(8, 4, 145, 23);

    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setGeometry(157, 4, 81, 23);
    ComboBox2->addItems({QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
                         QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                         QStringLiteral(">="), QStringLiteral("<>")});

    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setGeometry(242, 4, 196, 23);

    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    RadioMaiuscula->setGeometry(10, 31, 100, 19);
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioMinuscula->setGeometry(118, 31, 100, 19);
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    RadioIdentico->setGeometry(226, 31, 90, 19);
}

void TF_PesquisaGlobal5::buildMenus()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Localizar1 = PopupMenuKeys::addItem(PopupMenu1, QStringLiteral("Localizar1"), QStringLiteral("&Localizar"),
                                        QKeySequence(Qt::Key_F3));
    PopupMenu1->addSeparator();
    QAction* ok = PopupMenuKeys::addItem(PopupMenu1, QStringLiteral("OK1"), QStringLiteral("OK"), QKeySequence(Qt::Key_Return));
    QAction* cancel = PopupMenuKeys::addItem(PopupMenu1, QStringLiteral("Cancela1"), QStringLiteral("Cancela"),
                                             QKeySequence(Qt::Key_Escape));
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    QAction* search = PopupMenuKeys::addItem(PopupMenu2, QStringLiteral("Localizar2"), QStringLiteral("Localizar"),
                                             QKeySequence(Qt::Key_Return));

    connect(Localizar1, &QAction::triggered, this, &TF_PesquisaGlobal5::B_LocalizaClick);
    connect(ok, &QAction::triggered, this, &TF_PesquisaGlobal5::B_OKClick);
    connect(cancel, &QAction::triggered, this, &TF_PesquisaGlobal5::B_CancelaClick);
    connect(search, &QAction::triggered, this, &TF_PesquisaGlobal5::Word_SearchEnter);

    Keys = new PopupMenuKeys(this);
    Keys->assign(this, PopupMenu1);
    Keys->assign(DBGrid1, PopupMenu1);
    Keys->assign(Word_Search, PopupMenu2);
    Keys->watch();
}

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString& OrderField)
{
    lookupsql::QueryCloser closing(*Query);
    Query->close();
    Query->setSql(lookupsql::wrap(SQL, OrderField));
    Query->open();
    configureSearch(DefaultField, DefaultOperator, Style);
    if (tapp::Dialogs::instance().showModal(*this) != QDialog::Accepted)
        return QVariant();
    return Query->field(ResultField - 1).value();
}

void TF_PesquisaGlobal5::configureSearch(int DefaultField, int DefaultOperator, pgStyle Style)
{
    const bool search = Style == pgWordSearch;
    B_Localiza->setVisible(search);
    Panel1->setVisible(search);
    Localizar1->setEnabled(search);
    Tag = search ? 1 : 0;
    if (!search)
        return;
    ComboBox1->clear();
    int rowIdEntry = -1;
    for (int i = 0; i < Query->fieldCount(); ++i) {
        const QString name = Query->fieldDef(i).name;
        ComboBox1->addItem(name);
        if (name.compare(kRowId, Qt::CaseInsensitive) == 0)
            rowIdEntry = i;
    }
    // The default column counts the columns as the statement returns them, so
    // it is chosen before the ROWID entry goes.
    ComboBox1->setCurrentIndex(DefaultField - 1);
    if (rowIdEntry >= 0)
        ComboBox1->removeItem(rowIdEntry);
    ComboBox2->setCurrentIndex(DefaultOperator - 1);
}

void TF_PesquisaGlobal5::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    if (Tag == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

lookupsql::CaseMode TF_PesquisaGlobal5::caseMode() const
{
    if (RadioMinuscula->isChecked())
        return lookupsql::CaseMode::Lower;
    if (RadioIdentico->isChecked())
        return lookupsql::CaseMode::AsTyped;
    return lookupsql::CaseMode::Upper;
}

void TF_PesquisaGlobal5::Localizar()
{
    tapp::HourglassCursor hourglass;
    lookupsql::applySearch(*Query, ComboBox1->currentText(), ComboBox2->currentText(), Word_Search->text(), caseMode());
    Query->open();
    if (Query->rowCount() == 1) {
        // One row is the answer: take it without asking.
        B_OKClick();
        return;
    }
    Query->first();
}

void TF_PesquisaGlobal5::B_OKClick()
{
    accept();
}

void TF_PesquisaGlobal5::B_CancelaClick()
{
    reject();
}

void TF_PesquisaGlobal5::B_LocalizaClick()
{
    tapp::guarded(this, [this] { Localizar(); });
}

void TF_PesquisaGlobal5::Word_SearchEnter()
{
    tapp::guarded(this, [this] {
        Localizar();
        if (isVisible())
            DBGrid1->setFocus();
    });
}

void TF_PesquisaGlobal5::Word_SearchChange()
{
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(int column)
{
    tapp::guarded(this, [this, column] {
        tapp::HourglassCursor hourglass;
        Query->setSql(lookupsql::withOrderBy(Query->sql(), DBGrid1->fieldName(column)));
        Query->open();
    });
}
