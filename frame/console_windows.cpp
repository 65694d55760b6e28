// On Windows the console shows text in its own code page unless told otherwise; every console
// line of both programs is UTF-8 (umlauts in the messages, paths with any letters).
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

void windows_konsole_utf8() {
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleCP(CP_UTF8);
}
