#pragma once

class QWidget;

// Takes the focus from the window's focused control so that control finishes
// its exit handling now (a numeric field's range check, a code field's
// look-up) before the caller goes on. A control that refuses to be left takes
// the focus back on its own.
void clearActiveControl(QWidget* window);
