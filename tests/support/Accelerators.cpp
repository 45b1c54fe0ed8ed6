/*
 * Finds keyboard accelerators claimed by more than one caption of a window. The captions are
 * gathered from the widget tree, each is reduced to its accelerator letter, and the captions are
 * grouped by that letter. A group of two or more becomes one line of the result.
 */
#include "support/Accelerators.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenuBar>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QTabWidget>
#include <QWidget>

namespace testsupport {

namespace {

// The letter after a single '&', lower case; a null character when none.
QChar accelerator(const QString& caption)
{
    // The bound stops one short of the end, so a trailing '&' marks nothing and at(i + 1) stays in
    // range.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != QLatin1Char('&'))
            continue;
        // A doubled '&' shows as a plain ampersand, so both characters are passed over: "A && &B"
        // gives 'b'.
        if (caption.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return caption.at(i + 1).toLower();
    }
    return QChar();
}

QStringList captions(QWidget* window)
{
    QStringList texts;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // A window owned by this one (a hidden dialog) has accelerators of its own.
        if (w->window() != window)
            continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            texts << b->text();
        else if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy())
            texts << l->text();
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            texts << g->title();
        else if (auto* t = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < t->count(); ++i)
                texts << t->tabText(i);
        else if (auto* m = qobject_cast<QMenuBar*>(w))
            for (QAction* a : m->actions())
                texts << a->text();
    }
    return texts;
}

} // namespace

QStringList acceleratorClashes(QWidget* window)
{
    QMap<QChar, QStringList> byLetter;
    for (const QString& caption : captions(window)) {
        const QChar letter = accelerator(caption);
        if (!letter.isNull())
            byLetter[letter] << caption;
    }
    QStringList clashes;
    // QMap iterates in key order, so the lines come out sorted by letter whatever the order of the
    // widgets.
    for (auto it = byLetter.cbegin(); it != byLetter.cend(); ++it) {
        if (it.value().size() > 1)
            clashes << QString(it.key()) + QStringLiteral(": ") + it.value().join(QStringLiteral(" | "));
    }
    return clashes;
}

} // namespace testsupport
