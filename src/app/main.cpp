// Varnocle: a paddle game seen through a sheet of moulded glass.
#include <cstdlib>

#include "app/main_loop.h"
#include "app/startup.h"

int main()
{
    startGame();
    runMainLoop();
    shutdownGame();
    return EXIT_SUCCESS;
}
