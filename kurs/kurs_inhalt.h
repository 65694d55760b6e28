// The open course's content: its levels, owned here, and its tasks found by their number.
//
// Task numbers run 1..N through all levels in course-file order. A task is kept as its level's
// index and its place in that level's "aufgaben", never as a pointer, so that copying or
// replacing the content cannot leave a reference to a record that is gone. A reference that
// `aufgabe` returns stays valid until the content is replaced; references to the record's
// members do not outlive a key added to it (the records keep their key order).
#pragma once

#include "frame/json.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class kurs_inhalt {
 public:
  kurs_inhalt() = default;
  // `levels` must be a list of objects each holding a list "aufgaben" (course loading checks
  // this before); anything else throws server_fehler (frame/fehler.h).
  explicit kurs_inhalt(json levels);

  const json& levels() const { return levels_; }
  size_t anzahl() const { return orte_.size(); }

  // Throws server_fehler unless 1 <= nr <= anzahl(): the number came with a request.
  json& aufgabe(int64_t nr);
  const json& aufgabe(int64_t nr) const;

  // Calls `f(nr, record)` for every task in order.
  template <class F>
  void fuer_jede(F&& f) {
    for (size_t i = 0; i < orte_.size(); ++i) f(static_cast<int64_t>(i + 1), ort(i));
  }
  template <class F>
  void fuer_jede(F&& f) const {
    for (size_t i = 0; i < orte_.size(); ++i) f(static_cast<int64_t>(i + 1), ort(i));
  }

 private:
  json& ort(size_t i) { return levels_[orte_[i].first]["aufgaben"][orte_[i].second]; }
  const json& ort(size_t i) const { return levels_[orte_[i].first]["aufgaben"][orte_[i].second]; }
  json levels_ = json::array();
  std::vector<std::pair<size_t, size_t>> orte_;  // (level, place in its "aufgaben") per task
};

// How a request names a task. `ganzzahl`: a JSON integer only. `umwandlung`: also a fraction,
// cut toward zero, and decimal text with optional sign and surrounding white space. A value
// beyond int64 is clamped, so that the range check of `aufgabe` reports it; anything else
// throws server_fehler("ungültige Aufgabennummer: <value>").
enum class nr_art { ganzzahl, umwandlung };
int64_t aufgaben_nummer(const json& wert, nr_art art = nr_art::ganzzahl);
