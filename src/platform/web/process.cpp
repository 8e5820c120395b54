// The game in a browser's page: a process with nothing to set up, and one
// thread, the page's.
#include "platform/process.h"

void StartProcess() {}

bool ProcessRunsThreads()
{
    return false;
}
