#pragma once
#include <QDialog>

class QKeyEvent;
class TToolBarPanel;

// The root of the module's ordinary windows: a fixed window whose top is the
// white toolbar strip. Descendants put their controls in clientArea(), whose
// origin is just below the strip.
class TF_Global_Form5 : public QDialog {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 398;
    static constexpr int kClientHeight = 210;

    explicit TF_Global_Form5(QWidget* parent = nullptr);

    TToolBarPanel* Panel_ToolBar = nullptr;
    QWidget* Panel_Separator_1 = nullptr;

    QWidget* clientArea() const { return m_clientArea; }

protected:
    // Enter and Esc have no built-in action here (no default button, no
    // closing on Esc): windows decide for themselves.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* m_clientArea = nullptr;
};
