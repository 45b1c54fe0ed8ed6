#pragma once
#include "forms/Glyphs.h"

#include <QToolButton>

// A flat toolbar button: glyph above a bold navy caption, a frame only while
// the mouse is over it or it is pressed. Like the speed buttons of the old
// toolbars it never takes the focus, so clicking it leaves the focus where the
// user was typing; its caption's mnemonic (Alt+letter) still clicks it.
class TSpeedButton : public QToolButton {
    Q_OBJECT
public:
    static constexpr int kWidth = 65;
    static constexpr int kHeight = 26;
    static constexpr int kGlyphSize = 12;

    TSpeedButton(const QString& name, const QString& caption, const QString& hint, glyphs::Glyph glyph,
                 QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
