/*
 * Reads ER diagrams written as text, compares a learner's diagram with a model and lists the
 * differences as German sentences. er_lesen moves one leser over the text and gathers entities and
 * relationships in a sammler; a syntax fault leaves it as an er_lesefehler that names the line.
 * er_vergleichen matches entities, attributes and relationships by er_name_schluessel, so case and
 * white space in names do not matter. er_pruefen joins the two steps and keeps faults of the model
 * apart from those of the learner. er_linien_hinweise looks at a single diagram and checks its
 * line styles against the keys of its entities.
 */
#include "kurs/er_diagramm.h"

#include "frame/text.h"

#include <utf8proc.h>

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

namespace {

std::string zeile_text(int zeile) { return "Zeile " + std::to_string(zeile) + ": "; }

std::string anf(std::string_view s) { return "„" + std::string(s) + "“"; }

// Characters of a bare name: ASCII letters and digits, "_", "-", and every byte of a non-ASCII
// character, so that umlauts stay in names as learners write them.
bool namenszeichen(char c) {
  // char may be signed, and then the test for 0x80 and above would never be true.
  auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-' || u >= 0x80;
}

// Attribute types and names may carry brackets as well: varchar(255), string[].
bool attributzeichen(char c) { return namenszeichen(c) || c == '(' || c == ')' || c == '[' || c == ']' || c == '*'; }

// A cursor over the text. Every forward step goes through weiter, which counts line ends and stops
// at the end of the text; so `zeile` fits `p`, and `p` never exceeds t.size(), which the substr
// calls need.
struct leser {
  std::string_view t;
  size_t p = 0;
  int zeile = 1;

  bool ende() const { return p >= t.size(); }
  // The NUL at the end equals none of the characters the parser asks for, so callers can compare
  // without testing for the end first.
  char jetzt() const { return ende() ? '\0' : t[p]; }
  bool folgt(std::string_view s) const { return t.substr(p, s.size()) == s; }

  [[noreturn]] void fehler(const std::string& text) const { throw er_lesefehler(zeile_text(zeile) + text); }

  void weiter(size_t n = 1) {
    for (size_t i = 0; i < n && !ende(); ++i, ++p)
      if (t[p] == '\n') ++zeile;
  }

  // Moves to the line end whatever stands there, and leaves the "\n" itself unread.
  void kommentar_ueberspringen() {
    while (!ende() && jetzt() != '\n') weiter();
  }

  // Blanks (and a comment to the line end); with `zeilen` line ends as well.
  void leer(bool zeilen) {
    while (!ende()) {
      char c = jetzt();
      if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') weiter();
      else if (c == '\n' && zeilen) weiter();
      else if (folgt("%%")) kommentar_ueberspringen();
      else break;
    }
  }

  bool am_zeilenende() const { return ende() || jetzt() == '\n'; }

  // Returns an empty string and does not move when the first character does not fit; callers take
  // that as "no word here".
  std::string wort(bool (*zeichen)(char)) {
    size_t start = p;
    while (!ende() && zeichen(jetzt())) weiter();
    return std::string(t.substr(start, p - start));
  }

  // "..." without escapes, on one line.
  std::string zitat() {
    int start_zeile = zeile;
    weiter();
    size_t start = p;
    while (!ende() && jetzt() != '"' && jetzt() != '\n') weiter();
    // Covers both ways the loop can stop early, at a line end and at the end of the text, where
    // jetzt() gives NUL.
    if (jetzt() != '"') throw er_lesefehler(zeile_text(start_zeile) + "Ein Anführungszeichen \" wird nicht geschlossen.");
    std::string s(t.substr(start, p - start));
    weiter();
    return s;
  }

  // An entity name, bare or in quotation marks; empty when none stands here.
  std::string name() {
    if (jetzt() == '"') {
      std::string s = zitat();
      if (s.empty()) fehler("Ein Name in Anführungszeichen ist leer.");
      return s;
    }
    return wort(namenszeichen);
  }

  // A "%%" inside the rest is not cut off, so it stays part of a label that is not in quotation
  // marks.
  std::string rest_der_zeile() {
    size_t start = p;
    kommentar_ueberspringen();
    return std::string(leerraum_entfernen(t.substr(start, p - start)));
  }
};

// Builds the diagram while keeping one entry for each name key. The map holds positions rather
// than pointers, because the vector may move its elements as it grows.
struct sammler {
  er_diagramm d;
  std::map<std::string, size_t> nach_schluessel;

  // Finds the entity or adds it, keeping the spelling that came first. The reference holds only
  // until the next call, which may enlarge the vector.
  er_entitaet& entitaet(const std::string& name) {
    // The size before the insertion is the position the new entity will get.
    auto [it, neu] = nach_schluessel.try_emplace(er_name_schluessel(name), d.entitaeten.size());
    if (neu) d.entitaeten.push_back({name, {}});
    return d.entitaeten[it->second];
  }
};

// The marks face their entity ("|o" on the left reads as "o|" on the right); either way round
// is read on either side, as the drawing does.
std::optional<er_kardinalitaet> zeichen(std::string_view s) {
  if (s == "|o" || s == "o|") return er_kardinalitaet::null_oder_eins;
  if (s == "||") return er_kardinalitaet::genau_eins;
  if (s == "}o" || s == "o{") return er_kardinalitaet::null_oder_mehr;
  if (s == "}|" || s == "|{") return er_kardinalitaet::eins_oder_mehr;
  return std::nullopt;
}

// Whether a relationship in symbols starts here: a mark, then "--" or "..".
bool zeichen_folgen(std::string_view rest) {
  if (rest.empty()) return false;
  // A "|" or "}" alone is enough, so that a mistyped mark such as "|x--" gets the message about
  // marks and not the one about words.
  if (rest[0] == '|' || rest[0] == '}') return true;
  // An "o" needs the full check, since it can also begin a phrase: "o|--" is a mark and a line,
  // "only one to 1+" is not.
  return rest.size() >= 4 && zeichen(rest.substr(0, 2)) && (rest.substr(2, 2) == "--" || rest.substr(2, 2) == "..");
}

std::optional<er_kardinalitaet> wortform(const std::string& s) {
  std::string k = klein(s);
  if (k == "one or zero" || k == "zero or one") return er_kardinalitaet::null_oder_eins;
  if (k == "only one" || k == "1") return er_kardinalitaet::genau_eins;
  if (k == "zero or more" || k == "zero or many" || k == "many(0)" || k == "0+") return er_kardinalitaet::null_oder_mehr;
  if (k == "one or more" || k == "one or many" || k == "many(1)" || k == "1+") return er_kardinalitaet::eins_oder_mehr;
  return std::nullopt;
}

const char* const beziehung_form = "Eine Beziehung hat die Form „A ||--o{ B : beschriftung“.";

// The marks and the line of a relationship in symbols, "||--o{", then the second entity.
void beziehung_zeichen(leser& l, er_beziehung& b) {
  // For "||--o{ B" this is "||--o{": the left mark, the line and the right mark, two characters
  // each with no blanks between. Near the end of the text it may be shorter, hence the size checks
  // below.
  std::string_view z = l.t.substr(l.p, 6);
  auto links = zeichen(z.substr(0, 2));
  if (!links) l.fehler("Die Kardinalität " + anf(z.substr(0, 2)) + " gibt es nicht; links stehen |o, ||, }o oder }|.");
  std::string_view linie = z.size() >= 4 ? z.substr(2, 2) : std::string_view();
  if (linie != "--" && linie != "..")
    l.fehler("Zwischen den Kardinalitäten steht -- (identifizierend) oder .. (nicht identifizierend). " +
             std::string(beziehung_form));
  auto rechts = z.size() >= 6 ? zeichen(z.substr(4, 2)) : std::nullopt;
  // The line has been recognised by now, so there are at least four characters and substr(4) in
  // the message cannot throw.
  if (!rechts)
    l.fehler("Die Kardinalität " + anf(z.size() >= 6 ? z.substr(4, 2) : z.substr(4)) +
             " gibt es nicht; rechts stehen o|, ||, o{ oder |{.");
  l.weiter(6);
  b.karte_links = *links;
  b.karte_rechts = *rechts;
  b.identifizierend = linie == "--";
  // Only blanks are passed, so the second entity must stand on the same line. When it is missing,
  // b.rechts stays empty and er_lesen reports it.
  l.leer(false);
  b.rechts = l.name();
}

// The same in words: "one or more to zero or many", "only one optionally to 1+".
void beziehung_worte(leser& l, er_beziehung& b) {
  std::vector<std::string> worte;
  while (!l.am_zeilenende() && l.jetzt() != ':') {
    // A name in quotation marks counts as one word even with blanks in it.
    std::string w = l.jetzt() == '"' ? l.zitat() : l.wort([](char c) { return c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != ':'; });
    worte.push_back(w);
    l.leer(false);
  }
  if (worte.size() < 3) l.fehler(beziehung_form);
  b.rechts = worte.back();
  worte.pop_back();
  std::string satz;
  for (const auto& w : worte) satz += (satz.empty() ? "" : " ") + w;
  std::string k = klein(satz);
  // The longer separator has to be tried first because it contains the shorter one: in "only one
  // optionally to 1+" a cut at " to " would leave "only one optionally", which is no cardinality.
  for (auto [trenner, identifizierend] : {std::pair{" optionally to ", false}, std::pair{" to ", true}}) {
    size_t pos = k.find(trenner);
    if (pos == std::string::npos) continue;
    auto links = wortform(satz.substr(0, pos));
    // For "one or more to zero or many" the separator is found at 11 and is 4 long, so the right
    // side starts at 15 with "zero or many".
    auto rechts = wortform(satz.substr(pos + std::string_view(trenner).size()));
    // Once a separator is found it decides; a side that cannot be read leads to the error below.
    if (!links || !rechts) break;
    b.karte_links = *links;
    b.karte_rechts = *rechts;
    b.identifizierend = identifizierend;
    return;
  }
  l.fehler("Nach " + anf(b.links) + " folgt weder ein Attributblock { … } noch eine Beziehung. " + beziehung_form);
}

// Reads from "{" past the matching "}" and adds the attributes to those the entity already has.
// Line ends only separate words here, so several attributes may share a line. The opening line is
// kept for the error, because a missing "}" is noticed only at the end of the text.
void attributblock(leser& l, er_entitaet& e) {
  int start_zeile = l.zeile;
  l.weiter();  // {
  for (;;) {
    l.leer(true);
    if (l.ende())
      throw er_lesefehler(zeile_text(start_zeile) + "Zur „{“ von " + anf(e.name) + " fehlt die schließende „}“.");
    if (l.jetzt() == '}') {
      l.weiter();
      return;
    }
    er_attribut a;
    a.typ = l.wort(attributzeichen);
    if (a.typ.empty())
      l.fehler("In " + anf(e.name) + " steht " + anf(std::string(1, l.jetzt())) +
               ", wo ein Attribut in der Form „typ name PK“ erwartet wird.");
    l.leer(false);
    a.name = l.wort(attributzeichen);
    if (a.name.empty())
      l.fehler("Beim Attribut " + anf(a.typ) + " von " + anf(e.name) +
               " fehlt der Name; ein Attribut hat die Form „typ name“, etwa „int kunden_nr PK“.");
    // Marks may come in any order and with or without commas, as in "PK, FK". Blanks are skipped
    // without line ends, so a mark must stand on the attribute's own line. The first word that is
    // no mark is given back, as it may be the type of the next attribute.
    for (;;) {
      l.leer(false);
      if (l.jetzt() == ',') {
        l.weiter();
        continue;
      }
      size_t vorher = l.p;
      std::string marke = klein(l.wort(namenszeichen));
      if (marke == "pk") a.pk = true;
      else if (marke == "fk") a.fk = true;
      else if (marke == "uk") a.uk = true;
      else {
        l.p = vorher;  // no line end was passed: words stop at blanks
        break;
      }
    }
    // A remark in quotation marks is checked for its closing quote and then dropped.
    if (l.jetzt() == '"') l.zitat();
    e.attribute.push_back(std::move(a));
  }
}

bool schluesselwort_zeile(leser& l, const std::string& wort) {
  static const char* const woerter[] = {"direction", "title", "accTitle", "accDescr", "classDef", "class", "style"};
  // The comparison is exact, so an entity named CLASS is no keyword.
  if (std::find(std::begin(woerter), std::end(woerter), wort) == std::end(woerter)) return false;
  l.leer(false);
  if (wort == "accDescr" && l.jetzt() == '{') {
    int start_zeile = l.zeile;
    while (!l.ende() && l.jetzt() != '}') l.weiter();
    if (l.ende()) throw er_lesefehler(zeile_text(start_zeile) + "Zu „accDescr {“ fehlt die schließende „}“.");
    l.weiter();
    return true;
  }
  l.rest_der_zeile();
  return true;
}

// A leading block "---" ... "---" carries settings for the drawing, not the diagram.
void kopfdaten_ueberspringen(leser& l) {
  // Blank lines and "%%" comments may come before the block.
  l.leer(true);
  if (!l.folgt("---")) return;
  int start_zeile = l.zeile;
  l.kommentar_ueberspringen();
  // Each round steps over one line end and looks at the line after it. The closing "---" may have
  // blanks around it but nothing else on its line.
  while (!l.ende()) {
    l.weiter();  // line end
    size_t start = l.p;
    l.kommentar_ueberspringen();
    if (leerraum_entfernen(l.t.substr(start, l.p - start)) == "---") return;
  }
  throw er_lesefehler(zeile_text(start_zeile) + "Der Kopf „---“ wird nicht mit „---“ geschlossen.");
}

}  // namespace

// Builds the key by which names are compared: "Bestell Position" and "bestellposition" both give
// "bestellposition". It is for comparing only; messages use a spelling from one of the diagrams.
std::string er_name_schluessel(std::string_view name) {
  std::string aus;
  for (size_t i = 0; i < name.size();) {
    char32_t cp = 0;
    size_t n = utf8_zeichen_lesen(name, i, cp);
    if (n == 0) {  // a broken byte stays as it is, so that distinct names stay distinct
      aus.push_back(name[i++]);
      continue;
    }
    i += n;
    if (ist_leerraum(cp)) continue;
    utf8_anhaengen(aus, static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(cp))));
  }
  return aus;
}

const char* er_kardinalitaet_text(er_kardinalitaet k) {
  switch (k) {
    case er_kardinalitaet::null_oder_eins: return "keins oder eins";
    case er_kardinalitaet::genau_eins: return "genau eins";
    case er_kardinalitaet::null_oder_mehr: return "keins oder mehrere";
    case er_kardinalitaet::eins_oder_mehr: return "eins oder mehrere";
  }
  // Reached only by a value outside the four cases.
  return "";
}

// Reads the text statement by statement: an entity with or without a block, a relationship, or a
// line for the drawing that is skipped. The first fault ends the reading with an er_lesefehler, so
// a caller gets a whole diagram or none.
er_diagramm er_lesen(std::string_view text) {
  leser l{text};
  kopfdaten_ueberspringen(l);
  l.leer(true);
  if (l.ende()) throw er_lesefehler("Der Text ist leer. Ein ER-Diagramm beginnt mit der Zeile „erDiagram“.");
  // After this word a statement may follow on the same line, since the loop starts by skipping
  // blanks and line ends alike.
  if (l.wort(namenszeichen) != "erDiagram")
    l.fehler("Ein ER-Diagramm beginnt mit der Zeile „erDiagram“ (genau so geschrieben).");

  sammler s;
  for (;;) {
    l.leer(true);
    if (l.ende()) break;
    int zeile = l.zeile;
    std::string links = l.name();
    if (links.empty())
      l.fehler("Hier wird der Name einer Entität erwartet, nicht " + anf(std::string(1, l.jetzt())) + ".");
    l.leer(false);
    // A keyword followed by "{" or "[" is read as an entity name, so an entity called "class" can
    // still have attributes.
    if (l.jetzt() != '{' && l.jetzt() != '[' && schluesselwort_zeile(l, links)) continue;
    if (l.jetzt() == '[') {  // a label for the drawing: ENTITY["Name shown"]
      l.weiter();
      l.leer(false);
      // The label is read and dropped; the entity stays known by the name before the bracket.
      if (l.jetzt() == '"') l.zitat();
      else l.wort(namenszeichen);
      l.leer(false);
      if (l.jetzt() != ']') l.fehler("Nach " + anf(links + "[") + " fehlt die schließende „]“.");
      l.weiter();
      l.leer(false);
    }
    // A style class for the drawing, dropped as well. It has to go before the tests below, which
    // would otherwise take "A:::rot" for the start of a relationship.
    if (l.folgt(":::")) {
      l.weiter(3);
      l.wort(namenszeichen);
      l.leer(false);
    }
    // A second block for the same name adds to the same entity. `e` must not be used after the
    // call for b.rechts below, which may move the entities.
    er_entitaet& e = s.entitaet(links);
    if (l.jetzt() == '{') {
      attributblock(l, e);
      // The next statement may begin right behind the "}".
      continue;
    }
    if (l.am_zeilenende()) continue;  // an entity on its own

    er_beziehung b;
    b.links = links;
    if (zeichen_folgen(l.t.substr(l.p))) beziehung_zeichen(l, b);
    else beziehung_worte(l, b);
    if (b.rechts.empty()) throw er_lesefehler(zeile_text(zeile) + "Der Beziehung fehlt die zweite Entität. " + beziehung_form);
    l.leer(false);
    // The label is optional. In quotation marks it ends at the closing quote, otherwise it takes
    // the rest of the line.
    if (l.jetzt() == ':') {
      l.weiter();
      l.leer(false);
      b.beschriftung = l.jetzt() == '"' ? l.zitat() : l.rest_der_zeile();
      l.leer(false);
    }
    if (!l.am_zeilenende())
      l.fehler("Nach der Beziehung zwischen " + anf(b.links) + " und " + anf(b.rechts) + " steht noch " +
               anf(l.rest_der_zeile()) + ".");
    // An entity that appears only in a relationship thus joins the list too, without attributes.
    s.entitaet(b.rechts);
    s.d.beziehungen.push_back(std::move(b));
  }
  // A member of a local object is not moved on return by itself; without std::move the diagram
  // would be copied.
  return std::move(s.d);
}

namespace {

// Entities of a diagram or attributes of an entity, found by the name key that comparison uses
// (the first of several with one key wins).
template <class T>
struct name_index {
  // The pointers lead into the vector given to the constructor, which must outlive the index and
  // stay unchanged.
  std::map<std::string, const T*> nach_schluessel;
  explicit name_index(const std::vector<T>& eintraege) {
    for (const auto& e : eintraege) nach_schluessel.try_emplace(er_name_schluessel(e.name), &e);
  }
  const T* finden(const std::string& name) const {
    auto it = nach_schluessel.find(er_name_schluessel(name));
    return it == nach_schluessel.end() ? nullptr : it->second;
  }
};

// Reports first what the model's attributes lack in the learner's entity, then the attributes only
// the learner has. Types and the UK mark are not compared.
void attribute_vergleichen(const er_entitaet& muster, const er_entitaet& eingabe, std::vector<std::string>& aus) {
  const std::string wo = anf(eingabe.name) + ": ";
  name_index<er_attribut> bei_eingabe(eingabe.attribute), bei_muster(muster.attribute);
  for (const auto& a : muster.attribute) {
    // The index keeps the first attribute of a key, so a later one with the same key finds another
    // address than its own and is passed over.
    if (bei_muster.finden(a.name) != &a) continue;  // a repeated name counts once
    const er_attribut* b = bei_eingabe.finden(a.name);
    if (!b) {
      aus.push_back(wo + "Das Attribut " + anf(a.name) + " fehlt.");
      continue;
    }
    // Each mark is checked in both directions: missing where the model has it, and set where the
    // model does not.
    for (auto [soll, ist, wort] : {std::tuple{a.pk, b->pk, "Primärschlüssel (PK)"}, std::tuple{a.fk, b->fk, "Fremdschlüssel (FK)"}}) {
      if (soll && !ist) aus.push_back(wo + anf(b->name) + " sollte als " + wort + " markiert sein.");
      if (!soll && ist) aus.push_back(wo + anf(b->name) + " ist als " + wort + " markiert, in der Musterlösung aber nicht.");
    }
  }
  for (const auto& b : eingabe.attribute)
    if (bei_eingabe.finden(b.name) == &b && !bei_muster.finden(b.name))
      aus.push_back(wo + "Das Attribut " + anf(b.name) + " kommt in der Musterlösung nicht vor.");
}

// A relationship seen from an unordered pair of entities: the mark beside the pair's first
// entity and the one beside its second. For a relationship of an entity with itself the two
// marks are sorted, since neither end comes first.
struct ende_paar {
  er_kardinalitaet erste, zweite;
  bool identifizierend;
  // The label takes no part, so relationships that differ only in their wording count as equal.
  bool operator==(const ende_paar& o) const {
    return erste == o.erste && zweite == o.zweite && identifizierend == o.identifizierend;
  }
};

using paar_schluessel = std::pair<std::string, std::string>;

// Sorting the two keys puts "A to B" and "B to A" into the same group.
paar_schluessel paar_von(const er_beziehung& b) {
  std::string x = er_name_schluessel(b.links), y = er_name_schluessel(b.rechts);
  return x <= y ? paar_schluessel{x, y} : paar_schluessel{y, x};
}

// Turns the marks the same way paar_von turns the names; the two must agree, or marks would end up
// on the wrong side. "B }o--|| A" is turned, since "b" comes after "a", and gives the same ends as
// "A ||--o{ B": exactly one beside A, zero or more beside B.
ende_paar enden(const er_beziehung& b) {
  bool gedreht = er_name_schluessel(b.links) > er_name_schluessel(b.rechts);
  ende_paar e{gedreht ? b.karte_rechts : b.karte_links, gedreht ? b.karte_links : b.karte_rechts, b.identifizierend};
  if (er_name_schluessel(b.links) == er_name_schluessel(b.rechts) && e.zweite < e.erste) std::swap(e.erste, e.zweite);
  return e;
}

// Returns a reference into the map or to the key passed in, so both must outlive its use.
const std::string& anzeige_name(const std::map<std::string, std::string>& anzeige, const std::string& schluessel) {
  auto it = anzeige.find(schluessel);
  return it == anzeige.end() ? schluessel : it->second;
}

// Groups the relationships of both diagrams by pair of entities. Within a pair, equal ones cancel,
// leftovers on both sides are compared one to one, and what still remains on one side is missing
// or too many.
void beziehungen_vergleichen(const er_diagramm& muster, const er_diagramm& eingabe,
                             const std::map<std::string, std::string>& anzeige, std::vector<std::string>& aus) {
  // Pairs in the order the model first names them, then those only the learner has.
  std::vector<paar_schluessel> reihe;
  // For each pair, the model's relationships come first and the learner's second.
  std::map<paar_schluessel, std::pair<std::vector<ende_paar>, std::vector<ende_paar>>> gruppen;
  for (bool ist_muster : {true, false})
    for (const auto& b : (ist_muster ? muster : eingabe).beziehungen) {
      paar_schluessel p = paar_von(b);
      auto [it, neu] = gruppen.try_emplace(p);
      if (neu) reihe.push_back(p);
      (ist_muster ? it->second.first : it->second.second).push_back(enden(b));
    }

  for (const auto& p : reihe) {
    // This is a copy: the cancelling below empties soll and ist, while the groups keep the full
    // lists that are asked for further down.
    auto [soll, ist] = gruppen[p];
    const std::string& a = anzeige_name(anzeige, p.first);
    const std::string& b = anzeige_name(anzeige, p.second);
    // Equal relationships cancel first, so that an order of writing never matters.
    for (auto it = soll.begin(); it != soll.end();) {
      auto gleich = std::find(ist.begin(), ist.end(), *it);
      if (gleich == ist.end()) {
        ++it;
        continue;
      }
      // Only one partner is removed for each match, so repeats count: two equal relationships in
      // the model need two from the learner.
      ist.erase(gleich);
      it = soll.erase(it);
    }
    // With two left in the model and one at the learner, the first two are compared mark by mark
    // and the second of the model is reported as missing.
    size_t gepaart = std::min(soll.size(), ist.size());
    const std::string wer = "Beziehung " + anf(a) + " – " + anf(b) + ": ";
    for (size_t i = 0; i < gepaart; ++i) {
      const ende_paar& m = soll[i];
      const ende_paar& e = ist[i];
      // With both ends at the same entity there is no side to name, so the two sorted marks are
      // reported together.
      if (p.first == p.second) {
        if (m.erste != e.erste || m.zweite != e.zweite)
          aus.push_back(wer + "Die Kardinalitäten sind " + anf(er_kardinalitaet_text(e.erste)) + " und " +
                        anf(er_kardinalitaet_text(e.zweite)) + ", in der Musterlösung " +
                        anf(er_kardinalitaet_text(m.erste)) + " und " + anf(er_kardinalitaet_text(m.zweite)) + ".");
      } else {
        for (auto [soll_k, ist_k, seite] : {std::tuple{m.erste, e.erste, &a}, std::tuple{m.zweite, e.zweite, &b}})
          if (soll_k != ist_k)
            aus.push_back(wer + "Auf der Seite von " + anf(*seite) + " steht " + anf(er_kardinalitaet_text(ist_k)) +
                          ", in der Musterlösung " + anf(er_kardinalitaet_text(soll_k)) + ".");
      }
      if (m.identifizierend != e.identifizierend)
        aus.push_back(wer + (m.identifizierend
                                 ? "Die Musterlösung zeichnet sie identifizierend (durchgezogene Linie --)."
                                 : "Die Musterlösung zeichnet sie nicht identifizierend (gestrichelte Linie ..)."));
    }
    // "The" relationship only while the other diagram has none between the two.
    bool eingabe_hat_welche = !gruppen[p].second.empty();
    bool muster_hat_welche = !gruppen[p].first.empty();
    // If the model has two and the learner none, the first message says that the relationship is
    // missing and the second that a further one is. If the learner has one that cancelled, even
    // the first says "a further one". At most one of these two loops does anything, because
    // gepaart is the smaller of the two sizes.
    for (size_t i = gepaart; i < soll.size(); ++i)
      aus.push_back(eingabe_hat_welche || i > gepaart
                        ? "Zwischen " + anf(a) + " und " + anf(b) + " fehlt eine weitere Beziehung."
                        : "Die Beziehung zwischen " + anf(a) + " und " + anf(b) + " fehlt.");
    for (size_t i = gepaart; i < ist.size(); ++i)
      aus.push_back(muster_hat_welche || i > gepaart
                        ? "Zwischen " + anf(a) + " und " + anf(b) + " ist eine Beziehung zu viel."
                        : "Die Beziehung zwischen " + anf(a) + " und " + anf(b) + " kommt in der Musterlösung nicht vor.");
  }
}

}  // namespace

// An empty result means that no difference was found. The order is fixed: missing entities, extra
// entities, attributes, then relationships.
std::vector<std::string> er_vergleichen(const er_diagramm& muster, const er_diagramm& eingabe) {
  std::vector<std::string> aus;
  // Each entity is named in the learner's spelling where the learner has it.
  std::map<std::string, std::string> anzeige;
  for (const auto& e : muster.entitaeten) anzeige[er_name_schluessel(e.name)] = e.name;
  // Runs after the model's names so that the learner's spelling overwrites them.
  for (const auto& e : eingabe.entitaeten) anzeige[er_name_schluessel(e.name)] = e.name;

  name_index<er_entitaet> bei_muster(muster.entitaeten), bei_eingabe(eingabe.entitaeten);
  for (const auto& e : muster.entitaeten)
    if (!bei_eingabe.finden(e.name)) aus.push_back("Die Entität " + anf(e.name) + " fehlt.");
  for (const auto& e : eingabe.entitaeten)
    if (!bei_muster.finden(e.name)) aus.push_back("Die Entität " + anf(e.name) + " kommt in der Musterlösung nicht vor.");
  // Only entities present in both are compared further; a missing one has been reported above and
  // its attributes are not listed as well.
  for (const auto& m : muster.entitaeten)
    if (const er_entitaet* e = bei_eingabe.finden(m.name)) attribute_vergleichen(m, *e, aus);
  beziehungen_vergleichen(muster, eingabe, anzeige, aus);
  return aus;
}

// The model is read first, so its fault is reported whatever the learner wrote, and nothing is
// compared then. A fault in the learner's text becomes the only entry among the differences.
er_pruefung er_pruefen(std::string_view muster, std::string_view eingabe) {
  er_pruefung p;
  er_diagramm m;
  try {
    m = er_lesen(muster);
  } catch (const er_lesefehler& f) {
    p.muster_fehler = f.what();
    return p;
  }
  try {
    p.unterschiede = er_vergleichen(m, er_lesen(eingabe));
  } catch (const er_lesefehler& f) {
    p.unterschiede.push_back(std::string("Dein Text ist noch kein lesbares ER-Diagramm. ") + f.what());
  }
  return p;
}

namespace {

// Tells the child side of a relationship from the parent side: the child stands where several are
// possible.
bool viele(er_kardinalitaet k) { return k == er_kardinalitaet::null_oder_mehr || k == er_kardinalitaet::eins_oder_mehr; }

const er_entitaet* finden(const er_diagramm& d, const std::string& name) {
  const std::string s = er_name_schluessel(name);
  for (const auto& e : d.entitaeten)
    if (er_name_schluessel(e.name) == s) return &e;
  return nullptr;
}

// Whether `a` of the child names the parent: `bestellung_id` for BESTELLUNG, or the parent's
// key's own name, as `kennzeichen` for a FAHRZEUG keyed by it.
bool nennt(const er_attribut& a, const er_entitaet& eltern) {
  const std::string name = er_name_schluessel(a.name), e = er_name_schluessel(eltern.name);
  // rfind with position 0 tests only the beginning of the name. An empty key, from a quoted name
  // made of blanks, has to be ruled out because every name begins with it.
  if (!e.empty() && name.rfind(e, 0) == 0) return true;
  for (const auto& k : eltern.attribute)
    if (k.pk && er_name_schluessel(k.name) == name) return true;
  return false;
}

}  // namespace

// Compares each line style with the child's key: the relationship counts as identifying when an
// attribute of the child marked both PK and FK belongs to the parent. It gives hints on one
// diagram and needs no model.
std::vector<std::string> er_linien_hinweise(const er_diagramm& d) {
  std::vector<std::string> hinweise;
  // Counts the relationships in which the entity is the child. Two relationships with the same
  // parent count as two.
  auto eltern_zahl = [&](const std::string& kind) {
    size_t n = 0;
    for (const auto& b : d.beziehungen) {
      bool links_viele = viele(b.karte_links), rechts_viele = viele(b.karte_rechts);
      if (links_viele == rechts_viele) continue;
      if (er_name_schluessel(rechts_viele ? b.rechts : b.links) == er_name_schluessel(kind)) ++n;
    }
    return n;
  };
  for (const auto& b : d.beziehungen) {
    bool links_viele = viele(b.karte_links), rechts_viele = viele(b.karte_rechts);
    // One-to-one and many-to-many relationships have no clear child and get no hint.
    if (links_viele == rechts_viele) continue;
    const er_entitaet* kind = finden(d, rechts_viele ? b.rechts : b.links);
    const er_entitaet* eltern = finden(d, rechts_viele ? b.links : b.rechts);
    // Without attributes on both sides the drawing says too little about the keys to judge the
    // line.
    if (!kind || !eltern || kind->attribute.empty() || eltern->attribute.empty()) continue;
    // With a single parent, any PK and FK attribute is taken as that parent's key, whatever its
    // name. With more, the name decides: for POSITION below BESTELLUNG and ARTIKEL, `bestellung_id
    // PK, FK` speaks for BESTELLUNG only.
    const bool einziger = eltern_zahl(kind->name) == 1;
    bool enthaelt = false;
    for (const auto& a : kind->attribute)
      if (a.pk && a.fk && (einziger || nennt(a, *eltern))) enthaelt = true;
    // Line and key agree, so there is nothing to say.
    if (enthaelt == b.identifizierend) continue;
    const std::string paar = eltern->name + " und " + kind->name;
    if (b.identifizierend)
      hinweise.push_back("Die Beziehung zwischen " + paar + " ist mit „--“ als identifizierend gezeichnet, der Schlüssel von " +
                         kind->name + " enthält aber nicht den von " + eltern->name + ": nicht identifizierend wäre „..“.");
    else
      hinweise.push_back("Die Beziehung zwischen " + paar + " ist mit „..“ als nicht identifizierend gezeichnet, der Schlüssel von " +
                         kind->name + " enthält aber den von " + eltern->name + ": identifizierend wäre „--“.");
  }
  return hinweise;
}
