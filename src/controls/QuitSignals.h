// Requests from outside to end the program: Ctrl+C in the terminal it was started from, a
// session manager or a logout (SIGINT, SIGTERM, SIGHUP). Each becomes a call on the GUI thread,
// where the program can end as its own Exit does; nothing but a write to a pipe happens in the
// signal handler itself.
#pragma once

#include <functional>

// Call once, with the application object made. The first request calls `quit` from the event
// loop; a second one, if the program has not ended by then, ends it at once as if there were no
// handler. A signal the program was started with ignored (nohup) stays ignored. Where the
// system has no such signals this does nothing.
void onQuitSignal(std::function<void()> quit);
