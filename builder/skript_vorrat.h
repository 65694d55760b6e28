// The builder's scratch folders, and its store of the last builds of a script. The trial run,
// "Prüfen" and "Skript ausprobieren" each need the database a script builds, a page sends the
// same script with every click, and a script of 10,000 lines takes a while to run: so the store
// keeps the last few builds, each by the content hash of its script and its foreign-key
// setting, and hands out copies. An entry is never written after its build; whoever runs SQL on
// a database gets a copy of it, so a trial run's changes never reach the next one.
//
// One store per builder (builder_kontext), in a temporary folder of its own that goes with it.
// Safe from any thread: its mutex is held only to look up and to add an entry, never during a
// build, so two requests for a new script may both build it.
#pragma once

#include "sql/skript.h"

#include <filesystem>
#include <list>
#include <mutex>
#include <optional>
#include <string>

// A folder of its own under the system's temporary folder, removed with everything in it.
class probe_ordner {
 public:
  probe_ordner();
  ~probe_ordner();
  probe_ordner(const probe_ordner&) = delete;
  probe_ordner& operator=(const probe_ordner&) = delete;
  std::string db() const { return datei("kurs.db"); }
  std::string datei(const std::string& name) const;

 private:
  std::filesystem::path pfad_;
};

class skript_vorrat {
 public:
  // Puts the database that `skript` builds at `ziel`, a file that does not exist yet: a copy of
  // an earlier build of the same script, or a new build (bounded by `zeit`) that the store keeps.
  // Returns the script's failure, as skript_ausfuehren does; a build file that cannot be made or
  // synced throws server_fehler. A new build reports to `stand`, when given; one cancelled there
  // is removed and not kept, since it says nothing of the script.
  std::optional<skript_fehler> bauen(const std::string& skript, bool fremdschluessel, const std::string& ziel,
                                     std::chrono::milliseconds zeit, skript_stand* stand = nullptr);

 private:
  struct eintrag {
    std::string schluessel;
    std::string db;
    std::optional<skript_fehler> fehler;
  };
  // Enough for the course's script and the second dataset's, each in two versions.
  static constexpr std::size_t hoechstens = 4;
  std::mutex mutex_;
  std::optional<probe_ordner> ordner_;
  std::list<eintrag> eintraege_;  // the most recently used first
};
