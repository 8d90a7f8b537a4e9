#pragma once

// SIGINT and SIGTERM as a request to stop: the long-running loops (the dedicated server, the bots
// harness, the client window) poll the request and shut down cleanly, as their time limit would,
// instead of dying mid-tick.

// A stop signal within this long of the first is part of the same stop: a launcher that signals
// the process and then its group, or a key pressed twice, must not cut the goodbye short. One
// that arrives later finds a stop that has not ended, and ends the process at once, as the
// signal's default would.
constexpr double kSameStopSeconds = 3.0;

// Makes SIGINT and SIGTERM set the stop request. Calling again keeps a request already received.
void InstallStopSignalHandlers();

// True once SIGINT or SIGTERM arrived after the handlers were installed. Thread-safe.
bool StopSignalReceived();

// The signal that asked to stop (SIGINT or SIGTERM), 0 while none arrived.
int StopSignalNumber();
