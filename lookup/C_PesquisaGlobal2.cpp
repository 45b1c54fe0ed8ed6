#include "lookup/C_PesquisaGlobal2.h"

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
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(705, 440);

    Query = new tdb::Query(QStringLiteral("Data_Base"), this);
    Query->setObjectName(QStringLiteral("Query"));

    Panel_ToolBar = new LookupToolBar(QStringLiteral("Panel_ToolBar"), 37, this);
    B_OK = Panel_ToolBar->addButton(QStringLiteral("B_OK"), QStringLiteral("&OK"));
    B_Cancela = Panel_ToolBar->addButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));
    buildSearchPanel();
    DBGrid1 = new LookupGrid(Query, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel_ToolBar);
    layout->addWidget(Panel1);
    layout->addWidget(DBGrid1, 1);
    buildMenus();

    connect(B_OK, &QToolButton::clicked, this, &TF_PesquisaGlobal2::B_OKClick);
    connect(B_Cancela, &QToolButton::clicked, this, &TF_PesquisaGlobal2::B_CancelaClick);
    connect(B_Pesquisa, &QToolButton::clicked, this, &TF_PesquisaGlobal2::B_PesquisaClick);
    connect(DBGrid1, &LookupGrid::titleClicked, this, &TF_PesquisaGlobal2::DBGrid1TitleClick);
    connect(DBGrid1, &LookupGrid::rowDoubleClicked, this, &TF_PesquisaGlobal2::B_OKClick);
}

void TF_PesquisaGlobal2::buildSearchPanel()
{
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(51);

    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(8, 3, 180, 23);

    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setGeometry(192, 3, 95, 23);
    QFont bold = ComboBox2->font();
    bold.setBold(true);
    ComboBox2->setFont(bold);
    ComboBox2->addItems({QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
                         QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                         QStringLiteral(">="), QStringLiteral("<>")});

    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setGeometry(291, 3, 300, 23);

    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    RadioMaiuscula->setGeometry(10, 29, 100, 19);
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioMinuscula->setGeometry(118, 29, 100, 19);
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    RadioIdentico->setGeometry(226, 29, 90, 19);

    B_Pesquisa = createSpeedButton(Panel1, QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisar"));
    B_Pesquisa->setIcon(searchGlyph());
    B_Pesquisa->setGeometry(291, 27, 110, 23);
}

void TF_PesquisaGlobal2::buildMenus()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = PopupMenuKeys::addItem(PopupMenu1, QStringLiteral("Pesquisar1"), QStringLiteral("&Pesquisar"),
                                        QKeySequence(Qt::Key_F3));
    PopupMenu1->addSeparator();
    QAction* ok = PopupMenuKeys::addItem(PopupMenu1, QStringLiteral("OK1"), QStringLiteral("OK"), QKeySequence(Qt::Key_Return));
    QAction* cancel = PopupMenuKeys::addItem(PopupMenu1, QStringLiteral("Cancela1"), QStringLiteral("Cancela"),
                                             QKeySequence(Qt::Key_Escape));
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    QAction* search = PopupMenuKeys::addItem(PopupMenu2, QStringLiteral("Localizar1"), QStringLiteral("&Localizar"),
                                             QKeySequence(Qt::Key_Return));

    connect(Pesquisar1, &QAction::triggered, this, &TF_PesquisaGlobal2::B_PesquisaClick);
    connect(ok, &QAction::triggered, this, &TF_PesquisaGlobal2::B_OKClick);
    connect(cancel, &QAction::triggered, this, &TF_PesquisaGlobal2::B_CancelaClick);
    connect(search, &QAction::triggered, this, &TF_PesquisaGlobal2::Panel1Enter);

    Keys = new PopupMenuKeys(this);
    Keys->assign(this, PopupMenu1);
    Keys->assign(DBGrid1, PopupMenu1);
    Keys->assign(Panel1, PopupMenu2);
    Keys->watch();
}

QVariant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style)
{
    lookupsql::QueryCloser closing(*Query);
    Query->close();
    Query->setSql(lookupsql::wrap(SQL));
    Query->open();

    const bool search = Style == pgWordSearch;
    B_Pesquisa->setVisible(search);
    Panel1->setVisible(search);
    Pesquisar1->setEnabled(search);
    if (search) {
        ComboBox1->clear();
        ComboBox1->addItems(Query->fieldNames());
        ComboBox1->setCurrentIndex(DefaultField - 1);
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
    }
    if (tapp::Dialogs::instance().showModal(*this) != QDialog::Accepted)
        return QVariant();
    return Query->field(ResultField - 1).value();
}

void TF_PesquisaGlobal2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    if (!Panel1->isHidden())
        Word_Search->setFocus();
    else
        DBGrid1->setFocus();
}

lookupsql::CaseMode TF_PesquisaGlobal2::caseMode() const
{
    if (RadioMinuscula->isChecked())
        return lookupsql::CaseMode::Lower;
    if (RadioIdentico->isChecked())
        return lookupsql::CaseMode::AsTyped;
    return lookupsql::CaseMode::Upper;
}

void TF_PesquisaGlobal2::Pesquisar()
{
    tapp::HourglassCursor hourglass;
    lookupsql::applySearch(*Query, ComboBox1->currentText(), ComboBox2->currentText(), Word_Search->text(), caseMode());
    Query->open();
}

void TF_PesquisaGlobal2::B_OKClick()
{
    accept();
}

void TF_PesquisaGlobal2::B_CancelaClick()
{
    reject();
}

void TF_PesquisaGlobal2::B_PesquisaClick()
{
    tapp::guarded(this, [this] { Pesquisar(); });
}

void TF_PesquisaGlobal2::Panel1Enter()
{
    tapp::guarded(this, [this] {
        Pesquisar();
        DBGrid1->setFocus();
    });
}

void TF_PesquisaGlobal2::DBGrid1TitleClick(int column)
{
    tapp::guarded(this, [this, column] {
        tapp::HourglassCursor hourglass;
        Query->setSql(lookupsql::withOrderBy(Query->sql(), DBGrid1->fieldName(column)));
        Query->open();
    });
}
