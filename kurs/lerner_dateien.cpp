/*
 * Recognises learner files by name alone, without touching the disk; one shared pattern serves
 * both the moved-aside stores and their SQLite side files.
 */
#include "kurs/lerner_dateien.h"

#include <string>

const std::regex& beiseite_muster() {
  // Compiled once, on first use. Only digit counts are checked: progress-2024-05-01-093000-2.db
  // yields 2024-05-01-093000 and 2.
  static const std::regex muster(R"(progress-(\d{4}-\d{2}-\d{2}-\d{6})(?:-(\d{1,9}))?\.db)");
  return muster;
}

bool sqlite_nebendatei(std::string_view name, std::string_view db_name) {
  // The database's own name is not a side file, hence <=.
  if (name.size() <= db_name.size() || name.substr(0, db_name.size()) != db_name) return false;
  std::string_view rest = name.substr(db_name.size());
  return rest == "-journal" || rest == "-wal" || rest == "-shm";
}

bool lerner_eintrag(std::string_view name) {
  if (name == fortschritt_datei_name || name == bericht_datei_name || sqlite_nebendatei(name, fortschritt_datei_name))
    return true;
  // The match results point into this string, so it must outlive them.
  std::string text(name);
  std::smatch m;
  if (std::regex_match(text, m, beiseite_muster())) return true;
  // The files SQLite keeps beside a store moved aside, while a reader has it open.
  for (const char* rest : {"-journal", "-wal", "-shm"}) {
    std::string_view r(rest);
    if (name.size() > r.size() && name.substr(name.size() - r.size()) == r) {
      std::string stamm(name.substr(0, name.size() - r.size()));
      if (std::regex_match(stamm, m, beiseite_muster())) return true;
    }
  }
  return false;
}
