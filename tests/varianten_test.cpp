// The tokens of SQL text by SQLite's rules, the variants made from a solution on them, and the
// rows written out as constants. Judging the variants is tested over HTTP
// (builder_varianten_test.cpp).
#include "sql/token.h"
#include "sql/varianten.h"
#include "support/test_hilfen.h"

#include <gtest/gtest.h>

namespace {

// Writes each token as a kind letter, a colon and its exact source text, so kinds and boundaries
// can be compared as plain strings: `a<=b` gives "N:a", "O:<=", "N:b". Whitespace and finished
// comments leave no entry, so a token that wrongly covered them would show up in the text.
std::vector<std::string> token_texte(std::string_view sql) {
  std::vector<std::string> t;
  for (const auto& k : sql_tokens(sql)) {
    // A kind without a letter of its own falls through to "?". The cases below expect that for an
    // unterminated string and for a lone `!`; a newly added kind would look the same until it gets
    // a letter here.
    const char* art = k.art == token_art::name           ? "N"
                      : k.art == token_art::name_zitiert ? "Q"
                      : k.art == token_art::text         ? "S"
                      : k.art == token_art::zahl         ? "Z"
                      : k.art == token_art::blob         ? "B"
                      : k.art == token_art::parameter    ? "P"
                      : k.art == token_art::zeichen      ? "O"
                                                         : "?";
    // anfang and ende are offsets into this same sql, with ende exclusive; a name with umlauts
    // such as größe must come out whole, not cut inside a character.
    t.push_back(std::string(art) + ":" + std::string(sql.substr(k.anfang, k.ende - k.anfang)));
  }
  return t;
}

// Keeps only the SQL of each variant, in the order varianten_bilden returns them. The callers
// compare whole vectors, so a missing, additional or reordered variant fails just as a wrong text
// does. The reasons are dropped here and have their own test below.
std::vector<std::string> variant_sql(std::string_view loesung, varianten_art art = varianten_art::abfrage, bool ordnung = false) {
  std::vector<std::string> v;
  for (const auto& x : varianten_bilden(loesung, art, ordnung)) v.push_back(x.sql);
  return v;
}

}  // namespace

TEST(SqlTokens, FolgenSqlitesRegeln) {
  struct fall {
    std::string sql;
    std::vector<std::string> tokens;
  };
  // Keywords come out as names, so whoever uses the tokens has to recognise them. The longest
  // operator wins: `->>` is one token, not `->` and `>`. A minus is always its own operator, and
  // `3abc` stays one number token. An unclosed block comment swallows the rest without a token,
  // while an unclosed string becomes a single "?" token.
  const std::vector<fall> faelle = {
      {"SELECT a<=b, c<>d, e!=f, g==h, i||j, k->l, m->>n FROM t",
       {"N:SELECT", "N:a", "O:<=", "N:b", "O:,", "N:c", "O:<>", "N:d", "O:,", "N:e", "O:!=", "N:f", "O:,", "N:g", "O:==", "N:h",
        "O:,", "N:i", "O:||", "N:j", "O:,", "N:k", "O:->", "N:l", "O:,", "N:m", "O:->>", "N:n", "N:FROM", "N:t"}},
      // A keyword in a string, a quoted name or a comment is none.
      {"SELECT 'it''s WHERE', \"or\"\"x\", [a b], `c`, x'0A' -- WHERE\n/* AND */ FROM t",
       {"N:SELECT", "S:'it''s WHERE'", "O:,", "Q:\"or\"\"x\"", "O:,", "Q:[a b]", "O:,", "Q:`c`", "O:,", "B:x'0A'", "N:FROM", "N:t"}},
      {"1 2.5 .5 1e3 1.5E-2 0x1F 1_000 3abc", {"Z:1", "Z:2.5", "Z:.5", "Z:1e3", "Z:1.5E-2", "Z:0x1F", "Z:1_000", "Z:3abc"}},
      {"? ?2 :a @b $c (-x)*2%3/4", {"P:?", "P:?2", "P::a", "P:@b", "P:$c", "O:(", "O:-", "N:x", "O:)", "O:*", "Z:2", "O:%", "Z:3", "O:/", "Z:4"}},
      {"größe < 2 /* offen", {"N:größe", "O:<", "Z:2"}},
      {"'offen", {"?:'offen"}},
      {"a ! b", {"N:a", "?:!", "N:b"}},
  };
  for (const auto& f : faelle) EXPECT_EQ(token_texte(f.sql), f.tokens) << f.sql;
}

TEST(Varianten, AusDerMusterloesung) {
  struct fall {
    std::string loesung;
    // Whether the order of the result rows counts. When false, ORDER BY yields variants only if a
    // LIMIT depends on it.
    bool ordnung;
    // The complete list in order; empty means that the solution must yield no variant at all.
    std::vector<std::string> varianten;
  };
  // The expected order goes by kind of change, not by position: in the NOT BETWEEN case the later
  // `y <> 1` is turned first, then the bounds, then AND, then the conditions are dropped. Each
  // variant makes one change and leaves the other text alone, so doubled or trailing blanks after
  // a removal are intended. The AND inside BETWEEN is no connective and never becomes OR. The
  // parentheses around a split BETWEEN keep a preceding NOT applied to both bounds. A WHERE with a
  // single condition is not dropped.
  const std::vector<fall> faelle = {
      {"SELECT name FROM p WHERE preis <= 2", false, {"SELECT name FROM p WHERE preis < 2"}},
      {"SELECT name FROM p WHERE preis > -1.5", false, {"SELECT name FROM p WHERE preis >= -1.5"}},
      // = against a constant becomes <>; a key compared with a key stays.
      {"SELECT a.x FROM a JOIN b ON b.id = a.b_id WHERE a.ort = 'Rom'", false,
       {"SELECT a.x FROM a JOIN b ON b.id = a.b_id WHERE a.ort <> 'Rom'", "SELECT a.x FROM a LEFT JOIN b ON b.id = a.b_id WHERE a.ort = 'Rom'"}},
      {"SELECT * FROM a LEFT OUTER JOIN b ON b.i = a.i", false, {"SELECT * FROM a JOIN b ON b.i = a.i"}},
      {"SELECT * FROM a INNER JOIN b USING (i) CROSS JOIN c", false, {"SELECT * FROM a LEFT JOIN b USING (i) CROSS JOIN c"}},
      {"SELECT x FROM t WHERE x BETWEEN 2 AND 4", false,
       {"SELECT x FROM t WHERE (x > 2 AND x <= 4)", "SELECT x FROM t WHERE (x >= 2 AND x < 4)"}},
      {"SELECT x FROM t WHERE x NOT BETWEEN 2 AND 4 AND y <> 1", false,
       {"SELECT x FROM t WHERE x NOT BETWEEN 2 AND 4 AND y = 1", "SELECT x FROM t WHERE NOT (x > 2 AND x <= 4) AND y <> 1",
        "SELECT x FROM t WHERE NOT (x >= 2 AND x < 4) AND y <> 1", "SELECT x FROM t WHERE x NOT BETWEEN 2 AND 4 OR y <> 1",
        "SELECT x FROM t WHERE  y <> 1", "SELECT x FROM t WHERE x NOT BETWEEN 2 AND 4 "}},
      // AND binds tighter than OR: the conditions of the AND are b and c.
      {"SELECT 1 FROM t WHERE a OR b AND c", false,
       {"SELECT 1 FROM t WHERE a AND b AND c", "SELECT 1 FROM t WHERE a OR b OR c", "SELECT 1 FROM t WHERE a OR  c",
        "SELECT 1 FROM t WHERE a OR b "}},
      {"SELECT COUNT(DISTINCT k), MIN(p), max(q) FROM t", false,
       {"SELECT COUNT( k), MIN(p), max(q) FROM t", "SELECT COUNT(*), MIN(p), max(q) FROM t", "SELECT COUNT(DISTINCT k), MAX(p), max(q) FROM t",
        "SELECT COUNT(DISTINCT k), MIN(p), MIN(q) FROM t"}},
      {"SELECT DISTINCT ort, COUNT(*) FROM k GROUP BY ort, land", false,
       {"SELECT  ort, COUNT(*) FROM k GROUP BY ort, land", "SELECT DISTINCT ort, COUNT(*) FROM k GROUP BY  land",
        "SELECT DISTINCT ort, COUNT(*) FROM k GROUP BY ort"}},
      {"SELECT ort, COUNT(*) FROM k GROUP BY ort HAVING COUNT(*) >= 2", false,
       {"SELECT ort, COUNT(*) FROM k GROUP BY ort HAVING COUNT(*) > 2", "SELECT ort, COUNT(*) FROM k  HAVING COUNT(*) >= 2"}},
      // Where order counts: each direction turned, and ORDER BY dropped.
      {"SELECT a FROM t ORDER BY a DESC, b ASC, c NULLS LAST", true,
       {"SELECT a FROM t ORDER BY a , b ASC, c NULLS LAST", "SELECT a FROM t ORDER BY a DESC, b DESC, c NULLS LAST",
        "SELECT a FROM t ORDER BY a DESC, b ASC, c DESC NULLS LAST", "SELECT a FROM t "}},
      {"SELECT a FROM t ORDER BY a", false, {}},
      // A LIMIT picks rows by the order, which therefore counts even where the rows' order does not.
      {"SELECT a FROM t ORDER BY a LIMIT 3 OFFSET 1", false,
       {"SELECT a FROM t ORDER BY a DESC LIMIT 3 OFFSET 1", "SELECT a FROM t  LIMIT 3 OFFSET 1", "SELECT a FROM t ORDER BY a "}},
      // Only the outermost level's clauses; comparisons and the rest anywhere.
      {"SELECT a FROM (SELECT a FROM t ORDER BY a LIMIT 2) WHERE a IN (SELECT b FROM u WHERE c < 3)", false,
       {"SELECT a FROM (SELECT a FROM t ORDER BY a LIMIT 2) WHERE a IN (SELECT b FROM u WHERE c <= 3)"}},
      {"SELECT a FROM t WHERE b = 1 UNION SELECT a FROM u ORDER BY a LIMIT 1", false,
       {"SELECT a FROM t WHERE b <> 1 UNION SELECT a FROM u ORDER BY a LIMIT 1", "SELECT a FROM t WHERE b = 1 UNION SELECT a FROM u ORDER BY a DESC LIMIT 1",
        "SELECT a FROM t WHERE b = 1 UNION SELECT a FROM u  LIMIT 1", "SELECT a FROM t WHERE b = 1 UNION SELECT a FROM u ORDER BY a "}},
      // Text search would find these words; the tokens do not.
      {"SELECT 'a < b AND c' AS \"ORDER BY\" FROM t -- WHERE x = 1\n", false, {}},
      // More than one statement: the earlier ones may be what makes the last right.
      {"CREATE TEMP TABLE x AS SELECT 1 AS a; SELECT a FROM x WHERE a < 2", false, {}},
      {"SELECT a FROM t WHERE b < 2;", false, {"SELECT a FROM t WHERE b <= 2;"}},
  };
  for (const auto& f : faelle) EXPECT_EQ(variant_sql(f.loesung, varianten_art::abfrage, f.ordnung), f.varianten) << f.loesung;
}

TEST(Varianten, AenderungenNurInIhremWhere) {
  // The SET part stays as it is: its `=` assigns, and even the real comparison `preis < 3` there
  // is left alone. Only the text from WHERE on is varied.
  EXPECT_EQ(variant_sql("UPDATE p SET preis = 2, alt = preis < 3 WHERE preis >= 1 AND ort = 'X'", varianten_art::aenderung),
            (std::vector<std::string>{"UPDATE p SET preis = 2, alt = preis < 3 WHERE preis > 1 AND ort = 'X'",
                                      "UPDATE p SET preis = 2, alt = preis < 3 WHERE preis >= 1 AND ort <> 'X'",
                                      "UPDATE p SET preis = 2, alt = preis < 3 WHERE preis >= 1 OR ort = 'X'",
                                      "UPDATE p SET preis = 2, alt = preis < 3 WHERE  ort = 'X'",
                                      "UPDATE p SET preis = 2, alt = preis < 3 WHERE preis >= 1 "}));
  // Unlike a query, a change may consist of several statements. Each variant alters one place and
  // repeats the whole script, and a comparison in a subquery counts as part of the WHERE around
  // it.
  EXPECT_EQ(variant_sql("DELETE FROM a WHERE id IN (SELECT a_id FROM b WHERE n > 2);\nDELETE FROM b WHERE n > 2;", varianten_art::aenderung),
            (std::vector<std::string>{"DELETE FROM a WHERE id IN (SELECT a_id FROM b WHERE n >= 2);\nDELETE FROM b WHERE n > 2;",
                                      "DELETE FROM a WHERE id IN (SELECT a_id FROM b WHERE n > 2);\nDELETE FROM b WHERE n >= 2;"}));
  EXPECT_EQ(variant_sql("DELETE FROM a", varianten_art::aenderung), std::vector<std::string>{});
  // The kind passed in decides, not the text: as a query this statement would yield `b <= 2`, as a
  // change it yields nothing.
  EXPECT_EQ(variant_sql("SELECT 1 FROM a WHERE b < 2", varianten_art::aenderung), std::vector<std::string>{});
}

TEST(Varianten, GrundNenntDieFehlendeZeile) {
  // Two conditions give the indices used below: 0 and 1 turn the comparisons, 2 makes the AND an
  // OR, 3 drops the first condition.
  auto v = varianten_bilden("SELECT name FROM produkte WHERE preis <= 2 AND kategorie = 'Obst'", varianten_art::abfrage, false);
  // Has to stop the test, since v[3] is read below.
  ASSERT_GE(v.size(), 4u);
  // `<=` and `<` differ only at the bound itself, so the reason names the value 2 that no row has.
  EXPECT_EQ(v[0].grund, "Keine Zeile hat preis = 2: `preis < 2` wird ebenso akzeptiert.");
  EXPECT_EQ(v[1].grund, "Ob kategorie = 'Obst' gilt, ändert das Ergebnis nicht: `kategorie <> 'Obst'` wird ebenso akzeptiert.");
  // Dropping a condition changes the result only if some row fails that condition and meets all
  // the others, hence "allein".
  EXPECT_EQ(v[3].grund, "Keine Zeile scheitert allein an `preis <= 2`: Ohne diese Bedingung wird die Abfrage ebenso akzeptiert.");
}

TEST(Varianten, KonstantenGebenDasErgebnisWiederAusgeschrieben) {
  const std::string db;  // each connection's own temporary database
  mitschrift aus;
  // Values that are easily lost when written out: a quote inside a column name and inside a text,
  // 2.0 beside whole numbers, 1.0/3 with no finite decimal form, very large and very small reals,
  // and NULL, empty text and empty blob, which must stay distinct.
  const std::string abfrage =
      "SELECT 1 AS \"a\"\"b\", 2.0, 0.1, 'it''s', NULL, x'00ff', -9.5e300, 'x' AS a"
      " UNION ALL SELECT -3, 1e-7, 1.0/3, '', 7, x'', 0, 'y'";
  auto soll = sql_ausfuehren(aus.k, abfrage, db, false);
  ASSERT_FALSE(soll.fehlermeldung);
  // The names are passed separately because the rows do not carry them.
  auto text = konstanten_sql(soll.tupel.back(), soll.spalten);
  ASSERT_TRUE(text);
  auto ist = sql_ausfuehren(aus.k, *text, db, false);
  ASSERT_FALSE(ist.fehlermeldung) << *text;
  // Names must survive even for columns without an alias, where SQLite picks the name itself.
  EXPECT_EQ(ist.spalten, soll.spalten);
  // Both sides pass through the same als_json(), so only a difference visible in that form can
  // fail here.
  EXPECT_EQ(ist.als_json(), soll.als_json()) << *text;
  // Nothing to write out, or a text SQL cannot hold.
  EXPECT_FALSE(konstanten_sql(zeilen_liste(1), {"a"}));
  // The cast keeps the zero byte in the middle of the text. A literal could not carry it, so
  // konstanten_sql must return nothing rather than a shortened value.
  auto nul = sql_ausfuehren(aus.k, "SELECT CAST(x'610062' AS TEXT)", db, false);
  EXPECT_FALSE(konstanten_sql(nul.tupel.back(), nul.spalten));
}
