/*
 * Judges names in two ways: by spelling alone, without touching the disk, and by following an
 * existing link to see where it leads. The walk through the course file's JSON ends at the first
 * bad name and passes over values of another shape.
 */
#include "frame/file_names.h"
#include "frame/pfad.h"

#include <algorithm>

namespace fs = std::filesystem;

bool einzelner_name(std::string_view name, const std::string& system) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find_first_of("/\\") != std::string_view::npos) return false;
  if (name.find('\0') != std::string_view::npos) return false;
  if (system == "windows" && name.find(':') != std::string_view::npos) return false;
  return true;
}

std::string kurs_dateinamen_fehler(const json& kurs, const std::string& system) {
  if (!kurs.is_object()) return "";
  for (const char* key : {"db-name", "sql-skript", "pruef-skript"}) {
    auto it = kurs.find(key);
    if (it == kurs.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) continue;
    if (!einzelner_name(it->get_ref<const std::string&>(), system))
      return std::string("'") + key + "' der Kursdatei ist kein einfacher Dateiname im Kursordner: " + json_text(*it);
  }
  auto levels = kurs.find("levels");
  if (levels == kurs.end() || !levels->is_array()) return "";
  for (const json& level : *levels) {
    if (!level.is_object() || !level.contains("aufgaben") || !level["aufgaben"].is_array()) continue;
    for (const json& aufgabe : level["aufgaben"]) {
      if (!aufgabe.is_object() || !aufgabe.contains("videos") || !aufgabe["videos"].is_array()) continue;
      for (const json& video : aufgabe["videos"]) {
        if (video.is_string() && !einzelner_name(video.get_ref<const std::string&>(), system))
          return "Ein Video einer Aufgabe hat keinen einfachen Dateinamen im Ordner vid des Kursordners: " + json_text(video);
      }
    }
  }
  return "";
}

bool bleibt_im_ordner(const fs::path& ordner, const std::string& name) {
  std::error_code ec;
  fs::path eintrag = ordner / pfad_aus_utf8(name);
  if (!fs::exists(fs::symlink_status(eintrag, ec))) return true;
  // Expects a name that einzelner_name accepts: an entry that is no link then lies directly in the
  // folder and needs no resolving.
  if (!fs::is_symlink(fs::symlink_status(eintrag, ec))) return true;
  fs::path wurzel = fs::canonical(ordner, ec);
  if (ec) return false;
  fs::path ziel = fs::weakly_canonical(eintrag, ec);
  if (ec) return false;
  // Compares whole components, not text: for the folder /k/a, the target /k/a/b uses up the
  // folder's path and has b left, so it is inside; /k/ab differs at the second name, and /k/a
  // itself has nothing left, so both are refused.
  auto [w, z] = std::mismatch(wurzel.begin(), wurzel.end(), ziel.begin(), ziel.end());
  return w == wurzel.end() && z != ziel.end();
}
