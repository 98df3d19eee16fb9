#pragma once

#include <QWidget>

// A frame without caption drawn as an etched line inside the widget, the top line half a line of
// its font below the top, as a group box on Windows draws it.
class EtchedFrame : public QWidget {
public:
    explicit EtchedFrame(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};
