#pragma once
#include <QWidget>

class QFrame;
class QHBoxLayout;

// The white strip at the top of the module's windows (`Panel_ToolBar`): a
// 5-pixel white band (`Panel_TopToolBar`), the 30-pixel row of buttons
// (`ToolBar1`) and a bottom line (`Bevel_Panel`).
class TToolBarPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 37;

    explicit TToolBarPanel(QWidget* parent = nullptr);

    QWidget* toolBar() const { return m_toolBar; }
    // Items run left to right in the order added.
    void addItem(QWidget* item);
    void insertItem(int index, QWidget* item);
    int indexOf(QWidget* item) const;
    // The etched vertical divider between groups of buttons.
    QFrame* addDivider(const QString& name);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_topStrip;
    QWidget* m_toolBar;
    QHBoxLayout* m_items;
    QWidget* m_bevel;
};
