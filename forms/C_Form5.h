#pragma once
#include "forms/C_Global_Form5.h"

class QAction;
class QKeyEvent;
class QMenu;
class TKeyPreview;
class TSpeedButton;

// A resizable window with an exit button, Esc bound to that button and
// Enter-to-advance between controls.
//
// Esc clicks `B_Sair`, so it does whatever the most-derived window made that
// button do: override B_SairClick, or connect the button's clicked signal to
// another handler.
class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);
    ~TF_Single_Form5() override;

    TSpeedButton* B_Sair = nullptr;
    QMenu* PopupMenu3 = nullptr;
    QAction* Sair1 = nullptr;

protected:
    // Closes the window.
    virtual void B_SairClick(QObject* sender);
    void Sair1Click(QObject* sender);
    // Creation step: lets pending events run before the window goes on.
    void FormCreate(QObject* sender);
    // Every key of the window, before the focused control; true consumes it.
    // Descendants that add keys call this first.
    virtual bool FormKeyPress(QWidget* sender, QKeyEvent* event);
    // Runs when the window is shown; descendants call it first.
    virtual void FormShow(QObject* sender);
    // Runs while the window is destroyed, after the descendants' destructors.
    void FormDestroy(QObject* sender);

    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    TKeyPreview* m_keyPreview = nullptr;
};
