// Reading ER diagram text on arbitrary bytes: it either yields a diagram or refuses with a
// German message that names a line, never anything else. A diagram read is equal to itself,
// also when compared through a second reading of the same text, and comparing it with a fixed
// model always ends.
#include "frame/text.h"
#include "kurs/er_diagramm.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

const er_diagramm& muster() {
  static const er_diagramm d = er_lesen(
      "erDiagram\n  KUNDE { int nr PK\n string name }\n  BESTELLUNG { int nr PK\n int kunde FK }\n"
      "  KUNDE ||--o{ BESTELLUNG : gibt_auf\n  BESTELLUNG }o..o| BESTELLUNG : folgt\n");
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse) {
  std::string_view text(reinterpret_cast<const char*>(daten), groesse);
  er_diagramm d;
  try {
    d = er_lesen(text);
  } catch (const er_lesefehler& e) {
    std::string_view meldung = e.what();
    if (meldung.rfind("Zeile ", 0) != 0 && meldung.rfind("Der Text ist leer.", 0) != 0) std::abort();
    return 0;
  }
  if (!er_vergleichen(d, d).empty()) std::abort();
  if (!er_vergleichen(er_lesen(text), d).empty()) std::abort();
  er_vergleichen(muster(), d);
  er_vergleichen(d, muster());
  // Diagram text reaches the runner through JSON, so it is valid UTF-8; only then must the
  // name form be stable.
  if (!utf8_gueltig(text)) return 0;
  for (const auto& e : d.entitaeten) {
    std::string s = er_name_schluessel(e.name);
    if (er_name_schluessel(s) != s) std::abort();
  }
  return 0;
}
