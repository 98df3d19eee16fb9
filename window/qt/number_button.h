#pragma once

#include <QColor>
#include <QAbstractButton>

// A push button whose whole face is one exact colour inside the classic push-button edge,
// whatever the desktop's style would paint. Space and Enter press it, as on Windows.
class NumberButton : public QAbstractButton {
public:
    NumberButton(const QString &caption, const QColor &face, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void drawEdgeAndFace(QPainter &painter, bool sunken) const;

    QColor face;
};
