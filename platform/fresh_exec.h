#pragma once

// Replaces this process with `program`, run with `argv`, starting it with its signals as a fresh
// start has them: none blocked and none ignored (an ignored signal and the calling thread's mask
// outlive exec; handlers do not). Returns only when the program could not be started: the errno
// value, with this process's signals as they were.
int ExecFresh(const char* program, char** argv);
