#include "builder/base64.h"
#include "builder/routen.h"
#include "kurs/kursdatei.h"
#include "frame/datei_oeffnen.h"
#include "frame/fehler.h"
#include "frame/dateiname.h"
#include "frame/pfad.h"
#include "frame/server.h"
#include "frame/text.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace fs = std::filesystem;

// Both routes hold the state mutex while they read the state and open the files the answer
// carries, and release it before the answer is sent: a slow client would otherwise hold every
// other builder route for as long as hundreds of megabytes take to reach it. The open files
// are all the answer needs; a file replaced meanwhile still sends the bytes it had when opened.
//
// A database file or a video can be hundreds of megabytes, and the answer carries it as base64
// text. The answer is therefore never built in memory: each file is opened when the request
// is handled (so a file that cannot be opened still fails the request as a whole) and encoded
// piece by piece as the server sends it. The answer announces its exact length, which keeps
// the server from compressing it on the fly (slow, and useless on base64 of video).
//
// The loaders below print nothing: each gives back what it found together with the console
// lines of finding it, in order, and the route prints them. A file that cannot be loaded is
// part of that value rather than a thrown kind, since the route always goes on with it: the
// answer then carries an empty name, or `"success": false` for a course file.

namespace {

// An open file whose bytes go into the answer as base64.
struct quelle {
  explicit quelle(const fs::path& pfad);
  ~quelle() {
    if (f) std::fclose(f);
  }
  quelle(const quelle&) = delete;
  quelle& operator=(const quelle&) = delete;
  fs::path pfad;
  std::FILE* f = nullptr;
  uint64_t groesse = 0;
};

quelle::quelle(const fs::path& p) : pfad(p) {
  f = lesen_oeffnen(p);
  groesse = fs::file_size(p);
}

// The answer as a row of pieces: literal text, or a file sent as its base64 text.
struct antwort_teil {
  std::string text;
  std::shared_ptr<quelle> datei;
};

struct antwort_strom {
  std::vector<antwort_teil> teile;
  size_t gesendet = 0;
  size_t teil = 0;
  size_t pos = 0;  // within the current piece: bytes of text sent, or bytes of the file read
  std::string roh, kodiert;

  size_t laenge() const {
    size_t n = 0;
    for (const auto& t : teile) n += t.datei ? base64_laenge(t.datei->groesse) : t.text.size();
    return n;
  }

  // Sends the next stretch. False ends the answer early: the client gets a cut answer, which
  // is all that can be done once the status line is out.
  bool weiter(size_t offset, httplib::DataSink& sink) {
    constexpr size_t stueck = 3 << 18;  // a multiple of 3, so pieces encode one after another
    if (offset != gesendet) return false;  // only ever sent from start to end
    while (teil < teile.size()) {
      antwort_teil& t = teile[teil];
      if (!t.datei) {
        if (pos < t.text.size()) {
          size_t n = std::min(t.text.size() - pos, size_t(4) * stueck);
          if (!sink.write(t.text.data() + pos, n)) return false;
          pos += n;
          gesendet += n;
          return true;
        }
      } else if (pos < t.datei->groesse) {
        size_t soll = static_cast<size_t>(std::min<uint64_t>(stueck, t.datei->groesse - pos));
        roh.resize(soll);
        size_t n = std::fread(roh.data(), 1, soll, t.datei->f);
        if (n != soll)
          throw std::runtime_error("'" + utf8_aus_pfad(t.datei->pfad) + "' wurde beim Senden kürzer oder ließ sich nicht lesen");
        kodiert.clear();
        base64_anhaengen(kodiert, roh.data(), n);
        if (!sink.write(kodiert.data(), kodiert.size())) return false;
        pos += n;
        gesendet += kodiert.size();
        return true;
      }
      ++teil;
      pos = 0;
    }
    return true;
  }
};

// `methode` and `pfad` name the route in the line that reports a failure: the status line is
// out by then, so the client only sees the answer break off.
void strom_antwort(httplib::Response& res, std::shared_ptr<antwort_strom> a, const char* methode, const char* pfad) {
  res.status = 200;
  size_t n = a->laenge();
  res.set_content_provider(
      n, "application/json",
      [a, methode, pfad](size_t offset, size_t, httplib::DataSink& sink) {
        try {
          return a->weiter(offset, sink);
        } catch (const std::exception& e) {
          fehler_melden(methode, pfad, e.what());
          return false;
        }
      });
}

std::string name_text(const json& name) { return name.is_string() ? name.get<std::string>() : json_text(name); }

// The course file of a folder as read: its data (an empty object when there is none to load)
// and the console lines of reading it.
struct kursdatei {
  json daten = json::object();
  std::vector<std::string> zeilen;
};

kursdatei json_datei_laden(const std::string& ordner) {
  kursdatei datei;
  datei.zeilen.push_back(einsetzen("Ordner {}", ordner));
  try {
    auto namen = json_eintraege(pfad_aus_utf8(ordner));
    if (namen.empty()) {
      datei.zeilen.push_back("Keine JSON-Datei im Ordner gefunden.");
      return datei;
    }
    if (namen.size() > 1) {
      datei.zeilen.push_back("Mehr als eine JSON-Datei im Ordner gefunden.");
      return datei;
    }
    datei.zeilen.push_back(einsetzen("Laden aus JSON-Datei: {}", namen.front()));
    datei.daten = json_datei_lesen(pfad_aus_utf8(ordner) / pfad_aus_utf8(namen.front()));
  } catch (const std::exception& e) {
    datei.zeilen.push_back(e.what());
  }
  return datei;
}

// A name in the course file that leads out of the course folder is not read: the page would
// get another file of the machine, and the next export would copy it into the course. Gives
// the refusal, or "" when the name may be read.
std::string abgelehnt(const std::string& system, const std::string& ordner, const json& name, const char* was) {
  if (!name.is_string() || name.get_ref<const std::string&>().empty()) return "";
  const std::string& n = name.get_ref<const std::string&>();
  if (einzelner_name(n, system) && bleibt_im_ordner(pfad_aus_utf8(ordner), n)) return "";
  return einsetzen("{} „{}“ wird nicht geladen: Eine Kursdatei darf nur Dateien in ihrem eigenen Kursordner nennen.", was, n);
}

// The words of the console lines for one of the course's scripts.
struct skript_art {
  const char* wer;     // "Das SQL-Skript"
  const char* laden;   // "SQL-Skript" in "Laden aus ...: name"
  const char* fehlt;   // "SQL-Skript" in "... 'name' nicht im Projektordner gefunden."
};
constexpr skript_art sql_skript_art{"Das SQL-Skript", "SQL-Skript", "SQL-Skript"};
constexpr skript_art pruef_skript_art{"Das Prüfskript", "Prüfskript", "Prüfskript"};

// A file the course file names, as loaded: its name and what was made of it, or an empty name
// and value. `zeilen` are the console lines of loading it; `abgelehnt` is the refusal of a name
// that leads out of the folder (then also the only line), which the answer lists.
template <class T>
struct kursteil {
  std::string name;
  T wert{};
  std::vector<std::string> zeilen;
  std::string abgelehnt;
};

// The file a course-file key names, read by `lesen` when the name may be read and the file is
// there. Otherwise an empty name and value, with the refusal, or the failure and the line
// `fehlt` naming the file.
template <class Lesen>
auto datei_laden(const std::string& system, const std::string& ordner, const json& name, const char* wer,
                 const std::string& ladezeile, const std::string& fehlt, Lesen lesen) -> kursteil<decltype(lesen(fs::path()))> {
  kursteil<decltype(lesen(fs::path()))> teil;
  teil.abgelehnt = abgelehnt(system, ordner, name, wer);
  if (!teil.abgelehnt.empty()) {
    teil.zeilen.push_back(teil.abgelehnt);
    return teil;
  }
  try {
    const std::string& n = name.get_ref<const std::string&>();
    fs::path p = pfad_aus_utf8(ordner) / pfad_aus_utf8(n);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(p, ec))) {
      teil.zeilen.push_back(einsetzen(ladezeile, n));
      teil.wert = lesen(p);
      teil.name = n;
      return teil;
    }
  } catch (const std::exception& e) {
    teil.zeilen.push_back(e.what());
  }
  teil.zeilen.push_back(einsetzen(fehlt, name_text(name)));
  return teil;
}

// A script as text with line ends made LF; a script that is not UTF-8 is not loaded.
std::string skript_lesen(const fs::path& p) {
  std::string roh = datei_lesen(p);
  if (!utf8_gueltig(roh)) throw server_fehler("'" + utf8_aus_pfad(p) + "' ist kein gültiger UTF-8-Text");
  std::string text;
  text.reserve(roh.size());
  for (size_t i = 0; i < roh.size(); ++i) {
    if (roh[i] != '\r') {
      text += roh[i];
      continue;
    }
    text += '\n';
    if (i + 1 < roh.size() && roh[i + 1] == '\n') ++i;
  }
  return text;
}

kursteil<std::string> sql_laden(const std::string& system, const std::string& ordner, const json& name,
                                const skript_art& art = sql_skript_art) {
  return datei_laden(system, ordner, name, art.wer, std::string("Laden aus ") + art.laden + ": {}",
                     std::string(art.fehlt) + " '{}' nicht im Projektordner gefunden.", skript_lesen);
}

// The database file, open; its data URL is made as the answer is sent.
kursteil<std::shared_ptr<quelle>> db_datei_laden(const std::string& system, const std::string& ordner, const json& name) {
  return datei_laden(system, ordner, name, "Die Datenbankdatei", "Laden aus SQLite-Datei: {}",
                     "DB-Datei '{}' nicht im Projektordner gefunden.",
                     [](const fs::path& p) { return std::make_shared<quelle>(p); });
}

// Appends `"name": ` in the compact answer form.
void schluessel(std::string& aus, std::string_view name) {
  json_string_anhaengen(aus, name);
  aus += ": ";
}

}  // namespace

void ordnerdaten_laden(builder_kontext& k, const json& body, httplib::Response& res) {
  builder_zustand& z = k.zustand;
  std::unique_lock sperre(z.mutex);
  if (!body.is_object()) throw server_fehler("Der Inhalt der Anfrage ist kein JSON-Objekt");
  if (body.contains("ordner_name") && !body.at("ordner_name").is_null()) {
    const std::string& name = body.at("ordner_name").get_ref<const std::string&>();
    if (!name.empty()) z.ordner = name;
  }
  k.ausgabe->zeile(einsetzen("Laden aus Ordner: {}", z.ordner));

  kursdatei datei = json_datei_laden(z.ordner);
  k.ausgabe->zeilen(datei.zeilen);
  json& daten = datei.daten;
  if (daten.is_object() && daten.empty()) return json_antwort(res, json{{"success", false}});
  const std::string& system = k.platt.system;
  std::vector<std::string> abgelehnte;
  auto melden = [&](const auto& teil) {
    k.ausgabe->zeilen(teil.zeilen);
    if (!teil.abgelehnt.empty()) abgelehnte.push_back(teil.abgelehnt);
  };
  auto skript = sql_laden(system, z.ordner, daten.at("sql-skript"));
  melden(skript);
  auto db = db_datei_laden(system, z.ordner, daten.at("db-name"));
  melden(db);
  // Only a course that names a second script gets its two keys, so every other answer stays
  // as it was.
  std::optional<kursteil<std::string>> pruef;
  if (auto it = daten.find("pruef-skript"); it != daten.end() && it->is_string() && !it->get_ref<const std::string&>().empty()) {
    pruef = sql_laden(system, z.ordner, *it, pruef_skript_art);
    melden(*pruef);
  }

  // All but the database's data URL in the compact form; the data URL streams after it.
  json vorne = {{"success", true},
                {"kurs-daten", std::move(daten)},
                {"sql-skript", std::move(skript.name)},
                {"sql-skript-text", std::move(skript.wert)},
                {"db-name", std::move(db.name)}};
  if (pruef) {
    vorne["pruef-skript"] = std::move(pruef->name);
    vorne["pruef-skript-text"] = std::move(pruef->wert);
  }
  std::string kopf = json_text(vorne);
  kopf.pop_back();  // the closing brace: one more key follows
  kopf += ", ";
  schluessel(kopf, "db-base64");
  kopf += '"';

  auto a = std::make_shared<antwort_strom>();
  if (db.wert) kopf += data_url_praefix;
  a->teile.push_back({std::move(kopf), nullptr});
  if (db.wert) a->teile.push_back({"", db.wert});
  // Only a refusal adds a key, so the answer for every course folder that names its own files
  // stays as it was.
  std::string ende = "\"";
  if (!abgelehnte.empty()) {
    ende += ", ";
    schluessel(ende, "abgelehnt");
    json_anhaengen(ende, json(abgelehnte));
  }
  a->teile.push_back({ende + "}", nullptr});
  sperre.unlock();
  strom_antwort(res, std::move(a), "POST", "/ordnerdaten-laden");
}

void videos_laden(builder_kontext& k, const httplib::Request&, httplib::Response& res) {
  builder_zustand& z = k.zustand;
  std::unique_lock sperre(z.mutex);
  auto a = std::make_shared<antwort_strom>();
  std::string text = "{";
  schluessel(text, "success");
  text += "true, ";
  schluessel(text, "video-daten");
  text += '[';
  fs::path vid = pfad_aus_utf8(z.ordner) / "vid";
  std::error_code ec;
  bool hinaus = fs::exists(fs::symlink_status(vid, ec)) && !bleibt_im_ordner(pfad_aus_utf8(z.ordner), "vid");
  if (hinaus) k.ausgabe->zeile("Der Ordner vid wird nicht geladen: Er ist ein Verweis aus dem Kursordner hinaus.");
  if (!hinaus && fs::exists(fs::symlink_status(vid, ec))) {
    k.ausgabe->zeile("Videos laden...");
    bool erst = true;
    for (const auto& e : fs::directory_iterator(vid)) {
      std::string name = utf8_aus_pfad(e.path().filename());
      if (!bleibt_im_ordner(vid, name)) {
        k.ausgabe->zeile(einsetzen("Das Video „{}“ wird nicht geladen: Es ist ein Verweis aus dem Kursordner hinaus.", name));
        continue;
      }
      if (!erst) text += ", ";
      erst = false;
      text += '{';
      schluessel(text, "name");
      json_string_anhaengen(text, name);
      text += ", ";
      schluessel(text, "base64");
      text += '"';
      text += data_url_praefix;
      a->teile.push_back({std::move(text), nullptr});
      a->teile.push_back({"", std::make_shared<quelle>(e.path())});
      text = "\"}";
    }
  }
  text += "]}";
  a->teile.push_back({std::move(text), nullptr});
  sperre.unlock();
  strom_antwort(res, std::move(a), "GET", "/videos-laden");
}
