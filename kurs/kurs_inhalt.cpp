/*
 * Flattens the nested levels into one list of index pairs, so that a task number leads to its
 * record without a search; aufgaben_nummer turns a request's value into such a number and leaves
 * the range check to aufgabe.
 */
#include "kurs/kurs_inhalt.h"

#include "frame/fehler.h"
#include "frame/text.h"

#include <cmath>
#include <stdexcept>
#include <string>

kurs_inhalt::kurs_inhalt(json levels) : levels_(std::move(levels)) {
  if (!levels_.is_array()) throw server_fehler("'levels' ist keine Liste");
  for (size_t l = 0; l < levels_.size(); ++l) {
    const json& level = levels_[l];
    auto it = level.is_object() ? level.find("aufgaben") : level.end();
    if (it == level.end() || !it->is_array()) throw server_fehler("ein Level ohne Liste 'aufgaben'");
    // Two tasks in the first level and one in the second give (0,0), (0,1), (1,0), so number 3
    // leads to (1,0); an empty level adds no number.
    for (size_t i = 0; i < it->size(); ++i) orte_.emplace_back(l, i);
  }
}

json& kurs_inhalt::aufgabe(int64_t nr) {
  return const_cast<json&>(static_cast<const kurs_inhalt&>(*this).aufgabe(nr));
}

const json& kurs_inhalt::aufgabe(int64_t nr) const {
  if (nr < 1 || static_cast<uint64_t>(nr) > orte_.size())
    throw server_fehler("Aufgabe " + std::to_string(nr) + " gibt es nicht (" + std::to_string(orte_.size()) +
                            " Aufgaben)");
  return ort(static_cast<size_t>(nr - 1));
}

namespace {

[[noreturn]] void keine_nummer(const json& w) {
  throw server_fehler("ungültige Aufgabennummer: " + json_text(w));
}

}  // namespace

int64_t aufgaben_nummer(const json& w, nr_art art) {
  if (w.is_number_integer()) {
    if (w.is_number_unsigned() && w.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return INT64_MAX;
    return w.get<int64_t>();
  }
  if (art == nr_art::ganzzahl) keine_nummer(w);
  if (w.is_number_float()) {
    double d = std::trunc(w.get<double>());
    // The bound lies below 2^63, so the cast after it cannot overflow; written as a negation, the
    // test also catches NaN.
    if (!(std::fabs(d) < 9.0e18)) return d < 0 ? INT64_MIN : INT64_MAX;
    return static_cast<int64_t>(d);
  }
  if (w.is_string()) {
    std::string_view s = leerraum_entfernen(w.get_ref<const std::string&>());
    bool negativ = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
      negativ = s[0] == '-';
      s.remove_prefix(1);
    }
    if (s.empty()) keine_nummer(w);
    int64_t n = 0;
    bool zu_gross = false;
    for (char c : s) {
      if (c < '0' || c > '9') keine_nummer(w);
      // Up to this bound one more digit still fits, even a 9. Once it is passed the loop runs on,
      // so that a later non-digit is refused rather than clamped.
      if (n > (INT64_MAX - 9) / 10) zu_gross = true;
      else n = n * 10 + (c - '0');
    }
    if (zu_gross) return negativ ? INT64_MIN : INT64_MAX;
    return negativ ? -n : n;
  }
  keine_nummer(w);
}
