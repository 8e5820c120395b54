#include <cstdio>
#include <mutex>
#include <set>

#include "platform/saved_files.h"

void SayOnce(const std::string& message)
{
    // Never destroyed: the writer thread may still say something while a
    // fatal error ends the game.
    static auto& guard = *new std::mutex;
    static auto& said = *new std::set<std::string>;
    const std::lock_guard<std::mutex> hold(guard);
    if (!said.insert(message).second) return;
    std::fprintf(stderr, "varnocle: %s\n", message.c_str());
    std::fflush(stderr);
}
