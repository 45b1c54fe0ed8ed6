/*
 * Drops the focus of a window's focused control; without one, nothing happens.
 */
#include "forms/ActiveControl.h"

#include <QWidget>

void clearActiveControl(QWidget* window)
{
    if (QWidget* focus = window->focusWidget())
        focus->clearFocus();
}
