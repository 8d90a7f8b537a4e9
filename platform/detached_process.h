#pragma once

#include <string>
#include <vector>

// Starts `program` (a full path) with `arguments` in a session of its own, in `workingFolder`,
// with standard input, output and error on /dev/null and none of this process's other files open,
// and every signal at its default disposition and unblocked, so that it outlives this process and
// holds nothing of it. Returns 0, or the errno value that stopped it from starting. The child is reaped in the background when it ends.
// `handed`, when not -1, is the one file handed over: the child has it as descriptor `handedAs`
// (above 2).
int StartDetachedProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& workingFolder, int handed = -1, int handedAs = -1);
