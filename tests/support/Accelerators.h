#pragma once
#include <QStringList>

class QWidget;

namespace testsupport {

// The captions of a window (its buttons, labels with a buddy, group titles,
// tabs and menu bar entries, hidden ones included) that share an accelerator with another one,
// one line per letter: "x: E&xit | E&xportar". Empty when every accelerator
// opens one thing.
QStringList acceleratorClashes(QWidget* window);

} // namespace testsupport
