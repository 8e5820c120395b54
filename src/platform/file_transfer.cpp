// The desktop: the player reaches the kept files in their folder, and drops a
// replay on the window to watch it. The page's own is platform/web/.
#include "platform/file_transfer.h"

bool FileTransferOffered()
{
    return false;
}

void OfferDownload(const std::string&) {}

void AskForFileToOpen() {}
