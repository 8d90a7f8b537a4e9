#pragma once

// Standard output that never makes its writer wait: the descriptor is swapped for a pipe that a
// thread of its own copies to the original output. When the original reader falls behind (a
// terminal over a slow network, a logging pipe nobody empties) the pipe fills and further lines
// are lost whole instead of stopping the writer. Used by the dedicated server, whose tick thread
// prints.

// Puts the relay in front of `fd` (standard output: 1); false, with the output left as it was,
// when a pipe or the thread cannot be made. One relay per process.
bool StartOutputRelay(int fd);

// Flushes the C stream, gives `fd` its original output back and lets the thread copy what is
// left, waiting at most about a second for a slow reader. Nothing when no relay runs.
void StopOutputRelay();
