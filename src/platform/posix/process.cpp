#include "platform/process.h"

void StartProcess()
{
    // A Unix program has its terminal and a millisecond clock as it starts.
}

bool ProcessRunsThreads()
{
    return true;
}
