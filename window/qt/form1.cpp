#include "window/qt/form1.h"

#include "board/number_table.h"
#include "placement/module1.h"
#include "placement/x11/connection.h"
#include "window/form_description.h"
#include "window/qt/accessible_form.h"
#include "window/qt/etched_frame.h"
#include "window/qt/fonts.h"
#include "window/qt/number_button.h"
#include "window/qt/plain_label.h"
#include "window/qt/x11_frame.h"
#include "window/qt/x11_keeper.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>

#include <array>

namespace {

// Twips to Qt's logical pixels, which stand at 96 to the inch; Qt scales them for the screen.
int logicalPixels(int twips)
{
    constexpr int logicalDpi = 96;
    return (twips * logicalDpi + form::twipsPerInch / 2) / form::twipsPerInch;
}

QRect qtRect(const form::Rect &rect)
{
    return {logicalPixels(rect.left), logicalPixels(rect.top), logicalPixels(rect.width),
            logicalPixels(rect.height)};
}

QString qtText(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

QColor qtColour(const form::Colour &colour, const QPalette &palette)
{
    switch (colour.system) {
    case form::SystemColour::ButtonFace: return palette.color(QPalette::Button);
    case form::SystemColour::ButtonText: return palette.color(QPalette::ButtonText);
    case form::SystemColour::None: break;
    }
    return {colour.rgb.red, colour.rgb.green, colour.rgb.blue};
}

// The same colours whether the widget is active, inactive or disabled: a disabled display must
// not look greyed.
void setColours(QWidget *widget, QPalette::ColorRole background, QPalette::ColorRole foreground,
                const form::Control &control)
{
    QPalette palette = widget->palette();
    palette.setColor(background, qtColour(control.background, palette));
    palette.setColor(foreground, qtColour(control.foreground, palette));
    widget->setPalette(palette);
}

QWidget *makeTextBox(const form::Control &control, QWidget *container)
{
    auto *textBox = new QLineEdit(qtText(control.text), container);
    textBox->setFrame(false);
    // The line stands at the top of the strip, where the native single-line field of Windows
    // draws it, not in the middle; QLineEdit keeps one pixel above a top-aligned line, which the
    // Windows field does not.
    textBox->setAlignment(Qt::AlignTop | (control.alignment == form::Alignment::Centre
                                              ? Qt::AlignHCenter
                                              : Qt::AlignLeft));
    textBox->setTextMargins(0, -1, 0, 0);
    textBox->setContextMenuPolicy(Qt::NoContextMenu);
    textBox->setFocusPolicy(Qt::NoFocus);
    textBox->setAcceptDrops(false);
    setColours(textBox, QPalette::Base, QPalette::Text, control);
    return textBox;
}

QWidget *makeFrame(const form::Control &, QWidget *container)
{
    return new EtchedFrame(container);
}

QWidget *makeLabel(const form::Control &control, QWidget *container)
{
    auto *label = new PlainLabel(qtText(control.text), container);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setAutoFillBackground(true);
    setColours(label, QPalette::Window, QPalette::WindowText, control);
    return label;
}

Qt::WindowFlags qtWindowFlags(const form::Window &window)
{
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (window.controlBox)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (window.minButton)
        flags |= Qt::WindowMinimizeButtonHint;
    if (window.maxButton)
        flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

// The X server connection when the window is an X11 window.
xcb_connection_t *xcbConnection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

} // namespace

Form1::Form1()
{
    installAccessibleForm();
    const form::Window &window = form::Form1.window;
    setObjectName(qtText(window.name));
    setWindowTitle(qtText(window.title));
    setWindowFlags(qtWindowFlags(window));
    resize(logicalPixels(window.clientWidth), logicalPixels(window.clientHeight));
    if (!window.sizable)
        setFixedSize(size());
    QPalette background = palette();
    background.setColor(QPalette::Window, qtColour(window.background, background));
    setPalette(background);
    // Controls lay their text out in the application's font, then in their container's, before
    // they take their own: with the buttons' font in both places, no desktop font that nothing
    // shows is ever loaded.
    QApplication::setFont(fontFor(form::numberButton(0).font));
    setFont(QApplication::font());

    std::array<QWidget *, form::controlCount> made{};
    for (std::size_t i = 0; i < form::controlCount; ++i) {
        const form::Control &control = form::Form1.controls[i];
        QWidget *container =
            control.container == form::inForm ? this : made[static_cast<std::size_t>(control.container)];
        made[i] = makeControl(control, container);
    }
    // The controls are listed in keyboard order; Qt's focus chain wraps from the last to the first.
    for (std::size_t i = 1; i < form::controlCount; ++i)
        setTabOrder(made[i - 1], made[i]);
    Text1 = static_cast<QLineEdit *>(made[0]);
    made[2]->setFocus();

    winId(); // the native window, unmapped until the first show
    fixBorder();
    onLoad();
}

QWidget *Form1::makeControl(const form::Control &control, QWidget *container)
{
    QWidget *widget = nullptr;
    switch (control.kind) {
    case form::ControlKind::TextBox: widget = makeTextBox(control, container); break;
    case form::ControlKind::Frame: widget = makeFrame(control, container); break;
    case form::ControlKind::CommandButton: widget = makeNumberButton(control, container); break;
    case form::ControlKind::Label: widget = makeLabel(control, container); break;
    }
    widget->setObjectName(qtText(control.name));
    widget->setGeometry(qtRect(control.rect));
    // The empty display needs no font of its own for the first frame; it gets it right after.
    if (control.kind != form::ControlKind::TextBox)
        widget->setFont(fontFor(control.font));
    if (!control.enabled)
        widget->setEnabled(false);
    return widget;
}

// The controls share three fonts; each is resolved once.
QFont Form1::fontFor(const form::Font &font)
{
    for (const auto &[described, made] : fonts)
        if (described == font)
            return made;
    fonts.emplace_back(font, qtFont(font));
    return fonts.back().second;
}

QWidget *Form1::makeNumberButton(const form::Control &control, QWidget *container)
{
    auto *button = new NumberButton(qtText(control.text), qtColour(control.background, palette()),
                                    container);
    connect(button, &QAbstractButton::clicked, this, [this, value = control.value] { onNumberClick(value); });
    return button;
}

// Qt's hints allow resizing as soon as a window has a title; this window's border is fixed.
void Form1::fixBorder()
{
    if (xcb_connection_t *connection = xcbConnection())
        setFixedFrameHints(connection, static_cast<std::uint32_t>(winId()));
}

// The window's load step: the native window exists, and it is not shown yet.
void Form1::onLoad()
{
    xcb_connection_t *connection = xcbConnection();
    if (!connection)
        return; // only an X11 window has a placement to switch
    placement::useX11Connection(connection);
    auto handle = static_cast<std::int32_t>(winId());
    std::int16_t on = -1;
    Module1::SetTopMost(handle, on);
    keeper = new X11WindowKeeper(connection, windowHandle());
    keeper->setParent(this);
}

void Form1::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange)
        onWindowStateChange();
    QWidget::changeEvent(event);
}

// Some window managers offer to minimize, maximize or fill the screen with any window, whatever
// the window asks for; this one always returns to its own size, above the others. On X11 the
// keeper does it at the protocol's level, where a restore need not take the focus.
void Form1::onWindowStateChange()
{
    if (keeper)
        return;
    constexpr Qt::WindowStates notOwnSize =
        Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
    if (windowState() & notOwnSize)
        setWindowState(windowState() & ~notOwnSize);
}

void Form1::paintEvent(QPaintEvent *)
{
    if (!Text1->testAttribute(Qt::WA_SetFont))
        QMetaObject::invokeMethod(this, &Form1::prepareDisplay, Qt::QueuedConnection);
}

// Once the first frame is on the screen: the display's font, and its digits laid out once, so
// that the first click shows its line at once.
void Form1::prepareDisplay()
{
    if (Text1->testAttribute(Qt::WA_SetFont))
        return;
    Text1->setFont(fontFor(form::display.font));
    Text1->fontMetrics().horizontalAdvance(QStringLiteral(" 0123456789-"));
}

void Form1::onNumberClick(int value)
{
    prepareDisplay();
    Text1->setText(qtText(board::lookUp(value).text));
}
