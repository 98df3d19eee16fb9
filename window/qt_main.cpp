#include "window/qt_display_check.h"
#include "window/qt_form1.h"
#include "window/qt_late_accessibility.h"

#include <QApplication>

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

} // namespace

int main(int argc, char *argv[])
{
    holdStandardDescriptors();
    if (const QString problem = displayProblem(); !problem.isEmpty()) {
        std::fprintf(stderr, "project1: %s\n", qPrintable(problem));
        return 1;
    }
    preferX11();
    LateAccessibility::keepQtOffTheSessionBus();

    // The program takes no command line: Qt sees the program's name only.
    char fallbackName[] = "project1";
    char *arguments[] = {argc > 0 ? argv[0] : fallbackName, nullptr};
    int argumentCount = 1;
    QApplication application(argumentCount, arguments);
    QApplication::setApplicationName(QStringLiteral(PROJECT1_NAME));
    QApplication::setApplicationVersion(QStringLiteral(PROJECT1_VERSION_TEXT));
    QGuiApplication::setDesktopFileName(QStringLiteral(PROJECT1_APP_ID));
    LateAccessibility accessibility;

    Form1 window;
    window.show();
    return QApplication::exec();
}
