#include "frame/ordner_wahl.h"
#include "frame/pfad.h"
#include "frame/text.h"
#include "runner/routen.h"

#include <utf8proc.h>

#include <algorithm>
#include <vector>

namespace fs = std::filesystem;

// A refused import answers {"success": false} and prints one line that says why; nothing is
// removed or copied. Refused are the choices for which removing the target would destroy the
// source or the base folder itself.

namespace {

// The form in which two paths are compared: absolute, normalised, links resolved as far as
// they exist, "/" as separator, without a trailing separator, and in lower case on Windows,
// whose file names ignore case.
std::string vergleichsform(const fs::path& p, const std::string& system) {
  std::u8string u = fs::weakly_canonical(fs::absolute(p)).generic_u8string();
  std::string s(u.begin(), u.end());
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  if (system != "windows") return s;
  // Windows ignores the case of every letter, "Ü" and "ü" included, not only of A to Z.
  std::string klein;
  char32_t cp = 0;
  for (size_t i = 0; i < s.size();) {
    size_t n = utf8_zeichen_lesen(s, i, cp);
    if (n == 0) {
      klein += s[i++];
      continue;
    }
    utf8_anhaengen(klein, static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(cp))));
    i += n;
  }
  return klein;
}

// True when `innen` lies somewhere below `aussen` (both in the comparison form).
bool liegt_in(const std::string& innen, const std::string& aussen) {
  std::string a = aussen.back() == '/' ? aussen : aussen + "/";
  return innen.size() > aussen.size() && innen.compare(0, a.size(), a) == 0;
}

struct kopie {
  std::string system;
  std::string ziel_form;
  std::vector<std::string> offen;  // the source folders being copied, outermost first

  // Copies the folder `von` to `nach`, following links. A link that leads back into a folder
  // being copied, or into or around the target, would make the copy endless; it fails instead.
  void ordner(const fs::path& von, const fs::path& nach) {
    std::string form = vergleichsform(von, system);
    bool schleife = form == ziel_form || liegt_in(form, ziel_form) || liegt_in(ziel_form, form) ||
                    std::find(offen.begin(), offen.end(), form) != offen.end();
    if (schleife)
      throw fs::filesystem_error("Verweis führt in einen Ordner, der gerade kopiert wird", von,
                                 std::make_error_code(std::errc::too_many_symbolic_link_levels));
    offen.push_back(form);
    fs::create_directory(nach);
    for (const auto& e : fs::directory_iterator(von)) {
      fs::path ziel = nach / e.path().filename();
      if (fs::is_directory(e.path())) {
        ordner(e.path(), ziel);
      } else {
        fs::copy_file(e.path(), ziel, fs::copy_options::overwrite_existing);
        fs::last_write_time(ziel, fs::last_write_time(e.path()));
      }
    }
    offen.pop_back();
  }
};

}  // namespace

void ordner_importieren(runner_kontext& k, const httplib::Request&, httplib::Response& res) {
  runner_zustand& z = k.zustand;
  std::unique_lock sperre(z.mutex);
  ordner_wahl_art art;
  art.schliessfehler_sperrt = true;
  ordner_wahl w = ordner_auswaehlen(k.platt, sperre, z.root, *k.ausgabe, art);
  if (w.ausgang != wahl_ausgang::gewaehlt) return json_antwort(res, json{{"success", false}});

  const std::string& system = k.platt.system;
  fs::path basis = basis_ordner(k.platt);
  std::string name = letzte_komponente(w.pfad);
  auto ablehnen = [&](const std::string& grund) {
    k.ausgabe->zeile(einsetzen("Ordner '{}' wird nicht importiert: {}", w.pfad, grund));
    json_antwort(res, json{{"success", false}});
  };
  // "." and ".." would put the target above the base folder.
  if (name.empty() || name == "." || name == ".." || (system == "windows" && name.find(':') != std::string::npos))
    return ablehnen("der Pfad nennt keinen Ordner mit eigenem Namen.");

  fs::path ziel = basis / pfad_aus_utf8(name);
  std::string quelle_form = vergleichsform(pfad_aus_utf8(w.pfad), system);
  std::string ziel_form = vergleichsform(ziel, system);
  std::string basis_form = vergleichsform(basis, system);
  if (ziel_form == quelle_form) return ablehnen("er liegt schon im Ordner der Anwendung.");
  if (liegt_in(quelle_form, ziel_form)) return ablehnen(einsetzen("er liegt im Zielordner '{}'.", utf8_aus_pfad(ziel)));
  if (quelle_form == basis_form || liegt_in(basis_form, quelle_form))
    return ablehnen("er ist der Ordner der Anwendung oder enthält ihn.");

  // Only a real folder is removed; a file or a link at the target is left alone and fails.
  std::error_code ec;
  auto st = fs::symlink_status(ziel, ec);
  if (fs::exists(st)) {
    if (!fs::is_directory(st))
      throw fs::filesystem_error("Am Ziel liegt kein Ordner", ziel, std::make_error_code(std::errc::not_a_directory));
    fs::remove_all(ziel);
  }
  kopie c{system, ziel_form, {}};
  c.ordner(pfad_aus_utf8(w.pfad), ziel);
  json_antwort(res, json{{"success", true}});
}
