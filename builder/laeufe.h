// The builder's long runs as the page follows them. A trial run ("/probelauf", which "Skript
// ausprobieren" uses too) or a check ("/pruefen", also the first step of an export) whose body
// names a `lauf` is found here by that name while it runs: "/lauf-stand" says how far it is,
// "/lauf-abbrechen" ends it. A body without the key runs unregistered, as before.
//
// `laeufe` has a lock of its own and never takes the builder's state mutex, which the run it
// reports on may hold; a `lauf` is read and cancelled from any thread through its atomics.
#pragma once

#include "frame/json.h"
#include "sql/skript.h"
#include "sql/sql_ausfuehren.h"

#include <httplib.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

enum class lauf_schritt { beginn, skript, pruef_skript, aufgaben };

struct lauf {
  std::atomic<lauf_schritt> schritt{lauf_schritt::beginn};
  // The script under way; in the tasks' step the tasks done and their count.
  skript_stand stand;
  // The solutions and the trial SQL, each run stopped by a cancel as the learner's stop does.
  sql_abbruch sql;

  void schritt_beginnen(lauf_schritt s, int gesamt = 0);
  void abbrechen();
  bool abgebrochen() const { return stand.abgebrochen.load(std::memory_order_relaxed); }
};

class laeufe {
 public:
  // Keeps its run registered until it ends; get() is nullptr for a body without "lauf".
  class anmeldung {
   public:
    anmeldung(laeufe* l, std::string name, std::shared_ptr<lauf> p) : laeufe_(l), name_(std::move(name)), p_(std::move(p)) {}
    anmeldung(anmeldung&&) = delete;
    ~anmeldung();
    lauf* get() const { return p_.get(); }

   private:
    laeufe* laeufe_;
    std::string name_;
    std::shared_ptr<lauf> p_;
  };

  // Registers the run the body names; a name that is not a short text is refused
  // (server_fehler). A name in use passes to the newer run.
  anmeldung anmelden(const json& body);
  // {"laeuft": false}, or {"laeuft": true, "schritt", "erledigt", "gesamt"}.
  json stand(const std::string& name);
  // False when no run of that name is under way.
  bool abbrechen(const std::string& name);

 private:
  std::mutex m_;
  std::map<std::string, std::shared_ptr<lauf>> offen_;
};

// The answer of a route whose run was cancelled: a failure, so the page shows no result.
void abgebrochen_antworten(httplib::Response& res);
