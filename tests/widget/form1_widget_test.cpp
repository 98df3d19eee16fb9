/*
 * Drives the Qt Form1 window through QtTest's simulated mouse and key events and checks what it
 * shows. The tests cover the display line after clicks and key presses, the display's refusal of
 * input, the tab order across the number buttons, the fixed window size and flags, and the painted
 * colours. init builds and shows a fresh Form1 before each test and waits until it is active;
 * cleanup deletes it. Every test therefore starts with an empty display and the focus on button 0.
 * Controls are found by object name: "Command1" to "Command37" for values 0 to 36, "Text1" for the
 * display and "Label1" for the label.
 */
#include "window/qt/form1.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractButton>
#include <QtTest>

// The real window, driven through real widget events.
class Form1WidgetTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsEmptyWithFocusOnZero();
    void clickShowsTheNumbersLine_data();
    void clickShowsTheNumbersLine();
    void eachClickReplacesTheLine();
    void keyboardPressesTheFocusedButton_data();
    void keyboardPressesTheFocusedButton();
    void displayTakesNoInput();
    void tabWalksTheNumbersAndWraps();
    void windowIsFixedWithCloseBoxOnly();
    void paintsExactColours();

private:
    // Adds one to the value to get the object name, so value 17 looks up "Command18". findChild
    // gives null when no child has that name.
    QAbstractButton *button(int value) const;
    QLineEdit *display() const;
    // Reports the application-wide focus widget, which is one of the form's children only while
    // the form is the active window.
    QWidget *focused() const { return QApplication::focusWidget(); }

    // Created in init and deleted in cleanup, so no state carries over from one test to the next.
    Form1 *form = nullptr;
};

QAbstractButton *Form1WidgetTest::button(int value) const
{
    return form->findChild<QAbstractButton *>(QStringLiteral("Command%1").arg(value + 1));
}

QLineEdit *Form1WidgetTest::display() const
{
    return form->findChild<QLineEdit *>(QStringLiteral("Text1"));
}

void Form1WidgetTest::init()
{
    form = new Form1;
    form->show();
    // QTest key events go to the focus widget, so the window must be active before a test sends
    // any keys.
    QVERIFY(QTest::qWaitForWindowActive(form));
}

void Form1WidgetTest::cleanup()
{
    delete form;
    form = nullptr;
}

void Form1WidgetTest::startsEmptyWithFocusOnZero()
{
    QCOMPARE(display()->text(), QString());
    QCOMPARE(focused(), button(0));
}

void Form1WidgetTest::clickShowsTheNumbersLine_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("line");
    QTest::newRow("0") << 0 << "0-5-18-34";
    QTest::newRow("1 keeps its leading blank") << 1 << " 1-21-30-12";
    QTest::newRow("17") << 17 << "17-9-0-23";
    QTest::newRow("34 begins with 0") << 34 << "0-34-22-10";
    QTest::newRow("36") << 36 << "36-28-21-33";
}

void Form1WidgetTest::clickShowsTheNumbersLine()
{
    QFETCH(int, value);
    QFETCH(QString, line);
    QTest::mouseClick(button(value), Qt::LeftButton);
    QCOMPARE(display()->text(), line);
    // Only the horizontal bits of the alignment are compared, so any vertical alignment flag on
    // the display does not affect the result.
    QCOMPARE(display()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

void Form1WidgetTest::eachClickReplacesTheLine()
{
    // Clicking 5 and then 6 shows that the line is replaced rather than appended. A second click
    // on 6 leaves the line unchanged, and after clicks on all 37 buttons only 36's line remains.
    QTest::mouseClick(button(5), Qt::LeftButton);
    QTest::mouseClick(button(6), Qt::LeftButton);
    QCOMPARE(display()->text(), QStringLiteral("6-18-15-5"));
    QTest::mouseClick(button(6), Qt::LeftButton);
    QCOMPARE(display()->text(), QStringLiteral("6-18-15-5"));
    for (int value = 0; value <= 36; ++value)
        QTest::mouseClick(button(value), Qt::LeftButton);
    QCOMPARE(display()->text(), QStringLiteral("36-28-21-33"));
}

void Form1WidgetTest::keyboardPressesTheFocusedButton_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Space") << int(Qt::Key_Space);
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
}

void Form1WidgetTest::keyboardPressesTheFocusedButton()
{
    QFETCH(int, key);
    // The first key goes to button 0, which has the focus at start. Tab then moves the focus to
    // button 1, and the same key must press that button too.
    QTest::keyClick(focused(), Qt::Key(key));
    QCOMPARE(display()->text(), QStringLiteral("0-5-18-34"));
    QTest::keyClick(focused(), Qt::Key_Tab);
    QTest::keyClick(focused(), Qt::Key(key));
    QCOMPARE(display()->text(), QStringLiteral(" 1-21-30-12"));
}

void Form1WidgetTest::displayTakesNoInput()
{
    QTest::mouseClick(button(17), Qt::LeftButton);
    // The clipboard is filled so that a paste into the display would show up in the text check
    // below.
    QApplication::clipboard()->setText(QStringLiteral("pasted"));

    // The display gets clicks, typing, a paste and a backspace; the focused button then gets
    // typing and a paste. None of these may change 17's line or move the focus from button 17.
    QTest::mouseClick(display(), Qt::LeftButton, {}, QPoint(100, 20));
    QTest::mouseDClick(display(), Qt::LeftButton, {}, QPoint(100, 20));
    QTest::keyClicks(display(), QStringLiteral("typed"));
    QTest::keyClick(display(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(display(), Qt::Key_Backspace);
    QTest::keyClicks(focused(), QStringLiteral("typed"));
    QTest::keyClick(focused(), Qt::Key_V, Qt::ControlModifier);

    QCOMPARE(display()->text(), QStringLiteral("17-9-0-23"));
    QVERIFY(!display()->hasSelectedText());
    QVERIFY(!display()->isEnabled());
    QCOMPARE(display()->focusPolicy(), Qt::NoFocus);
    QCOMPARE(display()->contextMenuPolicy(), Qt::NoContextMenu);
    QCOMPARE(focused(), button(17));
}

void Form1WidgetTest::tabWalksTheNumbersAndWraps()
{
    // Forward Tab walks 1 to 36 and then wraps to 0. Backtab from 0 wraps to 36 and walks back
    // down to 0.
    for (int value = 1; value <= 36; ++value) {
        QTest::keyClick(focused(), Qt::Key_Tab);
        QCOMPARE(focused(), button(value));
    }
    QTest::keyClick(focused(), Qt::Key_Tab);
    QCOMPARE(focused(), button(0));
    for (int value = 36; value >= 0; --value) {
        QTest::keyClick(focused(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focused(), button(value));
    }
}

void Form1WidgetTest::windowIsFixedWithCloseBoxOnly()
{
    QCOMPARE(form->windowTitle(), QStringLiteral("KORVEX-DUVIDU RIVOVIV"));
    QCOMPARE(form->size(), QSize(457, 248));
    QCOMPARE(form->minimumSize(), QSize(457, 248));
    QCOMPARE(form->maximumSize(), QSize(457, 248));
    const Qt::WindowFlags flags = form->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));

    // A larger resize and requests to minimize and maximize must all be ignored, leaving a 457x248
    // window in neither state.
    form->resize(800, 600);
    QCOMPARE(form->size(), QSize(457, 248));
    form->setWindowState(Qt::WindowMinimized);
    QCOMPARE(form->windowState() & Qt::WindowMinimized, Qt::WindowStates());
    form->setWindowState(Qt::WindowMaximized);
    QCOMPARE(form->windowState() & Qt::WindowMaximized, Qt::WindowStates());
}

void Form1WidgetTest::paintsExactColours()
{
    QTest::mouseClick(button(17), Qt::LeftButton);
    // grab renders the form into a pixmap, so the colours come from the widget's own painting and
    // not from whatever covers it on screen.
    const QImage image = form->grab().toImage();
    const auto colourAt = [&](int x, int y) { return QColor(image.pixel(x, y)); };

    // The sampled faces are green for 0, orange for 1 and 34, and grey for 2 and 35.
    const struct {
        int value;
        QColor face;
    } faces[] = {{0, QColor(0, 255, 0)}, {1, QColor(255, 128, 0)}, {2, QColor(128, 128, 128)},
                 {34, QColor(255, 128, 0)}, {35, QColor(128, 128, 128)}};
    for (const auto &face : faces) {
        // A point of the face between its edge and its caption.
        const QRect rect(button(face.value)->mapTo(form, QPoint(0, 0)), button(face.value)->size());
        QCOMPARE(colourAt(rect.left() + 4, rect.top() + 4), face.face);
        QCOMPARE(colourAt(rect.right() - 4, rect.bottom() - 4), face.face);
    }

    const QRect strip(display()->geometry());
    // The display's background must be (192, 255, 255) near two opposite inner corners, and once a
    // line is shown more than 100 pure red pixels must lie inside it.
    QCOMPARE(colourAt(strip.left() + 2, strip.top() + 2), QColor(192, 255, 255));
    QCOMPARE(colourAt(strip.right() - 2, strip.bottom() - 2), QColor(192, 255, 255));
    int red = 0;
    for (int x = strip.left(); x <= strip.right(); ++x)
        for (int y = strip.top(); y <= strip.bottom(); ++y)
            red += colourAt(x, y) == QColor(255, 0, 0);
    // On failure QVERIFY2 prints the count that was found.
    QVERIFY2(red > 100, qPrintable(QString::number(red)));

    const QRect line(form->findChild<QLabel *>(QStringLiteral("Label1"))->geometry());
    int blue = 0;
    // The scan runs from the label's left edge to the form's right edge across the label's rows,
    // so blue pixels past the label's own width are counted as well.
    for (int x = line.left(); x < form->width(); ++x)
        for (int y = line.top(); y <= line.bottom(); ++y)
            blue += colourAt(x, y) == QColor(0, 0, 255);
    QVERIFY2(blue > 100, qPrintable(QString::number(blue)));
}

QTEST_MAIN(Form1WidgetTest)
#include "form1_widget_test.moc"
