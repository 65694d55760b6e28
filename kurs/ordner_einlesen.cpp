#include "kurs/ordner_einlesen.h"

#include "kurs/kursdatei.h"
#include "frame/datei_ersetzen.h"
#include "frame/dateiname.h"
#include "frame/json.h"
#include "frame/pfad.h"
#include "frame/text.h"

#include <utf8proc.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace fs = std::filesystem;

namespace {

// A zip holds names of at most 65535 bytes; nothing longer comes from one.
constexpr std::uint32_t name_max = 0xFFFF;

struct abgelehnt {
  std::string grund;
};

// Removes the hidden folder the files went into, whatever became of them.
struct zwischen_ordner {
  fs::path pfad;
  ~zwischen_ordner() {
    std::error_code ec;
    if (!pfad.empty()) fs::remove_all(pfad, ec);
  }
};

struct leser_stand {
  std::string system;
  fs::path zwischen;
  std::string kurs;  // the folder's name, from the first entry
  std::set<std::string> namen;
  std::map<std::string, std::string> gefaltet;  // case-folded, composed name -> first name
  std::optional<abgelehnt> fehler;

  // The entry being read: its head gathered in `kopf`, then its bytes into `datei`.
  std::string kopf;
  std::uint32_t name_laenge = 0;
  std::string name;
  std::uint64_t rest = 0;
  bool in_daten = false;
  std::unique_ptr<neue_datei> datei;
  fs::path ziel;

  static std::string falten(const std::string& n) {
    utf8proc_uint8_t* aus = nullptr;
    auto laenge = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(n.data()), static_cast<utf8proc_ssize_t>(n.size()), &aus,
                               static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD));
    if (laenge < 0) return n;
    std::string f(reinterpret_cast<const char*>(aus), static_cast<size_t>(laenge));
    std::free(aus);
    return f;
  }

  static std::uint64_t zahl(std::string_view b) {
    std::uint64_t v = 0;
    for (size_t i = b.size(); i-- > 0;) v = v << 8 | static_cast<unsigned char>(b[i]);
    return v;
  }

  // The entry's name, checked part by part; throws abgelehnt.
  void name_pruefen() {
    const bool ordner = !name.empty() && name.back() == '/';
    std::string_view rest_name(name);
    if (ordner) rest_name.remove_suffix(1);
    std::vector<std::string> teile;
    size_t anfang = 0;
    for (;;) {
      size_t ende = rest_name.find('/', anfang);
      teile.emplace_back(rest_name.substr(anfang, ende == std::string_view::npos ? std::string_view::npos : ende - anfang));
      if (ende == std::string_view::npos) break;
      anfang = ende + 1;
    }
    for (const auto& t : teile) {
      std::string warum = dateiname_fehler(t);
      if (warum.empty() && !einzelner_name(t, system)) warum = "bleibt nicht in seinem Ordner";
      if (!warum.empty()) throw abgelehnt{"Der Name „" + name + "“ im Archiv: „" + t + "“ " + warum + "."};
    }
    if (kurs.empty()) kurs = teile.front();
    if (teile.front() != kurs)
      throw abgelehnt{"Das Archiv enthält mehr als einen Ordner („" + kurs + "“ und „" + teile.front() + "“)."};
    if (!namen.insert(name).second) throw abgelehnt{"Der Name „" + name + "“ steht zweimal im Archiv."};
    // Windows and macOS take names that differ only in letter case (or in the composition of an
    // umlaut) for the same file, so one entry would silently replace the other there; a course
    // travels between systems, so such a pair is refused everywhere.
    auto [stelle, neu] = gefaltet.emplace(falten(name), name);
    if (!neu)
      throw abgelehnt{"Die Namen „" + stelle->second + "“ und „" + name +
                      "“ im Archiv unterscheiden sich nur in der Schreibweise; Windows und macOS halten sie für dieselbe Datei."};
    fs::path p = zwischen;
    for (const auto& t : teile) p /= pfad_aus_utf8(t);
    if (ordner) {
      fs::create_directories(p);
      return;
    }
    if (teile.size() == 1) throw abgelehnt{"Die Datei „" + name + "“ liegt in keinem Kursordner."};
    fs::create_directories(p.parent_path());
    ziel = p;
    datei = std::make_unique<neue_datei>(p.parent_path());
  }

  void datei_fertig() {
    if (datei) datei->ersetzen(ziel);
    datei.reset();
    in_daten = false;
    kopf.clear();
  }

  void fressen(std::string_view b) {
    while (!b.empty()) {
      if (in_daten) {
        size_t n = static_cast<size_t>(std::min<std::uint64_t>(rest, b.size()));
        if (datei) datei->schreiben(b.substr(0, n));
        rest -= n;
        b.remove_prefix(n);
        if (rest == 0) datei_fertig();
        continue;
      }
      // The head: 4 bytes of name length, the name, 8 bytes of data length.
      size_t braucht = kopf.size() < 4 ? 4 : 4 + name_laenge + 8;
      size_t n = std::min(braucht - kopf.size(), b.size());
      kopf.append(b.substr(0, n));
      b.remove_prefix(n);
      if (kopf.size() < braucht) continue;
      if (braucht == 4) {
        name_laenge = static_cast<std::uint32_t>(zahl(kopf));
        if (name_laenge == 0 || name_laenge > name_max) throw abgelehnt{"Die Anfrage hat nicht die Form, in der die Seite ein Archiv sendet."};
        continue;
      }
      name = kopf.substr(4, name_laenge);
      rest = zahl(std::string_view(kopf).substr(4 + name_laenge, 8));
      name_pruefen();
      if (!datei && rest > 0) throw abgelehnt{"Der Ordner „" + name + "“ im Archiv hat einen Inhalt."};
      in_daten = true;
      if (rest == 0) datei_fertig();
    }
  }

  bool mitten_drin() const { return in_daten || !kopf.empty(); }
};

// An import cut short by a killed program leaves its hidden folder. Another import may be
// writing one of the same kind at this moment (a large video takes a while), so only folders a
// day old are taken for leftovers; a link of that name is removed itself, never followed.
void alte_importe_entfernen(const fs::path& basis) {
  const auto grenze = fs::file_time_type::clock::now() - std::chrono::hours(24);
  std::error_code ec;
  for (fs::directory_iterator it(basis, ec), ende; !ec && it != ende; it.increment(ec)) {
    if (utf8_aus_pfad(it->path().filename()).rfind(".import-", 0) != 0) continue;
    std::error_code ec2;
    if (it->symlink_status(ec2).type() != fs::file_type::directory || fs::last_write_time(it->path(), ec2) < grenze)
      fs::remove_all(it->path(), ec2);
  }
}

}  // namespace

void ordner_einlesen(const plattform& p, konsole& aus, httplib::Response& res, const httplib::ContentReader& leser) {
  const fs::path basis = basis_ordner(p);
  auto antworten = [&](const std::string& kurs, const std::string& fehler) {
    if (!fehler.empty()) aus.zeile(einsetzen("Kurs '{}' wird nicht importiert: {}", kurs.empty() ? "?" : kurs, fehler));
    json a = fehler.empty() ? json{{"success", true}, {"ordner", kurs}} : json{{"success", false}, {"fehler", fehler}};
    json_antwort(res, a);
  };

  alte_importe_entfernen(basis);
  zwischen_ordner z;
  fs::path zwischen = basis / pfad_aus_utf8(".import-" + zufall_hex());
  fs::create_directory(zwischen);
  z.pfad = zwischen;
  leser_stand s{p.system, zwischen, {}, {}, {}, {}, {}, 0, {}, 0, false, nullptr, {}};
  bool ganz = leser([&](const char* daten, size_t n) {
    if (s.fehler) return true;  // the rest is read and dropped, so the answer reaches the page
    try {
      s.fressen(std::string_view(daten, n));
    } catch (const abgelehnt& a) {
      s.fehler = a;
      s.datei.reset();
    }
    return true;
  });
  if (!ganz) {
    aus.zeile(einsetzen("Kurs '{}' wird nicht importiert: {}", s.kurs.empty() ? "?" : s.kurs, "die Übertragung brach ab."));
    res.status = 400;
    return;
  }
  if (s.fehler) return antworten(s.kurs, s.fehler->grund);
  if (s.mitten_drin()) return antworten(s.kurs, "Das Archiv endet mitten in einer Datei.");
  if (s.kurs.empty()) return antworten(s.kurs, "Das Archiv ist leer.");
  const fs::path fertig = zwischen / pfad_aus_utf8(s.kurs);
  if (json_eintraege(fertig).size() != 1)
    return antworten(s.kurs, "Der Ordner „" + s.kurs + "“ im Archiv enthält nicht genau eine Kursdatei (.json) und ist darum kein Kursordner.");
  const fs::path ziel = basis / pfad_aus_utf8(s.kurs);
  std::error_code ec;
  if (fs::exists(fs::symlink_status(ziel, ec)))
    return antworten(s.kurs, "Es gibt schon einen Kursordner „" + s.kurs + "“; er bleibt, wie er ist. Erst wenn er umbenannt oder entfernt ist, lässt sich das Archiv importieren.");
  fs::rename(fertig, ziel);
  aus.zeile(einsetzen("Kurs '{}' importiert", s.kurs));
  antworten(s.kurs, "");
}
