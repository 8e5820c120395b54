// The sound queue between two real threads, built with ThreadSanitizer: the
// frame loop's side writes a numbered stream of events while the device's
// side reads it. Every event read must be the next one written (none torn,
// none repeated, the order kept), a full queue must turn events away rather
// than wait, and the sanitizer must see no data race.
#include <atomic>
#include <cstdio>
#include <thread>

#include "audio/sound_queue.h"

int main()
{
    constexpr int EVENTS = 50000;
    std::atomic<bool> done{false};
    int turnedAway = 0;
    std::thread writer([&] {
        for (int n = 0; n < EVENTS;) {
            const SoundEvent event = {static_cast<std::uint8_t>(n & 0xFF), static_cast<std::uint8_t>((n >> 8) & 0xFF),
                                      static_cast<std::int8_t>((n >> 16) & 0x7F)};
            if (pushSoundEvent(event)) {
                ++n;
            } else {
                ++turnedAway;
                std::this_thread::yield();
            }
        }
        done.store(true);
    });
    int expected = 0, wrong = 0;
    SoundEvent event;
    while (expected < EVENTS) {
        if (!popSoundEvent(event)) {
            // A slow reader now and then, as a device thread is, so the ring fills.
            std::this_thread::yield();
            continue;
        }
        const int n = event.effect | (event.pitchStep << 8) | (event.pan << 16);
        if (n != expected) ++wrong;
        expected = n + 1;
        if ((n & 0xFFF) == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    writer.join();
    std::printf("sound queue: %d events in order across threads, %d wrong, %d pushes turned away by a full queue\n",
                EVENTS, wrong, turnedAway);
    return wrong == 0 && turnedAway > 0 && done.load() ? 0 : 1;
}
