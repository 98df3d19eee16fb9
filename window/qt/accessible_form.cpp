/*
 * Installs a Qt accessibility factory that gives three parts of the form their own accessible
 * interfaces: the display line, the frame of number buttons, and a plain top-level window. The
 * display becomes an enabled, read-only status bar with a text interface and a single child, a
 * notification whose name is the line's current text. Each textChanged hides and then reshows that
 * child, which makes screen readers speak the new line. The frame becomes a grouping with a fixed
 * name, and every other object gets nullptr, so Qt's own interfaces serve it.
 */
#include "window/qt/accessible_form.h"

#include "window/qt/etched_frame.h"

#include <QAccessibleWidget>
#include <QLineEdit>
#include <QPointer>

namespace {

// Screen readers speak the group's name when the focus enters it.
const QString boardName = QStringLiteral("Numbers");

// The line the display shows, announced by itself each time it changes: screen readers speak a
// notification that shows up in a status bar while the focus stays where it is.
class LineAnnouncement : public QAccessibleInterface {
public:
    // display is a plain pointer to the parent interface; line is a QPointer, so it becomes null
    // once the QLineEdit is destroyed.
    LineAnnouncement(QAccessibleInterface *display, QLineEdit *line) : display(display), line(line) {}

    // Goes false as soon as the line is gone, so the notification is never asked to read a dead
    // widget.
    bool isValid() const override { return !line.isNull(); }
    // No QObject stands behind it, so it is reached only as child 0 of the display.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return display->window(); }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return display; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text kind) const override
    {
        // Read afresh on every query, so the name spoken after an ObjectShow is whatever the line
        // holds at that moment.
        return kind == QAccessible::Name ? line->text() : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override { return display->rect(); }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        return state;
    }

private:
    QAccessibleInterface *display;
    QPointer<QLineEdit> line;
};

// The display is disabled for the keyboard and the mouse only: to a screen reader it is an
// enabled, read-only line of text, without any editing interface.
class AccessibleDisplay : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    // The announcement is built with this as its parent interface, so the parent() and child(0)
    // links point at each other.
    explicit AccessibleDisplay(QLineEdit *line)
        : QAccessibleWidget(line, QAccessible::StatusBar), announcement(new LineAnnouncement(this, line))
    {
        QAccessible::registerAccessibleInterface(announcement); // Qt's cache owns it from here
        // The line is the connection's context, so the connection ends when the line is destroyed.
        QObject::connect(line, &QLineEdit::textChanged, line, [this] { announce(); });
    }

    QLineEdit *line() const { return static_cast<QLineEdit *>(widget()); }

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? line()->text() : QAccessibleWidget::text(kind);
    }
    void setText(QAccessible::Text, const QString &) override {}
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // QAccessibleWidget copies the widget's disabled state; clearing it here keeps readers
        // from treating the line as unavailable.
        state.disabled = false;
        state.focusable = false;
        state.readOnly = true;
        state.editable = false;
        return state;
    }
    // The announcement is the only child, at index 0; the next two methods keep to that same
    // numbering.
    int childCount() const override { return 1; }
    QAccessibleInterface *child(int index) const override { return index == 0 ? announcement : nullptr; }
    int indexOfChild(const QAccessibleInterface *child) const override { return child == announcement ? 0 : -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    // Screen readers reach the text through this cast; every other interface type is handled by
    // QAccessibleWidget.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // Read-only text: no selection, no caret, nothing to change.
    void selection(int, int *startOffset, int *endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override
    {
        // The second argument of mid is a length, so offsets 2 and 5 give the three characters at
        // positions 2, 3 and 4.
        return line()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(line()->text().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    // Reports a single run with no attributes, covering the whole text from 0 to characterCount().
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

private:
    // A hide followed by a show makes the same notification object appear again, and readers then
    // speak its current name.
    void announce()
    {
        QAccessibleEvent hidden(announcement, QAccessible::ObjectHide);
        QAccessible::updateAccessibility(&hidden);
        QAccessibleEvent shown(announcement, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }

    LineAnnouncement *announcement;
};

// A grouping whose name is always boardName, whatever caption the frame itself carries.
class AccessibleBoard : public QAccessibleWidget {
public:
    explicit AccessibleBoard(QWidget *frame) : QAccessibleWidget(frame, QAccessible::Grouping) {}

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? boardName : QAccessibleWidget::text(kind);
    }
};

// The class-name argument is ignored, and objects are matched by type; a nullptr result leaves the
// object to Qt's other factories.
QAccessibleInterface *accessibleFormPart(const QString &, QObject *object)
{
    if (auto *line = qobject_cast<QLineEdit *>(object))
        return new AccessibleDisplay(line);
    if (auto *frame = dynamic_cast<EtchedFrame *>(object))
        return new AccessibleBoard(frame);
    // The exact metaObject comparison admits only bare QWidget windows, so subclasses keep the
    // interfaces Qt gives them.
    if (auto *widget = qobject_cast<QWidget *>(object); widget && widget->isWindow()
        && object->metaObject() == &QWidget::staticMetaObject)
        return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}

} // namespace

void installAccessibleForm()
{
    QAccessible::installFactory(accessibleFormPart);
}
