#pragma once

#include <QLabel>

// A label of one line of plain text that needs no shaping, drawn without a text layout.
class PlainLabel : public QLabel {
public:
    PlainLabel(const QString &text, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};
