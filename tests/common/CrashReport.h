#pragma once

// Prints every thread's stack to stderr when the process dies of a fatal signal.
void reportCrashes();
