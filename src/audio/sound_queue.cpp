#include "audio/sound_queue.h"

#include <atomic>

namespace {

SoundEvent slots[SOUND_QUEUE_SIZE];
// Free-running counts of events written and read; only their difference and
// their remainders matter, so their wrap at 2^32 is harmless. Each is written
// by one side only: the release store hands the slot over, the acquire load on
// the other side takes it.
std::atomic<std::uint32_t> writtenCount{0};
std::atomic<std::uint32_t> readCount{0};

}  // namespace

bool pushSoundEvent(SoundEvent event)
{
    const std::uint32_t w = writtenCount.load(std::memory_order_relaxed);
    if (w - readCount.load(std::memory_order_acquire) >= SOUND_QUEUE_SIZE) return false;
    slots[w % SOUND_QUEUE_SIZE] = event;
    writtenCount.store(w + 1, std::memory_order_release);
    return true;
}

bool popSoundEvent(SoundEvent& event)
{
    const std::uint32_t r = readCount.load(std::memory_order_relaxed);
    if (r == writtenCount.load(std::memory_order_acquire)) return false;
    event = slots[r % SOUND_QUEUE_SIZE];
    readCount.store(r + 1, std::memory_order_release);
    return true;
}
