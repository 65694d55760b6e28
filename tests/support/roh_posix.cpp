/*
 * Splits milliseconds into a timeval for both directions: 1500 becomes 1 s and 500000 µs.
 */
#include "support/roh.h"

#include <sys/socket.h>
#include <sys/time.h>

void fristen_setzen(socket_t s, int ms) {
  timeval frist{ms / 1000, (ms % 1000) * 1000};
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &frist, sizeof frist);
  setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &frist, sizeof frist);
}
