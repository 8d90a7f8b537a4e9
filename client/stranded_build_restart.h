#pragma once
// A game started from "<install>.previous", the old build an installer moved aside and never put
// back (the installation folder is missing): before it chooses its data folders or loads anything,
// it moves its folder back to the installation's name and starts again from there, and the game so
// started tells the player on its first screen.
#include <string>

// Puts the stranded build back and replaces this process with the game in the restored folder;
// returns only when there was nothing to put back, or when the new start failed (with one line).
void RestartFromPutBackBuild(char** argv);

// In the game started again: the sentence saying what was put back; "" in any other start.
// Read once: the marker is removed from the environment, so that nothing this game starts sees it.
std::string TakePutBackNotice();
