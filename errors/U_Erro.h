#pragma once
#include <QDialog>
#include <QString>

#include <exception>
#include <functional>

class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;

// The module's error window and exception handler. An ordinary error is shown
// with the message the database makes of it (talvo.pkg_erro.mensagem_erro), the
// raw text kept as the technical message; an online-accounting failure
// ("CTB_ONLINE" in the message) lists the recorded inconsistencies instead.
class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* parent = nullptr);

    // The application object's exception handler.
    void Translate(QObject* sender, const std::exception& e);

    // Shown for a lost connection when the server cannot translate it: the
    // next statement connects again, so the user may simply retry.
    static inline const QString MensagemConexaoPerdida =
        QStringLiteral("A conexão com o banco de dados foi perdida e será refeita. Tente a operação novamente.");

    QString sMensagemTecnica;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QMenu* PopupMenu1 = nullptr;

    // The text "Copiar informações técnicas" puts on the clipboard.
    QString textoInformacoesTecnicas() const;

    // The review step of an online-accounting failure: given the number of
    // recorded rows, shows the review. Installed by the review window's unit;
    // without it the branch records and clears without showing anything.
    using ReviewHook = std::function<void()>;
    static void setReviewHook(ReviewHook hook);

public slots:
    void SpeedButton1Click();
    void Copiarinformaestcnicas1Click();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_textoExibido;  // the memo's text exactly as translated, CR LF breaks
    void mostrarErroComum(const QString& message, bool conexaoPerdida);
    void tratarContabilizacaoOnline();
};

// The module-wide instance; empty before the start block and after LibExit.
extern TF_Erro* F_Erro;
