// The course-file reader on arbitrary text, and the write format on whatever it accepts: the
// written text must read back to the same object, on both line-end conventions.
#include "kurs/kursdatei.h"

#include <cmath>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  json wert;
  try {
    wert = json_aus_text(text, "kurs.json");
  } catch (const std::runtime_error&) {
    return 0;
  }
  if (!wert.is_object()) return 0;
  for (const char* system : {"linux", "windows"}) {
    std::string geschrieben = kursdatei_text(wert, system);
    json zurueck = json_aus_text(geschrieben, "kurs.json");
    // Floats are written in their shortest exact form; infinities cannot come from JSON text.
    if (zurueck != wert) __builtin_trap();
  }
  return 0;
}
