/*
 * Keeps the user informed during a report run: a wait cursor from the start, then a dialog with a
 * Cancel button once the run has lasted long enough. The run reports its rows and pages, which
 * only updates counters, and polls cancelRequested, which shows and refreshes the dialog and lets
 * events through. Without those polls nothing appears and no click is noticed. finish, also called
 * by the destructor, removes the dialog and restores the cursor.
 */
#include "forms/ProgressoRelatorio.h"

#include <QApplication>
#include <QLocale>
#include <QProgressDialog>

namespace {

// The texts are UTF-8 and must be decoded with fromUtf8. In paginas, %1 is the page and %2 the
// rows, the order in which labelText passes them.
struct Textos {
    const char* titulo;
    const char* lendo;
    const char* paginas;
    const char* cancelar;
    QLocale::Language idioma;
    QLocale::Territory pais;
};

// Any number other than 2 or 3 gives Portuguese.
const Textos& textos(int language)
{
    static const Textos portugues{"Gerando o relatório", "Lendo os dados: %1 registros lidos",
                                  "Montando as páginas: página %1 (%2 registros lidos)", "Cancelar",
                                  QLocale::Portuguese, QLocale::Brazil};
    static const Textos espanhol{"Generando el informe", "Leyendo los datos: %1 registros leídos",
                                 "Armando las páginas: página %1 (%2 registros leídos)", "Cancelar",
                                 QLocale::Spanish, QLocale::AnyTerritory};
    static const Textos ingles{"Preparing the report", "Reading the data: %1 rows read",
                               "Laying out the pages: page %1 (%2 rows read)", "Cancel", QLocale::English,
                               QLocale::AnyTerritory};
    switch (language) {
    case 2: return espanhol;
    case 3: return ingles;
    default: return portugues;
    }
}

} // namespace

TProgressoRelatorio::TProgressoRelatorio(QWidget* owner, int language, int showAfterMs)
    : m_owner(owner)
    , m_language(language)
    , m_showAfterMs(showAfterMs)
{
    m_started.start();
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    m_cursor = true;
}

TProgressoRelatorio::~TProgressoRelatorio()
{
    finish();
}

// Takes the rows added since the last call, while pageStarted takes the page number itself.
void TProgressoRelatorio::rowsRead(int count)
{
    m_rows += count;
}

void TProgressoRelatorio::pageStarted(int page)
{
    m_pages = page;
}

QProgressDialog* TProgressoRelatorio::dialog() const
{
    return m_dialog.data();
}

// Page 0 means the data is still being read. The locale groups the digits, so 12345 rows show as
// 12.345 in Portuguese and 12,345 in English.
QString TProgressoRelatorio::labelText() const
{
    const Textos& t = textos(m_language);
    const QLocale locale(t.idioma, t.pais);
    if (m_pages == 0)
        return QString::fromUtf8(t.lendo).arg(locale.toString(m_rows));
    return QString::fromUtf8(t.paginas).arg(locale.toString(m_pages), locale.toString(m_rows));
}

// Once true, the answer stays true without processing further events. After finish it is false,
// even for a cancelled run.
bool TProgressoRelatorio::cancelRequested()
{
    if (m_finished)
        return false;
    if (m_cancelled)
        return true;
    if (!m_shown && m_started.elapsed() >= m_showAfterMs)
        show();
    // Polls come every few hundred rows and every page: each lets the
    // events through (the Cancel click, repaints) at little cost.
    if (m_dialog) {
        m_dialog->setLabelText(labelText());
        QCoreApplication::processEvents();
    }
    // Read after processEvents, because that is where the click arrives. A run too short to show
    // the dialog cannot be cancelled.
    m_cancelled = m_dialog && m_dialog->wasCanceled();
    return m_cancelled;
}

void TProgressoRelatorio::show()
{
    m_shown = true;
    const Textos& t = textos(m_language);
    // The equal bounds 0 and 0 make a busy bar, as the total is not known.
    m_dialog = new QProgressDialog(labelText(), QString::fromUtf8(t.cancelar), 0, 0, m_owner);
    m_dialog->setObjectName(QStringLiteral("ProgressoRelatorio"));
    m_dialog->setWindowTitle(QString::fromUtf8(t.titulo));
    // Blocks input to the owner's window, which could otherwise react to clicks while the polls
    // process events.
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    // The delay has already been waited out in cancelRequested, so Qt's own is switched off.
    m_dialog->setMinimumDuration(0);
    m_dialog->setMinimumWidth(360);
    m_dialog->show();
    // The run still works, but the dialog takes clicks. The cursor on top of
    // the stack is this run's own: nothing in a run sets another one.
    QApplication::changeOverrideCursor(QCursor(Qt::BusyCursor));
}

void TProgressoRelatorio::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    delete m_dialog;
    // One restore is enough: the constructor pushed one cursor, and show replaced it instead of
    // pushing another.
    if (m_cursor)
        QApplication::restoreOverrideCursor();
    m_cursor = false;
}
