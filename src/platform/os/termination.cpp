/*
 * Turns SIGTERM and SIGINT into bytes on a self-pipe whose read end an event loop can watch. On
 * Windows the descriptor is -1 and clearing does nothing.
 */
#include "platform/os/termination.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <initializer_list>
#endif

namespace incorpora::os {

#ifdef _WIN32

int terminationRequests() { return -1; }

void clearTerminationRequests() {}

#else

namespace {

int pipeEnds[2] = {-1, -1};

// Runs as the signal handler, so it only writes one byte with write. Because the pipe is
// non-blocking, a full pipe drops the byte instead of stalling the handler.
void requestTermination(int) {
  char byte = 1;
  [[maybe_unused]] auto written = write(pipeEnds[1], &byte, 1);
}

}  // namespace

int terminationRequests() {
  if (pipeEnds[0] < 0) {
    // The pipe is made once. Both ends are non-blocking so that clearing can drain without
    // waiting, and close-on-exec keeps them out of child processes.
    if (pipe(pipeEnds) != 0) return -1;
    for (int end : pipeEnds) {
      fcntl(end, F_SETFL, O_NONBLOCK);
      fcntl(end, F_SETFD, FD_CLOEXEC);
    }
  }
  struct sigaction action {};
  action.sa_handler = requestTermination;
  sigemptyset(&action.sa_mask);
  // SA_RESTART makes system calls interrupted by the signal resume instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT}) sigaction(signal, &action, nullptr);
  return pipeEnds[0];
}

void clearTerminationRequests() {
  char byte;
  // Reads until the non-blocking pipe is empty. Before the first terminationRequests call there is
  // no pipe, so nothing is read.
  while (pipeEnds[0] >= 0 && read(pipeEnds[0], &byte, 1) == 1) {
  }
}

#endif

}  // namespace incorpora::os
