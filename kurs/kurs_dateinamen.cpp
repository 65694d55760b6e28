/*
 * Walks the parsed course record from its top-level keys down to the videos of each task and
 * returns at the first name that einzelner_name refuses, so one call reports at most one problem.
 */
#include "kurs/kurs_dateinamen.h"

#include "frame/dateiname.h"

std::string kurs_dateinamen_fehler(const json& kurs, const std::string& system) {
  if (!kurs.is_object()) return "";
  for (const char* key : {"db-name", "sql-skript", "pruef-skript"}) {
    auto it = kurs.find(key);
    if (it == kurs.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) continue;
    if (!einzelner_name(it->get_ref<const std::string&>(), system))
      return std::string("'") + key + "' der Kursdatei ist kein einfacher Dateiname im Kursordner: " + json_text(*it);
  }
  // From here down, a member of an unexpected shape is skipped, not reported, so an empty result
  // says nothing about the structure; a caller that relies on it has to check it separately.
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
