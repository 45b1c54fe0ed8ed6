/*
 * Builds the common frame of the windows: a toolbar strip on top and the client area below it, in
 * a layout without margins or gaps. Enter and Esc are turned away before QDialog acts on them.
 */
#include "forms/C_Global_Form5.h"

#include "forms/FormStyle.h"
#include "forms/ToolBarPanel.h"

#include <QKeyEvent>
#include <QVBoxLayout>

TF_Global_Form5::TF_Global_Form5(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Global_Form5"));
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFont(formstyle::windowFont());
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    setPalette(palette);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Panel_ToolBar = new TToolBarPanel(this);
    layout->addWidget(Panel_ToolBar);
    m_clientArea = new QWidget(this);
    m_clientArea->setObjectName(QStringLiteral("ClientArea"));
    // Stretch 1 gives the client area the height the toolbar leaves.
    layout->addWidget(m_clientArea, 1);

    Panel_Separator_1 = new QWidget(Panel_ToolBar->toolBar());
    Panel_Separator_1->setObjectName(QStringLiteral("Panel_Separator_1"));
    Panel_Separator_1->setFixedSize(1, 26);
    formstyle::makeWhite(Panel_Separator_1);
    Panel_ToolBar->addItem(Panel_Separator_1);

    // Sets the minimum and maximum to the same size; a resizable descendant has to widen both
    // again.
    setFixedSize(kClientWidth, kClientHeight);
}

void TF_Global_Form5::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // QDialog would press a default button on Enter and reject the dialog on Esc.
        event->ignore();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
