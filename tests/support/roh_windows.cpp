// Windows takes socket timeouts as milliseconds in a DWORD.
#include "support/roh.h"

void fristen_setzen(socket_t s, int ms) {
  DWORD frist = static_cast<DWORD>(ms);
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&frist), sizeof frist);
  setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&frist), sizeof frist);
}
