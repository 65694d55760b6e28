// ER diagrams as learners and authors write them: Mermaid's `erDiagram` text. `er_lesen` reads
// such a text into entities (with their attributes and PK/FK/UK marks) and relationships (with
// the cardinality written at each end and whether the line is identifying); `er_vergleichen`
// lists in German what a learner's diagram lacks or has beyond a model diagram. Both the
// runner's diagram check and anything else that judges a diagram use these two functions, so
// a diagram means the same everywhere.
//
// Names of entities and attributes are compared through `er_name_schluessel`: letter case and
// blanks do not count. Attribute types, relationship labels, comments and aliases are read
// but never compared: they are wording, not structure.
//
// Pure functions on values; safe from any thread.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct er_attribut {
  std::string typ;
  std::string name;
  bool pk = false;
  bool fk = false;
  bool uk = false;
};

struct er_entitaet {
  std::string name;  // as first written
  std::vector<er_attribut> attribute;
};

// How many of the entity beside the mark take part: the four marks of the notation.
enum class er_kardinalitaet { null_oder_eins, genau_eins, null_oder_mehr, eins_oder_mehr };

struct er_beziehung {
  std::string links;   // entity names as written
  std::string rechts;
  er_kardinalitaet karte_links = er_kardinalitaet::genau_eins;   // mark written beside `links`
  er_kardinalitaet karte_rechts = er_kardinalitaet::genau_eins;  // mark written beside `rechts`
  bool identifizierend = true;  // "--" (or "to"); ".." (or "optionally to") is not
  std::string beschriftung;
};

struct er_diagramm {
  // Each entity once, in the order first named; an entity named only in a relationship has
  // no attributes. Blocks of the same entity are merged.
  std::vector<er_entitaet> entitaeten;
  std::vector<er_beziehung> beziehungen;
};

// The text is not an ER diagram; what() says in German where and why ("Zeile 3: ...").
struct er_lesefehler : std::runtime_error {
  using std::runtime_error::runtime_error;
};

er_diagramm er_lesen(std::string_view text);

// The differences of `eingabe` against `muster`, one German sentence each, in the order
// entities, then attributes and key marks entity by entity, then relationships. Empty when
// both describe the same diagram.
std::vector<std::string> er_vergleichen(const er_diagramm& muster, const er_diagramm& eingabe);

// A learner's text judged against a model text, as every diagram check answers it: the
// differences, or, for a learner text that cannot be read, one entry saying so with the
// reader's message. `muster_fehler` is set (and nothing compared) when the model cannot be read.
struct er_pruefung {
  std::string muster_fehler;
  std::vector<std::string> unterschiede;
};
er_pruefung er_pruefen(std::string_view muster, std::string_view eingabe);

// Relationships of a model whose line style says otherwise than its keys, one German sentence
// each, for the author: "--" (identifying) where the child's primary key holds no foreign key
// to the parent, ".." where it does. The child is the entity on the side of many; an
// attribute of the child refers to the parent when it is marked PK and FK and its name begins
// with the parent's name or is the name of the parent's key (or, for a child with one parent
// only, when it is marked PK and FK at all). Relationships of many to many, of one to one,
// and those whose entities have no attributes, are not judged.
std::vector<std::string> er_linien_hinweise(const er_diagramm& d);

// The form in which two names count as equal: blanks removed, letters in lower case.
std::string er_name_schluessel(std::string_view name);

// The German words for a mark, e.g. "keins oder mehrere".
const char* er_kardinalitaet_text(er_kardinalitaet k);
