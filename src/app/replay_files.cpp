#include "app/replay_files.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

#include "app/kept_files.h"
#include "app/replay_format.h"
#include "core/quoted.h"
#include "platform/local_time.h"
#include "platform/saved_files.h"

namespace {

// A replay in the folder, as far as keeping and listing it goes.
struct KeptReplay {
    std::string name;
    bool readable = false;
    std::string fault;
    Replay header;
};

bool readReplay(const std::string& path, Replay& replay, std::string& fault, bool withTape)
{
    const SavedText read = ReadWholeFile(path, REPLAY_FILE_LIMIT);
    if (read.state == SavedState::Missing) {
        fault = "there is no such file";
        return false;
    }
    if (read.state != SavedState::Read) {
        fault = read.fault;
        return false;
    }
    return withTape ? readReplayBytes(read.text, replay, fault) : readReplayHeader(read.text, replay, fault);
}

// Every replay in the folder, the readable ones oldest first.
std::vector<KeptReplay> keptReplays(const std::string& folder)
{
    std::vector<KeptReplay> kept;
    for (const std::string& name : ReplayFileNames()) {
        KeptReplay entry;
        entry.name = name;
        // Its records are believed (listed, and the record run kept for them)
        // only once the whole file reads: checksums, tape and all.
        entry.readable = readReplay(folder + "/" + name, entry.header, entry.fault, true);
        for (std::vector<std::uint8_t>& stream : entry.header.streams) std::vector<std::uint8_t>().swap(stream);
        kept.push_back(entry);
    }
    std::sort(kept.begin(), kept.end(), [](const KeptReplay& a, const KeptReplay& b) {
        if (a.readable != b.readable) return !a.readable;
        if (a.header.startTime != b.header.startTime) return a.header.startTime < b.header.startTime;
        return a.name < b.name;
    });
    return kept;
}

// The record run: the highest level, the earliest of equals, none below 1.
const KeptReplay* recordRun(const std::vector<KeptReplay>& kept)
{
    const KeptReplay* best = nullptr;
    for (const KeptReplay& entry : kept) {
        if (entry.readable && entry.header.highestLevel > 0 &&
            (best == nullptr || entry.header.highestLevel > best->header.highestLevel))
            best = &entry;
    }
    return best;
}

// A name from the run's local start time that no replay has yet, good on
// every system's file names.
std::string freshName(std::int64_t startTime)
{
    std::string base = LocalDateTime(startTime);
    std::replace(base.begin(), base.end(), ' ', '_');
    std::replace(base.begin(), base.end(), ':', '-');
    const std::vector<std::string> names = ReplayFileNames();
    const std::set<std::string> taken(names.begin(), names.end());
    std::string name = base + std::string(REPLAY_SUFFIX);
    for (int number = 2; taken.count(name) != 0; ++number)
        name = base + "-" + std::to_string(number) + std::string(REPLAY_SUFFIX);
    return name;
}

// Removes the readable replays older than the newest REPLAYS_KEPT, but not the
// record run. What cannot be read (damaged, or from a newer game) is left alone.
void removeOldReplays(const std::string& folder)
{
    const std::vector<KeptReplay> kept = keptReplays(folder);
    const KeptReplay* record = recordRun(kept);
    int readable = 0;
    for (const KeptReplay& entry : kept) readable += entry.readable ? 1 : 0;
    // The unreadable come first, then the readable oldest first.
    const std::size_t newest = kept.size() - static_cast<std::size_t>(std::min(readable, REPLAYS_KEPT));
    for (std::size_t index = 0; index < newest; ++index) {
        const KeptReplay& entry = kept[index];
        if (!entry.readable || &entry == record) continue;
        std::string fault;
        if (!RemoveReplayFile(entry.name, fault)) sayOnce(fault);
    }
}

}  // namespace

bool readReplayFile(const std::string& path, Replay& replay, std::string& fault)
{
    std::string why;
    if (readReplay(path, replay, why, true)) return true;
    fault = "cannot play " + printableQuoted(path) + ": " + why;
    return false;
}

bool keepReplay(const Replay& replay, std::string& name)
{
    const std::string bytes = replayFileBytes(replay);
    std::string fault;
    const std::string folder = ReplayFolderPath(fault);
    if (folder.empty() || !LockReplayFolder(fault)) {
        sayOnce(fault + "; the replays are not kept");
        return false;
    }
    if (name.empty()) name = freshName(replay.startTime);
    const bool written = WriteReplayFile(name, bytes, fault);
    if (!written) sayOnce(fault + "; this run's replay is not kept");
    removeOldReplays(folder);
    UnlockReplayFolder();
    return written;
}

std::vector<ListedReplay> listKeptReplays(std::string& fault)
{
    std::vector<ListedReplay> listed;
    const std::string folder = ReplayFolderPath(fault);
    if (folder.empty()) return listed;
    const std::vector<KeptReplay> kept = keptReplays(folder);
    const KeptReplay* record = recordRun(kept);
    // Oldest first, the unreadable before them: newest first, those after.
    for (auto entry = kept.rbegin(); entry != kept.rend(); ++entry) {
        ListedReplay item;
        item.path = folder + "/" + entry->name;
        item.name = entry->name;
        item.readable = entry->readable;
        item.fault = entry->fault;
        item.header = entry->header;
        item.record = &*entry == record;
        listed.push_back(std::move(item));
    }
    return listed;
}

int printReplays()
{
    std::string fault;
    const std::string folder = ReplayFolderPath(fault);
    const std::vector<KeptReplay> kept = folder.empty() ? std::vector<KeptReplay>{} : keptReplays(folder);
    if (folder.empty()) {
        std::printf("No replays: %s, so none can be kept.\n", fault.c_str());
    } else if (kept.empty()) {
        std::printf("No replays yet. They will be kept in %s.\n", printableQuoted(folder).c_str());
    } else {
        const KeptReplay* record = recordRun(kept);
        std::printf("Replays kept in %s:\n", printableQuoted(folder).c_str());
        std::printf("  %-19s  %8s  %5s  %5s  %s\n", "date", "frames", "level", "rally", "file");
        for (const KeptReplay& entry : kept) {
            const std::string name = printableQuoted(entry.name);
            if (!entry.readable) {
                std::printf("  %-19s  %s (%s)\n", "-", name.c_str(), entry.fault.c_str());
                continue;
            }
            std::printf("  %-19s  %8u  %5lld  %5lld  %s%s\n", LocalDateTime(entry.header.startTime).c_str(),
                        entry.header.frames, static_cast<long long>(entry.header.highestLevel),
                        static_cast<long long>(entry.header.longestRally), name.c_str(),
                        &entry == record ? " (the highest level)" : "");
        }
    }
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
}
