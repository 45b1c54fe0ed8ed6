#pragma once
#include <QDialog>
#include <QPointer>

class QAction;
class QComboBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QMenu;
class QToolButton;
class TNumEdit;

namespace trep {
class Report;
class Viewer;
}

// The on-screen preview of a laid-out report: the page itself (the report
// viewer), paging buttons, a page-number field that also drives scrolling from
// the keyboard, a zoom list, printing and a status line.
//
// The report is laid out the first time the page field takes the focus, which
// happens as the window appears, so the window is already on screen while a
// long report is being prepared.
class TF_Preview : public QDialog {
    Q_OBJECT
public:
    static constexpr int kToolBarHeight = 55;
    static constexpr int kStatusHeight = 15;
    static constexpr int kDeadSpace = 30;

    explicit TF_Preview(QWidget* parent = nullptr);

    // Shows `report` modally and returns when the window closes. The caller
    // keeps the report, which must outlive the call.
    void Execute(trep::Report* report);

    // The page number a page-field value stands for: the value as general
    // number text, read back as a 32-bit integer. Throws tapp::Error when the
    // text is no such integer (too large, or with a fraction or an exponent).
    static int PageNumberFromValue(double value);

    trep::Viewer* ppViewer1 = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* L_Status = nullptr;
    QWidget* ToolBar1 = nullptr;
    QToolButton* B_Sair = nullptr;
    QToolButton* B_Imprime = nullptr;
    QFrame* ToolButton7 = nullptr;
    QWidget* Panel4 = nullptr;
    QFrame* Panel2 = nullptr;
    QLabel* Label2 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    TNumEdit* NumEdit1 = nullptr;
    QToolButton* SpeedButton5 = nullptr;
    QToolButton* SpeedButton6 = nullptr;
    QFrame* Panel3 = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* BriselComboBox1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Imprime1 = nullptr;
    QAction* Irparapgina1 = nullptr;
    QAction* Zoom1 = nullptr;
    QAction* Sair1 = nullptr;

    // True once the report has been laid out into the viewer during this showing.
    bool executed() const { return Executed; }

public slots:
    void FormShow();
    void NumEdit1Enter();
    void NumEdit1Exit();
    void NumEdit1KeyDown(QKeyEvent* event);
    void ppViewer1PageChange();
    void ppViewer1StatusChange();
    void BriselComboBox1Change();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void B_ImprimeClick();
    void Imprime1Click();
    void Irparapgina1Click();
    void Zoom1Click();
    void B_SairClick();
    void Sair1Click();

protected:
    void showEvent(QShowEvent* event) override;
    // Lets the window's shortcuts win over the page field's own editing keys
    // (Ctrl+Z would otherwise be the field's undo).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolBar();
    void buildPagingGroup();
    void buildZoomGroup();
    void buildStatusLine();
    void buildPopupMenu();
    void connectHandlers();
    bool isWindowShortcut(const QKeyEvent& event) const;
    void scrollPage(int direction);

    bool Executed = false;
};

// The preview window the report parameter window's Preview shows; empty when
// none is open.
extern QPointer<TF_Preview> F_Preview;
