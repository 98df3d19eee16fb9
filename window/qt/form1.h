/*
 * The main window: its constructor builds the described controls and sets up X11 placement when
 * there is an X connection, and the display gets its font only after the first paint.
 */
#pragma once

#include "window/form_description.h"

#include <QFont>
#include <QWidget>

#include <utility>
#include <vector>

class QLineEdit;
class X11WindowKeeper;

// The main window, built from the form description.
class Form1 : public QWidget {
public:
    Form1();

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *makeControl(const form::Control &control, QWidget *container);
    QFont fontFor(const form::Font &font);
    QWidget *makeNumberButton(const form::Control &control, QWidget *container);
    void fixBorder();
    void onLoad();
    void prepareDisplay();
    void onNumberClick(int value);
    void onWindowStateChange();

    QLineEdit *Text1 = nullptr;
    // Stays null off X11, where the window undoes state changes itself.
    X11WindowKeeper *keeper = nullptr;
    // Cache for fontFor, searched in order.
    std::vector<std::pair<form::Font, QFont>> fonts;
};
