#pragma once

namespace incorpora::os {

// A file descriptor that becomes readable each time the process is asked to end (SIGTERM, as
// at a logout, or SIGINT), so that an event loop can end the program in order instead of the
// signal ending it where it stands. The first call makes the descriptor; every call puts the
// handlers (back) in place, so call it again after loading a library that takes the signals
// for itself (the database client does). -1 where the platform has no such signals.
int terminationRequests();
// Takes the requests made so far off the descriptor, once they are being answered.
void clearTerminationRequests();

}  // namespace incorpora::os
