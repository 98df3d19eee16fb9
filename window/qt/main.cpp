#include "window/qt/accessibility_bus_lookup.h"
#include "window/qt/display_check.h"
#include "window/qt/form1.h"
#include "window/qt/late_accessibility.h"

#include <QApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>

namespace {

// Standard input, output and error may be closed by whoever started the program; the next file
// opened (the X connection, say) would then take their place and receive whatever is written to
// standard error. /dev/null holds their places instead.
void holdStandardDescriptors()
{
    for (int descriptor = 0; descriptor <= 2; ++descriptor)
        if (fcntl(descriptor, F_GETFD) == -1 && errno == EBADF)
            open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
}

// No Wayland protocol lets an ordinary window keep itself above the others, so under a Wayland
// session that also offers an X display the program goes through X11, unless the user chose.
void preferX11()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

// The icon the desktop entry names, carried by the program for window managers that show the
// window's own icon. Read as PNG by name, so that Qt loads none of its image-format plugins.
QIcon programIcon()
{
    QIcon icon;
    for (const int size : {16, 32, 48}) {
        QImageReader reader(QStringLiteral(":/icons/%1x%1/apps/project1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

} // namespace

int main(int argc, char *argv[])
{
    holdStandardDescriptors();
    preferX11();
    LateAccessibility::keepQtOffTheSessionBus();
    AccessibilityBusLookup::start();
    if (const QString problem = displayProblem(); !problem.isEmpty()) {
        std::fprintf(stderr, "project1: %s\n", qPrintable(problem));
        return 1;
    }
    LateAccessibility::hideASilentSessionBus();

    // The program takes no command line: Qt sees the program's name only.
    char fallbackName[] = "project1";
    char *arguments[] = {argc > 0 ? argv[0] : fallbackName, nullptr};
    int argumentCount = 1;
    QApplication application(argumentCount, arguments);
    QApplication::setApplicationName(QStringLiteral(PROJECT1_NAME));
    QApplication::setApplicationVersion(QStringLiteral(PROJECT1_VERSION_TEXT));
    QGuiApplication::setDesktopFileName(QStringLiteral(PROJECT1_APP_ID));
    QApplication::setWindowIcon(programIcon());
    LateAccessibility accessibility;

    Form1 window;
    window.show();
    return QApplication::exec();
}
