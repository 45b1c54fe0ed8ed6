/*
 * Builds the host's main window in code and ties it to the plugin and the database. Two buttons
 * ask the plugin for its reporting window, and a pick in the language box writes new parameter
 * rows and then syncs the plugin. Both objects are held by reference, so they must outlive the
 * window.
 */
#include "HostWindow.h"

#include "HostDatabase.h"
#include "HostPlugin.h"

#include "platform/app/Dialogs.h"
#include "platform/db/DatabaseError.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

HostWindow::HostWindow(HostPlugin& plugin, HostDatabase& database, const QString& describe, int language,
                       QWidget* parent)
    : QMainWindow(parent), m_plugin(plugin), m_database(database)
{
    setObjectName(QStringLiteral("HostWindow"));
    setWindowTitle(QStringLiteral("Talvo - Módulo Matéria-Prima"));
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* title = new QLabel(QStringLiteral("<b>Reporting Matéria-Prima</b>"), central);
    layout->addWidget(title);
    auto* form = new QFormLayout;
    m_language = new QComboBox(central);
    m_language->setObjectName(QStringLiteral("language"));
    m_language->addItems({QStringLiteral("1 - Português"), QStringLiteral("2 - Español"), QStringLiteral("3 - English")});
    // Needs the items added above, since their count is the upper bound. A language of 0 becomes 1
    // and selects index 0; 7 becomes 3 and selects index 2.
    m_language->setCurrentIndex(qBound(1, language, m_language->count()) - 1);
    form->addRow(QStringLiteral("Idioma:"), m_language);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    auto* modal = new QPushButton(QStringLiteral("Abrir (&modal)"), central);
    modal->setObjectName(QStringLiteral("openModal"));
    auto* modeless = new QPushButton(QStringLiteral("Abrir (&não modal)"), central);
    modeless->setObjectName(QStringLiteral("openModeless"));
    auto* quit = new QPushButton(QStringLiteral("&Sair"), central);
    buttons->addWidget(modal);
    buttons->addWidget(modeless);
    buttons->addStretch();
    buttons->addWidget(quit);
    layout->addLayout(buttons);
    setCentralWidget(central);
    m_status = new QLabel(describe, this);
    statusBar()->addWidget(m_status);
    connect(modal, &QPushButton::clicked, this, [this] { open(true); });
    connect(modeless, &QPushButton::clicked, this, [this] { open(false); });
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    // The activated signal comes from the user's pick alone, so setCurrentIndex above starts no
    // sync. It also fires when the same language is picked again, which repeats the sync.
    connect(m_language, qOverload<int>(&QComboBox::activated), this, [this] { resync(); });
    resize(460, 150);
}

void HostWindow::resync()
{
    // The host hands the language over the way it did at start: new parameter
    // rows, then DBSync again.
    try {
        // Index 2, "3 - English", is written as 3. If this throws, the sync below is skipped.
        m_database.writeHostParameters(m_language->currentIndex() + 1);
        m_plugin.dbSync(m_database.handle());
    } catch (const std::exception& e) {
        // Qt does not support exceptions that leave a slot, so they end here as a message.
        tapp::Dialogs::instance().messageDlg(QString::fromUtf8(e.what()), tapp::MsgType::Error, tapp::mbOK, windowTitle());
    }
}

void HostWindow::open(bool modal)
{
    m_plugin.openReporting(modal);
}
