/*
 * Turns exceptions into what the user sees. Translate splits them by message text: an ordinary
 * error is put into words by the database and shown in this modal window, while an
 * online-accounting failure is recorded, handed to the installed review hook and then cleared from
 * the database. The raw and the displayed text of the last ordinary error are kept side by side,
 * and the copy command joins them for the clipboard.
 */
#include "errors/U_Erro.h"

#include "data/DatabaseRoutines.h"
#include "platform/app/Application.h"
#include "platform/app/Dialogs.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

TF_Erro* F_Erro = nullptr;

namespace {
// The start block installs the hook when the library loads, which may come
// before this file's static initialisation: a function-local static is never
// reset by it.
TF_Erro::ReviewHook& reviewHook()
{
    static TF_Erro::ReviewHook hook;
    return hook;
}

const QString kCrLf = QStringLiteral("\r\n");

// The query lives for this call alone, so none is held open between recording and clearing while
// the user reads the review. Errors go on to the caller.
void runBlock(const QStringList& statements)
{
    tdb::Query q;
    q.execStatements(statements);
}
} // namespace

// Replaces the earlier hook. It takes no arguments, so the review must read the recorded rows
// itself; an empty hook skips the review, but recording and clearing still run.
void TF_Erro::setReviewHook(ReviewHook hook)
{
    reviewHook() = std::move(hook);
}

// The window has a fixed size because paintEvent draws at matching coordinates: the memo starts at
// x 159, right of the band that ends at 142, and at y 71, below the triangle whose base is at 66.
TF_Erro::TF_Erro(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
{
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setFixedSize(479, 208);
    setModal(true);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(159, 71, 305, 90);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setStyleSheet(QStringLiteral("QPlainTextEdit { color: navy; background: transparent; }"));
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);

    SpeedButton1 = new QPushButton(QStringLiteral("&OK"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setGeometry(270, 169, 100, 25);
    SpeedButton1->setFlat(true);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->setStyleSheet(QStringLiteral("QPushButton { color: navy; font-weight: bold; border: 1px solid #9db3d6; "
                                               "border-radius: 3px; background: #f4f7fc; } "
                                               "QPushButton:hover { background: #e3ebf8; }"));
    connect(SpeedButton1, &QPushButton::clicked, this, &TF_Erro::SpeedButton1Click);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* copy = PopupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
    copy->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    connect(copy, &QAction::triggered, this, &TF_Erro::Copiarinformaestcnicas1Click);
    QAction* close = PopupMenu1->addAction(QStringLiteral("Fechar"));
    close->setObjectName(QStringLiteral("Fechar1"));
    close->setShortcut(QKeySequence(Qt::Key_Return));
    close->setShortcutContext(Qt::WindowShortcut);
    // Adding the action to the window as well lets Return close it while the popup menu is not
    // open.
    addAction(close);
    connect(close, &QAction::triggered, this, &TF_Erro::SpeedButton1Click);
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(Memo1->mapToGlobal(pos)); });
}

// Later drawing covers earlier drawing, so the order is background, border, band, caption, symbol.
// The band keeps 2 pixels free for the border: at the window's height of 208 it is 204 high.
void TF_Erro::paintEvent(QPaintEvent*)
{
    // Background and symbol are drawn rather than loaded from bitmaps.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 0, height());
    bg.setColorAt(0, QColor(0xf7, 0xf9, 0xfd));
    bg.setColorAt(1, Qt::white);
    p.fillRect(rect(), bg);
    p.setPen(QPen(QColor(0x2f, 0x4f, 0x8f), 2));
    p.drawRect(rect().adjusted(1, 1, -1, -1));
    QLinearGradient band(0, 0, 140, 0);
    band.setColorAt(0, QColor(0x1f, 0x3f, 0x7f));
    band.setColorAt(1, QColor(0x4f, 0x73, 0xb5));
    p.fillRect(QRect(2, 2, 140, height() - 4), band);
    p.setPen(Qt::white);
    QFont f = font();
    f.setBold(true);
    f.setPointSize(11);
    p.setFont(f);
    p.drawText(QRect(2, height() - 60, 140, 40), Qt::AlignCenter, QStringLiteral("Mensagem"));
    // The symbol: a warning triangle at (164, 14), 53 x 57.
    QPainterPath tri;
    // The tip is at x 190.5, midway between the base corners at 165 and 216. The "!" is centred on
    // the same x, as its box runs from 164 to 217.
    tri.moveTo(164 + 26.5, 16);
    tri.lineTo(164 + 52, 14 + 52);
    tri.lineTo(165, 14 + 52);
    tri.closeSubpath();
    p.setPen(QPen(QColor(0xb0, 0x70, 0x00), 2));
    p.setBrush(QColor(0xff, 0xc8, 0x3d));
    p.drawPath(tri);
    p.setPen(QColor(0x40, 0x28, 0x00));
    QFont bang = font();
    bang.setBold(true);
    bang.setPointSize(20);
    p.setFont(bang);
    p.drawText(QRect(164, 24, 53, 44), Qt::AlignCenter, QStringLiteral("!"));
}

void TF_Erro::Translate(QObject*, const std::exception& e)
{
    const QString message = tapp::messageOf(e);
    if (message.contains(QStringLiteral("CTB_ONLINE"), Qt::CaseSensitive)) {
        tratarContabilizacaoOnline();
        return;
    }
    // The cast on a pointer gives null for other exception types instead of throwing. The flag
    // matters only if the database fails to supply a message.
    mostrarErroComum(message, dynamic_cast<const tdb::ConnectionLostError*>(&e) != nullptr);
}

void TF_Erro::mostrarErroComum(const QString& message, bool conexaoPerdida)
{
    // Already showing: its texts belong to the error the user is reading.
    // The guard shows this one plainly instead.
    if (isVisible())
        throw tapp::Error(message);
    sMensagemTecnica = message;
    QString text;
    try {
        tdb::Query q(QStringLiteral("Data_Base"));
        q.setSql(QStringLiteral("select ") + q.database().dialect().function(QStringLiteral("talvo.pkg_erro.mensagem_erro"), {QStringLiteral(":1")})
                 + QStringLiteral(" mensagem from dual"));
        // The message is bound, not joined into the SQL, so quotes in it cannot break the
        // statement.
        q.setParam(QStringLiteral("1"), message);
        q.open();
        text = q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("mensagem")).AsString();
    } catch (const tdb::DatabaseError&) {
        // A server that went away cannot translate its own farewell; the
        // user still reads what happened and what to do.
        if (!conexaoPerdida)
            throw;
        text = MensagemConexaoPerdida;
    }
    // Makes every line break CR LF: "a\nb\r\nc" becomes "a\r\nb\r\nc". The optional '\r' in the
    // pattern keeps an existing CR LF from gaining a second '\r'.
    text.replace(QRegularExpression(QStringLiteral("\r?\n")), kCrLf);
    // Kept apart because the memo would give its text back with plain '\n' breaks.
    m_textoExibido = text;
    Memo1->setPlainText(text);
    tapp::Dialogs::instance().showModal(*this);
}

// The order is record, review, clear. The review reads the table that the cleanup empties, so
// clearing earlier would leave nothing to show. If recording fails, its error leaves at once and
// neither later step runs.
void TF_Erro::tratarContabilizacaoOnline()
{
    tdb::Query probe;
    // Recording and clearing the inconsistencies are writes: a standby
    // refuses them, so the user is told why before anything is tried.
    if (probe.database().readOnlyServer()) {
        tapp::Dialogs::instance().messageDlg(MensagemServidorSomenteLeitura, tapp::MsgType::Warning, tapp::mbOK);
        return;
    }
    tdb::Dialect& dialect = probe.database().dialect();
    runBlock(dialect.procedure(QStringLiteral("TALVO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia")));
    std::exception_ptr failure;
    try {
        // Calling an empty std::function throws, so a missing hook is tested for and skipped.
        if (reviewHook())
            reviewHook()();
    } catch (...) {
        // A failed review is held back so that the cleanup still runs, then thrown again below. If
        // the cleanup throws too, its error is the one that reaches the caller.
        failure = std::current_exception();
    }
    QStringList cleanup = dialect.procedure(QStringLiteral("TALVO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia"));
    cleanup << dialect.deleteFrom(QStringLiteral("TALVO_FIS.INCONSISTENCIA_CONTABILIZACAO"));
    runBlock(cleanup);
    if (failure)
        std::rethrow_exception(failure);
}

// Reached from both the button and the "Fechar" action; accept ends the modal display.
void TF_Erro::SpeedButton1Click()
{
    accept();
}

// Every line ends in CR LF, the last one included, and the empty string gives the blank line
// between the two blocks. Before the first ordinary error both texts are empty and only the
// headings carry text.
QString TF_Erro::textoInformacoesTecnicas() const
{
    const QStringList lines{QStringLiteral("****** Mensagem Exibida ******"), m_textoExibido,
                            QString(), QStringLiteral("****** Mensagem Técnica ******"), sMensagemTecnica};
    QString text;
    for (const QString& line : lines)
        text += line + kCrLf;
    return text;
}

void TF_Erro::Copiarinformaestcnicas1Click()
{
    QApplication::clipboard()->setText(textoInformacoesTecnicas());
}
