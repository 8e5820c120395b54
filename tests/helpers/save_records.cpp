// Saves one game's records as the game's writer thread does, in a process of
// its own: for tests that kill it mid-write or run several at once.
// Usage: varnocle-save-records LEVEL RALLY GAMES POINTS
#include <cstdlib>

#include "app/kept_files.h"

int main(int argc, char** argv)
{
    if (argc != 5) return 2;
    Records bests;
    bests.highestLevel = std::atoll(argv[1]);
    bests.longestRally = std::atoll(argv[2]);
    Records merged;
    return saveRecords(bests, std::atoll(argv[3]), std::atoll(argv[4]), merged) ? 0 : 1;
}
