#pragma once
#include <QFrame>
#include <QIcon>

class QHBoxLayout;
class QToolButton;

// The white tool bar across the top of a lookup dialog, separated from the rest
// by a bevel line along its bottom edge, holding flat speed buttons.
class LookupToolBar : public QFrame {
    Q_OBJECT
public:
    LookupToolBar(const QString& objectName, int height, QWidget* parent);

    QToolButton* addButton(const QString& objectName, const QString& caption);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* m_layout;
};

// A flat speed button: bold navy caption, never takes the focus (so the key
// map of the focused control stays in force), its mnemonic clicks it.
QToolButton* createSpeedButton(QWidget* parent, const QString& objectName, const QString& caption);

// The magnifier glyph of the search buttons.
QIcon searchGlyph();
