// Even pacing of the frame loop where the driver does not wait for the retrace.
#pragma once

// Waits until one period of the given rate has passed since the previous paced
// frame: most of the wait asleep, the last fraction of a millisecond spinning.
// A frame that is already late restarts the schedule instead of bunching up.
void paceFrame(int framesPerSecond);

// Forgets the schedule, so that the next paced frame does not wait.
void resetFramePacing();
