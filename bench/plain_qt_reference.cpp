// The same window written the plain Qt Widgets way, with no care for speed: palette colours,
// fonts asked for by their Windows names, the style's own buttons. A reference for the benchmark.
#include "board/number_table.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Copies the table's UTF-16 line for a value into a QString, passing the length so the view need
// not end in a null.
QString line(int value)
{
    const std::u16string_view text = board::lookUp(value).text;
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

QColor colour(board::Rgb rgb)
{
    return QColor(rgb.red, rgb.green, rgb.blue);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("KORVEX-DUVIDU RIVOVIV"));
    window.setFixedSize(457, 248);

    auto *display = new QLineEdit(&window);
    display->setGeometry(0, 8, 457, 41);
    display->setFrame(false);
    display->setAlignment(Qt::AlignCenter);
    // Disabled, so it takes no focus or typing and only shows what a click puts there.
    display->setEnabled(false);
    display->setFont(QFont(QStringLiteral("Times New Roman"), 18, QFont::Bold));
    QPalette strip = display->palette();
    // A disabled widget paints from the Disabled group, so colours set only for Active would never
    // show.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        strip.setColor(group, QPalette::Base, QColor(192, 255, 255));
        strip.setColor(group, QPalette::Text, Qt::red);
    }
    display->setPalette(strip);

    auto *frame = new QGroupBox(&window);
    frame->setGeometry(0, 48, 457, 153);
    for (const board::NumberEntry &entry : board::numberTable) {
        auto *button = new QPushButton(QString::number(entry.value), frame);
        // Value 0 gets a tall key of its own at the left of the grid.
        if (entry.value == 0) {
            button->setGeometry(16, 32, 33, 89);
        } else {
            // The others fill columns of three from the bottom up, in the group box's coordinates:
            // 1 is column 0, row 2, at (56, 96); 3 is at (56, 32); 10 is column 3, row 2, at (152,
            // 96).
            const int column = (entry.value - 1) / 3;
            const int row = 2 - (entry.value - 1) % 3;
            button->setGeometry(56 + 32 * column, 32 + 32 * row, 25, 25);
        }
        button->setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
        QPalette face = button->palette();
        face.setColor(QPalette::Button, colour(board::colourOf(entry.colourClass)));
        button->setPalette(face);
        // The display is the connection's context, so the connection ends with it. The value is
        // copied into the lambda.
        QObject::connect(button, &QPushButton::clicked, display,
                         [display, value = entry.value] { display->setText(line(value)); });
    }

    auto *golden = new QLabel(QStringLiteral("        ЗОЛОТЫЕ ЧИСЛА: 0,9,10,17,22,34"), &window);
    golden->setGeometry(0, 208, 465, 33);
    // The fourth argument asks for italic.
    QFont goldenFont(QStringLiteral("@Arial Unicode MS"), 14, QFont::Bold, true);
    golden->setFont(goldenFont);
    QPalette blue = golden->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    golden->setPalette(blue);

    window.show();
    return QApplication::exec();
}
