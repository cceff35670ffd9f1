#pragma once

namespace tessary::devhost {

// The way a caller asks the test host to stop. Linux: SIGTERM or SIGINT, taken
// by one thread with sigwait (make the object before any other thread starts,
// so every thread has the signals blocked). Windows: Ctrl+C or Ctrl+Break, or
// the end of standard input when that is a pipe (a parent closing its end).
class StopRequest {
public:
    StopRequest();
    // Blocks until a stop is asked for.
    void wait();
};

}  // namespace tessary::devhost
