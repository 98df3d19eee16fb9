#pragma once

#include <QString>

// Why the program cannot open its window on the display it is to use, or nothing when it can.
// Without this, Qt aborts with a message about its platform plugins, which names the wrong cause.
QString displayProblem();
