// Drives the placement layer from outside the program, on any window of the X server:
//   placement_driver WINDOW FLAG                 calls Module1::SetTopMost(WINDOW, FLAG)
//   placement_driver WINDOW INSERT_AFTER FLAGS   calls SetWindowPos and prints its result
#include "placement/module1.h"
#include "placement/window_pos.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s WINDOW FLAG | WINDOW INSERT_AFTER FLAGS\n", argv[0]);
        return 2;
    }
    const unsigned long window = std::strtoul(argv[1], nullptr, 0);
    if (argc == 3) {
        auto handle = static_cast<std::int32_t>(window);
        auto flag = static_cast<std::int16_t>(std::strtol(argv[2], nullptr, 0));
        Module1::SetTopMost(handle, flag);
        return 0;
    }
    const int result = placement::SetWindowPos(window, std::strtol(argv[2], nullptr, 0), 0, 0, 0, 0,
                                               static_cast<unsigned>(std::strtoul(argv[3], nullptr, 0)));
    std::printf("%d\n", result);
    return 0;
}
