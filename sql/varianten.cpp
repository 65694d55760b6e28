/*
 * Makes small changes to a task's SQL solution, runs each changed text and collects those the test
 * still accepts: each stands for a mistake the dataset does not show. varianten_bilden cuts the
 * solution into tokens and statements, then has one generator go over token ranges and give back
 * changed texts with a German reason each. varianten_pruefen runs these, together with the result
 * written out as constants where that applies, and hands what they return to sql_testen. Ranges
 * are half-open and count tokens; they turn into byte offsets where text is cut out or replaced.
 */
#include "sql/varianten.h"

#include "frame/text.h"
#include "sql/token.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <set>

namespace {

constexpr std::size_t kein = static_cast<std::size_t>(-1);

// A solution as tokens, with each token's paren depth and each paren's partner.
struct zerlegung {
  // A view of the caller's text, which has to outlive this object; t holds offsets into it.
  std::string_view sql;
  std::vector<sql_token> t;
  std::vector<int> tiefe;            // of a paren: the depth outside it
  std::vector<std::size_t> partner;  // of a paren: its partner, or kein when it has none

  // One pass with a stack of open parens. A ) is popped before its depth is noted and a ( pushed
  // after, so both carry the depth outside: f(a) gets 0, 0, 1, 0. A ) with nothing open keeps kein
  // and the depth stays at 0.
  explicit zerlegung(std::string_view s) : sql(s), t(sql_tokens(s)) {
    tiefe.resize(t.size());
    partner.assign(t.size(), kein);
    std::vector<std::size_t> offen;
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (ist_zeichen(sql, t[i], ")") && !offen.empty()) {
        partner[i] = offen.back();
        partner[offen.back()] = i;
        offen.pop_back();
      }
      tiefe[i] = static_cast<int>(offen.size());
      if (ist_zeichen(sql, t[i], "(")) offen.push_back(i);
    }
  }

  bool wort(std::size_t i, std::string_view w) const { return i < t.size() && ist_wort(sql, t[i], w); }
  bool zeichen(std::size_t i, std::string_view z) const { return i < t.size() && ist_zeichen(sql, t[i], z); }
  bool eines(std::size_t i, std::initializer_list<std::string_view> woerter) const {
    for (auto w : woerter)
      if (wort(i, w)) return true;
    return false;
  }
  std::string_view roh(std::size_t i) const { return sql.substr(t[i].anfang, t[i].ende - t[i].anfang); }

  // Tokens [a, b) as written, blanks and line breaks between them made one blank each.
  std::string text(std::size_t a, std::size_t b) const {
    std::string s;
    for (std::size_t i = a; i < b; ++i) {
      if (i > a) {
        bool dicht = t[i].anfang == t[i - 1].ende || zeichen(i, ")") || zeichen(i, ",") || zeichen(i, ".") ||
                     zeichen(i - 1, "(") || zeichen(i - 1, ".");
        if (!dicht) s += ' ';
      }
      s += roh(i);
    }
    return s;
  }
  // The solution with tokens [a, b) replaced by `neu` (kept as written around them).
  std::string ersetzt(std::size_t a, std::size_t b, std::string_view neu) const {
    // An empty range cuts nothing and puts neu before token a, which must exist even then.
    std::size_t von = t[a].anfang, bis = b > a ? t[b - 1].ende : t[a].anfang;
    return std::string(sql.substr(0, von)) + std::string(neu) + std::string(sql.substr(bis));
  }
  std::string eingefuegt_nach(std::size_t i, std::string_view neu) const {
    return std::string(sql.substr(0, t[i].ende)) + std::string(neu) + std::string(sql.substr(t[i].ende));
  }
};

// Words that end a condition: what comes before or after it in its clause.
bool bedingungs_grenze(const zerlegung& z, std::size_t i) {
  return z.zeichen(i, ",") || z.zeichen(i, ";") ||
         z.eines(i, {"WHERE", "ON", "HAVING", "WHEN", "THEN", "ELSE", "CASE", "END", "SELECT", "FROM", "JOIN", "BY",
                     "SET", "ORDER", "GROUP", "LIMIT", "OFFSET", "UNION", "EXCEPT", "INTERSECT", "WINDOW", "USING",
                     "RETURNING", "VALUES", "LEFT", "INNER", "CROSS", "NATURAL", "RIGHT", "FULL", "OUTER"});
}

// A token of a plain operand: a name, a value, arithmetic. Paren groups are stepped over.
bool operand_token(const zerlegung& z, std::size_t i) {
  const sql_token& t = z.t[i];
  switch (t.art) {
    case token_art::name:
      return !bedingungs_grenze(z, i) &&
             !z.eines(i, {"AND", "OR", "NOT", "BETWEEN", "IN", "LIKE", "GLOB", "REGEXP", "MATCH", "IS", "ISNULL",
                          "NOTNULL", "ESCAPE", "AS", "DISTINCT", "ALL", "EXISTS", "ASC", "DESC", "NULLS"});
    case token_art::name_zitiert:
    case token_art::text:
    case token_art::zahl:
    case token_art::blob:
    case token_art::parameter:
      return true;
    case token_art::zeichen:
      // Comparison operators are not in this list, so an operand stops at them: left of the < in a
      // + 1 < b stands a + 1.
      for (auto z2 : {".", "+", "-", "*", "/", "%", "||", "&", "|", "<<", ">>", "~", "->", "->>"})
        if (z.zeichen(i, z2)) return true;
      return false;
    case token_art::unbekannt:
      return false;
  }
  return false;
}

// The first token of the operand that ends before token `i`, not before `a`.
std::size_t operand_links(const zerlegung& z, std::size_t i, std::size_t a) {
  // Walks back token by token, jumping from a ) to its partner; the function name before the group
  // still joins. In x = 1 AND lower(n) = 'a' the second = gives lower as the start, since AND is
  // no operand token. A result equal to i means there is no operand.
  std::size_t j = i;
  while (j > a) {
    std::size_t k = j - 1;
    if (z.zeichen(k, ")")) {
      if (z.partner[k] == kein || z.partner[k] < a) break;
      j = z.partner[k];
    } else if (operand_token(z, k)) {
      j = k;
    } else {
      break;
    }
  }
  return j;
}

// The end (exclusive) of the operand that begins at token `i`, not beyond `b`.
std::size_t operand_rechts(const zerlegung& z, std::size_t i, std::size_t b) {
  std::size_t j = i;
  while (j < b) {
    if (z.zeichen(j, "(")) {
      if (z.partner[j] == kein || z.partner[j] >= b) break;
      j = z.partner[j] + 1;
    } else if (operand_token(z, j)) {
      ++j;
    } else {
      break;
    }
  }
  return j;
}

// Whether tokens [a, b) are a constant: a literal, a parameter, NULL, TRUE or FALSE, with a sign.
bool konstant(const zerlegung& z, std::size_t a, std::size_t b) {
  while (a < b && (z.zeichen(a, "-") || z.zeichen(a, "+"))) ++a;
  // Exactly one token must be left after the signs: -5 passes, 5 + 1 and an empty range do not.
  if (b != a + 1) return false;
  const token_art art = z.t[a].art;
  return art == token_art::zahl || art == token_art::text || art == token_art::blob || art == token_art::parameter ||
         z.eines(a, {"NULL", "TRUE", "FALSE"});
}

// Shared state of one generation run: the methods search a token range of z and pass whole changed
// texts to neu, which collects them in aus. z is a reference, so the zerlegung must live as long
// as this object.
struct erzeuger {
  const zerlegung& z;
  std::vector<variante> aus;
  std::set<std::string> gesehen;
  std::vector<bool> between_and;  // an AND that belongs to a BETWEEN

  explicit erzeuger(const zerlegung& zz) : z(zz), between_and(zz.t.size(), false) {
    for (std::size_t i = 0; i < z.t.size(); ++i) {
      if (!z.wort(i, "BETWEEN")) continue;
      // Takes the first AND at BETWEEN's own depth: in x BETWEEN 1 AND 5 AND y = 2 the one before
      // 5 is marked, the other stays a logical AND. The search ends where the depth falls below
      // BETWEEN's, which is where its subquery or group ends.
      for (std::size_t j = i + 1; j < z.t.size() && z.tiefe[j] >= z.tiefe[i]; ++j) {
        if (z.zeichen(j, "(") && z.partner[j] != kein) {
          j = z.partner[j];
          continue;
        }
        if (z.tiefe[j] == z.tiefe[i] && z.wort(j, "AND")) {
          between_and[j] = true;
          break;
        }
      }
    }
  }

  void neu(std::string sql, std::string grund) {
    // An unchanged text or one already taken is dropped, and the first reason stands. Both checks
    // compare the text byte for byte.
    if (sql == z.sql || !gesehen.insert(sql).second) return;
    aus.push_back({std::move(sql), std::move(grund)});
  }

  bool und(std::size_t i) const { return z.wort(i, "AND") && !between_and[i]; }

  // The condition around a logical operator at `i`: its left side begins at the returned first,
  // its right side ends at the returned second. An AND's sides stop at the next AND or OR,
  // an OR's only at the next OR: AND binds tighter.
  std::pair<std::size_t, std::size_t> seiten(std::size_t i, std::size_t a, std::size_t b, bool ist_und) const {
    auto stopp = [&](std::size_t k) { return z.wort(k, "OR") || (ist_und && und(k)) || bedingungs_grenze(z, k); };
    // In a OR b AND c OR d, tokens 0 to 6, the AND at 3 gets (2, 5), that is b and c; the OR at 1
    // gets (0, 5), with b AND c whole on its right.
    std::size_t l = i;
    while (l > a) {
      std::size_t k = l - 1;
      if (z.zeichen(k, ")") && z.partner[k] != kein && z.partner[k] >= a) {
        l = z.partner[k];
        continue;
      }
      if (z.zeichen(k, "(") || stopp(k)) break;
      l = k;
    }
    std::size_t r = i + 1;
    while (r < b) {
      if (z.zeichen(r, "(") && z.partner[r] != kein && z.partner[r] < b) {
        r = z.partner[r] + 1;
        continue;
      }
      if (z.zeichen(r, ")") || stopp(r)) break;
      ++r;
    }
    return {l, r};
  }

  void vergleiche(std::size_t a, std::size_t b) {
    for (std::size_t i = a; i < b; ++i) {
      if (z.t[i].art != token_art::zeichen) continue;
      const std::string_view op = z.roh(i);
      std::string_view anders;
      bool grenze = true;  // the neighbour differs on rows where both sides are equal
      if (op == "<") anders = "<=";
      else if (op == "<=") anders = "<";
      else if (op == ">") anders = ">=";
      else if (op == ">=") anders = ">";
      else if (op == "=" || op == "==") anders = "<>", grenze = false;
      else if (op == "<>" || op == "!=") anders = "=", grenze = false;
      else continue;
      std::size_t l = operand_links(z, i, a), r = operand_rechts(z, i + 1, b);
      // Without a readable operand on both sides there is nothing to quote: CASE .. END = 1 is
      // left out because END is a boundary.
      if (l == i || r == i + 1) continue;
      // Nobody writes a join's or a correlation's key with <>: that variant is a cross product
      // every dataset catches, at the cost of running it.
      if (!grenze && !konstant(z, l, i) && !konstant(z, i + 1, r)) continue;
      const std::string links = z.text(l, i), rechts = z.text(i + 1, r);
      const std::string gezeigt = "`" + links + " " + std::string(anders) + " " + rechts + "` wird ebenso akzeptiert.";
      neu(z.ersetzt(i, i + 1, anders), grenze ? "Keine Zeile hat " + links + " = " + rechts + ": " + gezeigt
                                             : "Ob " + links + " " + std::string(op) + " " + rechts + " gilt, ändert das Ergebnis nicht: " + gezeigt);
    }
  }

  void between(std::size_t a, std::size_t b) {
    for (std::size_t i = a; i < b; ++i) {
      if (!z.wort(i, "BETWEEN")) continue;
      const bool nicht = i > a && z.wort(i - 1, "NOT");
      // The left operand ends before the NOT, where there is one, and the replacement starts at
      // that operand, so NOT goes with it and is written anew in davor.
      const std::size_t vor = nicht ? i - 1 : i;
      std::size_t und_i = i + 1;
      while (und_i < b && !(between_and[und_i] && z.tiefe[und_i] == z.tiefe[i])) ++und_i;
      if (und_i >= b) continue;
      std::size_t l = operand_links(z, vor, a), r = operand_rechts(z, und_i + 1, b);
      if (l == vor || und_i == i + 1 || r == und_i + 1) continue;
      const std::string x = z.text(l, vor), unten = z.text(i + 1, und_i), oben = z.text(und_i + 1, r);
      // The parens are needed: without them a NOT would cover the first comparison alone.
      const std::string davor = nicht ? "NOT (" : "(";
      // Makes one bound strict at a time: x BETWEEN 1 AND 5 yields (x > 1 AND x <= 5) and (x >= 1
      // AND x < 5).
      for (bool untere : {true, false}) {
        const std::string bedingung = untere ? x + " > " + unten + " AND " + x + " <= " + oben
                                             : x + " >= " + unten + " AND " + x + " < " + oben;
        const std::string ganz = davor + bedingung + ")";
        neu(z.ersetzt(l, r, ganz), "Keine Zeile hat " + x + " = " + (untere ? unten : oben) + ": `" + (nicht ? ganz : bedingung) +
                                       "` wird ebenso akzeptiert.");
      }
    }
  }

  // a = 1 AND b = 2 gives three variants: with OR instead, without the left side and without the
  // right one. An OR gets the swap alone.
  void logik(std::size_t a, std::size_t b) {
    for (std::size_t i = a; i < b; ++i) {
      const bool ist_und = und(i);
      if (!ist_und && !z.wort(i, "OR")) continue;
      auto [l, r] = seiten(i, a, b, ist_und);
      if (l == i || r == i + 1) continue;
      const std::string links = z.text(l, i), rechts = z.text(i + 1, r);
      const char* wort = ist_und ? "AND" : "OR";
      const char* anders = ist_und ? "OR" : "AND";
      neu(z.ersetzt(i, i + 1, anders), "Keine Zeile erfüllt nur eine Seite von `" + links + " " + wort + " " + rechts + "`: `" +
                                           links + " " + anders + " " + rechts + "` wird ebenso akzeptiert.");
      if (!ist_und) continue;
      // The AND goes with the removed side, [l, i + 1) here and [i, r) below, so that what stays
      // is a whole condition.
      neu(z.ersetzt(l, i + 1, ""), "Keine Zeile scheitert allein an `" + links + "`: Ohne diese Bedingung wird die Abfrage ebenso akzeptiert.");
      neu(z.ersetzt(i, r, ""), "Keine Zeile scheitert allein an `" + rechts + "`: Ohne diese Bedingung wird die Abfrage ebenso akzeptiert.");
    }
  }

  // LEFT JOIN turns into JOIN, and a plain or INNER JOIN into LEFT JOIN; RIGHT, FULL, CROSS and
  // NATURAL directly before JOIN or OUTER give no variant.
  void joins(std::size_t a, std::size_t b) {
    for (std::size_t i = a; i < b; ++i) {
      if (!z.wort(i, "JOIN")) continue;
      const std::string tabelle = i + 1 < b ? " " + z.text(i + 1, i + 2) : "";
      std::size_t anfang = i;
      if (i > a && z.wort(i - 1, "OUTER")) anfang = i - 1;
      if (anfang > a && z.wort(anfang - 1, "LEFT")) {
        neu(z.ersetzt(anfang - 1, i + 1, "JOIN"), "Keine Zeile bleibt beim LEFT JOIN" + tabelle + " ohne Partner: `JOIN" + tabelle + "` wird ebenso akzeptiert.");
      } else if (anfang == i && (i == a || !z.eines(i - 1, {"RIGHT", "FULL", "CROSS", "NATURAL", "INNER"}))) {
        neu(z.ersetzt(i, i + 1, "LEFT JOIN"), "Jede Zeile findet beim JOIN" + tabelle + " einen Partner: `LEFT JOIN" + tabelle + "` wird ebenso akzeptiert.");
      } else if (anfang == i && z.wort(i - 1, "INNER")) {
        neu(z.ersetzt(i - 1, i + 1, "LEFT JOIN"), "Jede Zeile findet beim JOIN" + tabelle + " einen Partner: `LEFT JOIN" + tabelle + "` wird ebenso akzeptiert.");
      }
    }
  }

  void distinct(std::size_t a, std::size_t b) {
    for (std::size_t i = a; i < b; ++i) {
      if (!z.wort(i, "DISTINCT")) continue;
      // Directly behind a ( it is an aggregate's DISTINCT, and the message shows the call: for
      // COUNT(DISTINCT x), i - 2 is COUNT and the two pieces join to COUNT(x). SELECT DISTINCT
      // takes the other branch, in a subquery too.
      if (i > a && z.zeichen(i - 1, "(") && z.partner[i - 1] != kein && i >= 2) {
        const std::size_t zu = z.partner[i - 1];
        neu(z.ersetzt(i, i + 1, ""), "Kein Wert kommt doppelt vor: `" + z.text(i - 2, i) + z.text(i + 1, zu + 1) +
                                         "` ohne DISTINCT wird ebenso akzeptiert.");
      } else {
        neu(z.ersetzt(i, i + 1, ""), "Keine Zeile kommt doppelt vor: Ohne DISTINCT wird die Abfrage ebenso akzeptiert.");
      }
    }
  }

  // COUNT(x) for COUNT(*), MIN for MAX and back.
  void aggregate(std::size_t a, std::size_t b) {
    for (std::size_t i = a; i + 1 < b; ++i) {
      if (!z.zeichen(i + 1, "(") || z.partner[i + 1] == kein || z.partner[i + 1] >= b) continue;
      const std::size_t zu = z.partner[i + 1];
      const std::string inhalt = z.text(i + 2, zu);
      // COUNT(x) passes over NULLs and COUNT(*) does not, so the two differ where x has one. Left
      // out are COUNT(), whose ) is at i + 2, and COUNT(*), with a lone star there.
      if (z.wort(i, "COUNT") && zu > i + 2 && !(zu == i + 3 && z.zeichen(i + 2, "*"))) {
        neu(z.ersetzt(i + 2, zu, "*"), "Keine Zeile hat NULL in " + inhalt + ": `COUNT(*)` wird ebenso akzeptiert wie `" + z.text(i, zu + 1) + "`.");
      } else if (z.wort(i, "MIN") || z.wort(i, "MAX")) {
        const char* anders = z.wort(i, "MIN") ? "MAX" : "MIN";
        neu(z.ersetzt(i, i + 1, anders), "Die Werte von " + inhalt + " sind (je Gruppe) alle gleich: `" + anders + "(" + inhalt +
                                             ")` wird ebenso akzeptiert wie `" + z.text(i, zu + 1) + "`.");
      }
    }
  }

  void ausdruecke(std::size_t a, std::size_t b) {
    vergleiche(a, b);
    between(a, b);
    joins(a, b);
    distinct(a, b);
    aggregate(a, b);
    logik(a, b);
  }

  // The terms of a list between `a` and `b`, cut at its commas of depth `tiefe`.
  std::vector<std::pair<std::size_t, std::size_t>> glieder(std::size_t a, std::size_t b, int tiefe) const {
    std::vector<std::pair<std::size_t, std::size_t>> g;
    std::size_t anfang = a;
    for (std::size_t i = a; i < b; ++i)
      if (z.tiefe[i] == tiefe && z.zeichen(i, ",")) g.push_back({anfang, i}), anfang = i + 1;
    g.push_back({anfang, b});
    return g;
  }

  // The clauses of the outermost level of the statement [a, b).
  void klauseln(std::size_t a, std::size_t b, bool reihenfolge_zaehlt) {
    const int tiefe = z.tiefe[a];
    std::size_t order = kein, limit = kein;
    std::vector<std::size_t> group;
    for (std::size_t i = a; i < b; ++i) {
      if (z.tiefe[i] != tiefe) continue;
      if (z.wort(i, "ORDER") && z.wort(i + 1, "BY")) order = i;
      if (z.wort(i, "GROUP") && z.wort(i + 1, "BY")) group.push_back(i);
      if (z.wort(i, "LIMIT")) limit = i;
      // ORDER BY and LIMIT of a compound query stand behind its last part and count for the whole,
      // so those found earlier are forgotten. GROUP BY belongs to its own part, so all of them are
      // kept.
      if (z.eines(i, {"UNION", "EXCEPT", "INTERSECT"})) order = limit = kein;
    }
    // Keeps a LIMIT just when an ORDER BY stands before it. Without one, order is kein, the
    // largest size_t, so the comparison drops the LIMIT too: which rows it picks is then not
    // settled.
    if (limit != kein && limit < order) limit = kein;
    for (std::size_t g : group) {
      std::size_t ende = g + 2;
      while (ende < b && !(z.tiefe[ende] == tiefe &&
                           z.eines(ende, {"HAVING", "WINDOW", "ORDER", "LIMIT", "UNION", "EXCEPT", "INTERSECT"})))
        ++ende;
      auto spalten = glieder(g + 2, ende, tiefe);
      if (spalten.size() == 1) {
        const std::string spalte = z.text(g + 2, ende);
        neu(z.ersetzt(g, ende, ""), "Alle Zeilen haben denselben Wert in " + spalte + ": Ohne `GROUP BY " + spalte + "` wird die Abfrage ebenso akzeptiert.");
        continue;
      }
      // One variant for each column left out: GROUP BY a, b, c becomes b, c, then a, c, then a, b.
      // rest serves the message alone.
      for (std::size_t k = 0; k < spalten.size(); ++k) {
        auto [s, e] = spalten[k];
        std::string rest;
        for (std::size_t m = 0; m < spalten.size(); ++m)
          if (m != k) rest += (rest.empty() ? "" : ", ") + z.text(spalten[m].first, spalten[m].second);
        // The comma before the column goes with it, or the one after it for the first column.
        std::string sql = k == 0 ? z.ersetzt(s, spalten[1].first, "") : z.ersetzt(spalten[k - 1].second, e, "");
        neu(sql, "Keine zwei Zeilen mit gleichem " + rest + " unterscheiden sich in " + z.text(s, e) + ": `GROUP BY " + rest +
                     "` wird ebenso akzeptiert.");
      }
    }
    // With a LIMIT the order decides which rows stay, so ORDER BY gets variants even when
    // reihenfolge_zaehlt is false.
    if (order != kein && (reihenfolge_zaehlt || limit != kein)) {
      const std::size_t ende = limit != kein ? limit : b;
      auto terme = glieder(order + 2, ende, tiefe);
      std::string vorige;
      for (std::size_t k = 0; k < terme.size(); ++k) {
        auto [s, e] = terme[k];
        std::size_t richtung_ende = e;
        if (e >= s + 2 && z.eines(e - 1, {"FIRST", "LAST"}) && z.wort(e - 2, "NULLS")) richtung_ende = e - 2;
        if (richtung_ende <= s) continue;
        const std::size_t letztes = richtung_ende - 1;
        const bool desc = z.wort(letztes, "DESC"), asc = z.wort(letztes, "ASC");
        const std::size_t ausdruck_ende = desc || asc ? letztes : richtung_ende;
        if (ausdruck_ende <= s) continue;
        const std::string ausdruck = z.text(s, ausdruck_ende);
        // Turns the direction round: a DESC loses its DESC, ascending being the default, a ASC
        // becomes a DESC, and a bare a gets DESC before a NULLS LAST that may follow.
        std::string sql = desc ? z.ersetzt(letztes, letztes + 1, "") : asc ? z.ersetzt(letztes, letztes + 1, "DESC")
                                                                           : z.eingefuegt_nach(letztes, " DESC");
        // Adding or removing DESC shifts the token indices, so the new text is cut again to quote
        // its ORDER BY in the message.
        zerlegung neue(sql);
        std::string klausel;
        std::size_t n_order = kein;
        for (std::size_t i = 0; i < neue.t.size(); ++i)
          if (neue.tiefe[i] == tiefe && neue.wort(i, "ORDER") && neue.wort(i + 1, "BY")) n_order = i;
        if (n_order != kein) {
          std::size_t n_ende = n_order;
          while (n_ende < neue.t.size() && !(neue.tiefe[n_ende] == tiefe && (neue.wort(n_ende, "LIMIT") || neue.zeichen(n_ende, ";"))))
            ++n_ende;
          klausel = neue.text(n_order, n_ende);
        }
        neu(sql, "Keine zwei Zeilen" + (vorige.empty() ? "" : " mit gleichem " + vorige) + " unterscheiden sich in " + ausdruck +
                     ": `" + klausel + "` wird ebenso akzeptiert.");
        // A later term matters just for rows that tie on the earlier ones: for ORDER BY a, b the
        // second message speaks of rows with the same a.
        vorige += (vorige.empty() ? "" : ", ") + ausdruck;
      }
      neu(z.ersetzt(order, ende, ""), "Die Zeilen kommen auch ohne ORDER BY in der verlangten Reihenfolge: Ohne `" + z.text(order, ende) +
                                         "` wird die Abfrage ebenso akzeptiert.");
    }
    if (limit != kein) {
      // The range to b takes an OFFSET along, which SQLite does not allow without LIMIT.
      neu(z.ersetzt(limit, b, ""), "Ohne `" + z.text(limit, b) + "` hat das Ergebnis nicht mehr Zeilen: Die Abfrage ohne LIMIT wird ebenso akzeptiert.");
    }
  }
};

// The statements of the text: token ranges cut at the semicolons of the outermost level.
std::vector<std::pair<std::size_t, std::size_t>> anweisungen(const zerlegung& z) {
  std::vector<std::pair<std::size_t, std::size_t>> a;
  std::size_t anfang = 0;
  // Runs one step past the last token to close a statement without a semicolon. Empty ones are
  // dropped, so SELECT 1; gives just (0, 2).
  for (std::size_t i = 0; i <= z.t.size(); ++i) {
    if (i < z.t.size() && !(z.tiefe[i] == 0 && z.zeichen(i, ";"))) continue;
    if (i > anfang) a.push_back({anfang, i});
    anfang = i + 1;
  }
  return a;
}

std::string zahl_text(double d) {
  // SQL has no literal for infinity; 1e999 is too large for a double and SQLite reads it as
  // infinity.
  if (std::isinf(d)) return d > 0 ? "1e999" : "-1e999";
  char puffer[40];
  // 17 significant digits are enough for a double to read back as the same value. 2.0 prints as 2
  // and gets .0 below, 1e20 prints as 1e+20 and stays.
  std::snprintf(puffer, sizeof puffer, "%.17g", d);
  std::string s = puffer;
  // Without a point or an exponent SQLite would read an INTEGER.
  if (s.find_first_of(".eE") == std::string::npos) s += ".0";
  return s;
}

std::string zitiert(std::string_view s, char q) {
  std::string r(1, q);
  for (char c : s) {
    r += c;
    if (c == q) r += q;
  }
  return r + q;
}

struct stumme_konsole : konsole {
  stumme_konsole() { ziel = [](std::string_view) {}; }
};

bool zerlegt_eine_abfrage(std::string_view loesung) {
  zerlegung z(loesung);
  auto stuecke = anweisungen(z);
  return stuecke.size() == 1 && z.eines(stuecke[0].first, {"SELECT", "WITH", "VALUES"});
}

}  // namespace

std::vector<variante> varianten_bilden(std::string_view loesung, varianten_art art, bool reihenfolge_zaehlt) {
  zerlegung z(loesung);
  erzeuger e(z);
  auto stuecke = anweisungen(z);
  if (art == varianten_art::abfrage) {
    // Only the last statement is judged; with more than one, the earlier ones may be what
    // makes it right, and a variant of them says nothing clear.
    if (!zerlegt_eine_abfrage(loesung)) return {};
    auto [a, b] = stuecke[0];
    e.ausdruecke(a, b);
    e.klauseln(a, b, reihenfolge_zaehlt);
    return std::move(e.aus);
  }
  for (auto [a, b] : stuecke) {
    // Other statements get no variant but stay in each variant's text, since ersetzt works on the
    // whole solution.
    if (!z.eines(a, {"UPDATE", "DELETE"})) continue;
    std::size_t wo = kein;
    // A WHERE inside a subquery of SET lies deeper and is not taken; with no outer WHERE the
    // statement is passed over.
    for (std::size_t i = a; i < b && wo == kein; ++i)
      if (z.tiefe[i] == 0 && z.wort(i, "WHERE")) wo = i;
    if (wo == kein) continue;
    std::size_t ende = wo + 1;
    while (ende < b && !(z.tiefe[ende] == 0 && z.eines(ende, {"RETURNING", "ORDER", "LIMIT"}))) ++ende;
    // Starts behind WHERE, so that the = of SET a = 1 is not taken for a comparison.
    e.ausdruecke(wo + 1, ende);
  }
  return std::move(e.aus);
}

std::optional<std::string> konstanten_sql(const zeilen_liste& zeilen, const std::vector<std::string>& spalten) {
  // Beyond a screenful nobody copies a result by hand, and the text would only cost time.
  constexpr std::size_t hoechstens = 1000;
  // Rows (1, 'a') and (2, NULL) with names x and y become SELECT column1 AS "x", column2 AS "y"
  // FROM (VALUES (1, 'a'), (2, NULL)). VALUES needs at least one row and one column, hence nullopt
  // for an empty result.
  if (zeilen.empty() || zeilen.size() > hoechstens || zeilen.spalten() == 0) return std::nullopt;
  std::string werte;
  for (std::size_t r = 0; r < zeilen.size(); ++r) {
    werte += r ? ", (" : "(";
    for (std::size_t c = 0; c < zeilen.spalten(); ++c) {
      if (c) werte += ", ";
      sql_wert w = zeilen.wert(r, c);
      switch (w.art) {
        case sql_art::null: werte += "NULL"; break;
        case sql_art::ganzzahl: werte += std::to_string(w.ganz); break;
        case sql_art::gleitzahl: werte += zahl_text(w.gleit); break;
        case sql_art::text:
          // SQLite reads statement text up to the first zero byte, so such a string cannot be
          // written as a plain literal.
          if (w.bytes.find('\0') != std::string_view::npos) return std::nullopt;
          werte += zitiert(w.bytes, '\'');
          break;
        case sql_art::blob: {
          static const char* hex = "0123456789ABCDEF";
          werte += "X'";
          for (unsigned char b : w.bytes) werte += hex[b >> 4], werte += hex[b & 15];
          werte += "'";
          break;
        }
      }
    }
    werte += ")";
  }
  std::string sql = "SELECT ";
  for (std::size_t c = 0; c < zeilen.spalten(); ++c) {
    if (c) sql += ", ";
    // SQLite names the columns of VALUES column1, column2 and so on, hence c + 1. A column beyond
    // the end of spalten keeps that name.
    sql += "column" + std::to_string(c + 1);
    if (c < spalten.size()) sql += " AS " + zitiert(spalten[c], '"');
  }
  return sql + " FROM (VALUES " + werte + ")";
}

varianten_bilanz varianten_pruefen(const std::string& db, const std::string& arbeits_db, const json& aufgabe,
                                   const sql_optionen& o, const zweiter_datensatz* zweiter) {
  varianten_bilanz bilanz;
  if (!aufgabe.is_object() || !test_verlangt(aufgabe)) return bilanz;
  const std::string typ = aufgabe.value("sql-typ", json(nullptr)).is_string() ? aufgabe["sql-typ"].get<std::string>() : "";
  const auto loesung_it = aufgabe.find("sql-loesung");
  if (loesung_it == aufgabe.end() || !loesung_it->is_string()) return bilanz;
  const std::string& loesung = loesung_it->get_ref<const std::string&>();
  const bool abfrage = typ == "SELECT";
  if (!abfrage && typ != "UPDATE" && typ != "DELETE") return bilanz;

  stumme_konsole still;
  // Queries run with this read-only copy of the options on db itself, while changes run on
  // arbeits_db.
  sql_optionen lesend = o;
  lesend.nur_lesen = true;
  std::vector<variante> liste =
      varianten_bilden(loesung, abfrage ? varianten_art::abfrage : varianten_art::aenderung,
                       abfrage && reihenfolge_zaehlt(loesung, pruef_regeln_lesen(aufgabe)));
  // Only for a solution the generator can read, one SELECT statement; and only with a second
  // dataset, without which rows written out pass by their very making.
  bool ausgeschrieben = false;
  if (abfrage && zweiter && zerlegt_eine_abfrage(loesung)) {
    anweisungs_ergebnis soll = sql_ausfuehren(still, loesung, db, false, lesend);
    const auto gezeigt = beurteilt(soll);
    if (!soll.fehlermeldung && gezeigt)
      if (auto k = konstanten_sql(gezeigt->zeilen, gezeigt->spalten)) {
        // Has to stay the last entry: the loop knows it by its index when it sets
        // ausgeschrieben_unerkannt.
        liste.push_back({*k, "Das Ergebnis, als feste Werte hingeschrieben, wird ebenso akzeptiert: Auf dem zweiten Datensatz liefert die Musterlösung dasselbe."});
        ausgeschrieben = true;
      }
  }
  // The solution's result on the second dataset, which no variant changes, once for all of them.
  loesungs_ablage ablage;
  for (std::size_t i = 0; i < liste.size(); ++i) {
    const variante& v = liste[i];
    anweisungs_ergebnis r;
    // A change variant is the task's one run: its writes are what the second dataset replays.
    std::vector<std::string> schreibende;
    if (abfrage) {
      r = sql_ausfuehren(still, v.sql, db, false, lesend);
    } else {
      // Repeated for each change variant, since the one before may have written to arbeits_db.
      datenbank_kopieren(db, arbeits_db);
      sql_optionen schreibend = o;
      schreibend.schreibende = &schreibende;
      r = sql_ausfuehren(still, v.sql, arbeits_db, false, schreibend);
    }
    // Swapped or cut tokens need not give valid SQL; a variant that fails or returns no tupel is
    // left out before zahl counts it.
    if (r.fehlermeldung || r.tupel.empty()) continue;
    std::optional<zweiter_datensatz> dort;
    if (zweiter) {
      // A copy for this variant, with its SQL and options in the learner's place; ablage is shared
      // by pointer and therefore declared before the loop.
      dort = *zweiter;
      dort->lerner_sql = v.sql;
      dort->lerner_optionen = o;
      dort->ablage = &ablage;
      dort->aenderungen = abfrage ? std::nullopt : std::optional<std::vector<std::string>>(schreibende);
    }
    json urteil = sql_testen(still, abfrage ? db : arbeits_db, aufgabe, r, o, dort ? &*dort : nullptr);
    ++bilanz.zahl;
    if (!urteil_erfolgreich(urteil)) continue;
    // Acceptance is the finding here: the data does not tell this variant from the solution.
    bilanz.unerkannt.push_back(v.grund);
    if (ausgeschrieben && i + 1 == liste.size()) bilanz.ausgeschrieben_unerkannt = true;
  }
  return bilanz;
}
