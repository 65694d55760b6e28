// The video route: every GET that no other route takes sends a file of the open course's
// `vid` folder as a download. Files are streamed in pieces, so memory does not grow with the
// file. Byte ranges and conditional requests are handled here rather than by the server
// library, whose own range handling answers an unsatisfiable range with 206 and reads past
// the end of a provider.
//
// Ranges: one range of the forms "a-b", "a-" and "-n" is served with 206; a request with
// several ranges gets the whole file with 200 (allowed, and simpler than multipart bodies for
// players that never ask for them); a range that starts beyond the end, or a suffix of zero
// bytes, gets 416. Conditionals: If-None-Match against the ETag (size and modification time),
// else If-Modified-Since, answer 304; If-Range that does not match drops the range.
#include "frame/datei_oeffnen.h"
#include "frame/pfad.h"
#include "frame/server.h"
#include "frame/text.h"
#include "runner/routen.h"
#include "runner/video_pfad.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr size_t stueck_groesse = 1024 * 1024;

std::string medientyp(const std::string& name) {
  static const std::pair<const char*, const char*> typen[] = {
      {"mp4", "video/mp4"},         {"m4v", "video/mp4"},        {"webm", "video/webm"},
      {"ogv", "video/ogg"},         {"ogg", "video/ogg"},        {"mov", "video/quicktime"},
      {"mkv", "video/x-matroska"},  {"avi", "video/x-msvideo"},  {"mp3", "audio/mpeg"},
      {"m4a", "audio/mp4"},         {"wav", "audio/wav"},        {"oga", "audio/ogg"},
      {"png", "image/png"},         {"jpg", "image/jpeg"},       {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},         {"webp", "image/webp"},      {"svg", "image/svg+xml"},
      {"pdf", "application/pdf"},   {"vtt", "text/vtt"},         {"txt", "text/plain; charset=utf-8"},
  };
  size_t punkt = name.rfind('.');
  if (punkt != std::string::npos) {
    std::string endung = klein(name.substr(punkt + 1));
    for (const auto& [e, t] : typen)
      if (endung == e) return t;
  }
  return "application/octet-stream";
}

const char* const wochentage[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const monate[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string http_datum(std::chrono::sys_seconds t) {
  using namespace std::chrono;
  auto tage = floor<days>(t);
  year_month_day ymd(tage);
  hh_mm_ss zeit(t - tage);
  char puffer[40];
  std::snprintf(puffer, sizeof puffer, "%s, %02u %s %04d %02ld:%02ld:%02ld GMT",
                wochentage[weekday(tage).c_encoding()], static_cast<unsigned>(ymd.day()),
                monate[static_cast<unsigned>(ymd.month()) - 1], static_cast<int>(ymd.year()),
                static_cast<long>(zeit.hours().count()), static_cast<long>(zeit.minutes().count()),
                static_cast<long>(zeit.seconds().count()));
  return puffer;
}

// The IMF-fixdate form ("Sun, 06 Nov 1994 08:49:37 GMT"); other forms count as absent.
std::optional<std::chrono::sys_seconds> http_datum_lesen(const std::string& s) {
  using namespace std::chrono;
  char wt[4] = {}, mon[4] = {}, zone[4] = {};
  int tag = 0, jahr = 0, h = 0, m = 0, sek = 0;
  if (std::sscanf(s.c_str(), "%3s, %d %3s %d %d:%d:%d %3s", wt, &tag, mon, &jahr, &h, &m, &sek, zone) != 8)
    return std::nullopt;
  if (std::string(zone) != "GMT") return std::nullopt;
  unsigned monat = 0;
  for (unsigned i = 0; i < 12; ++i)
    if (std::string(mon) == monate[i]) monat = i + 1;
  year_month_day ymd{year(jahr), month(monat), day(static_cast<unsigned>(tag))};
  if (!ymd.ok() || h > 23 || m > 59 || sek > 60 || h < 0 || m < 0 || sek < 0) return std::nullopt;
  return sys_days(ymd) + hours(h) + minutes(m) + seconds(sek);
}

std::string hex(uint64_t n) {
  char puffer[20];
  std::snprintf(puffer, sizeof puffer, "%llx", static_cast<unsigned long long>(n));
  return puffer;
}

bool etag_passt(const std::string& liste, const std::string& etag) {
  size_t anfang = 0;
  while (anfang <= liste.size()) {
    size_t ende = liste.find(',', anfang);
    if (ende == std::string::npos) ende = liste.size();
    std::string_view t = leerraum_entfernen(std::string_view(liste).substr(anfang, ende - anfang));
    anfang = ende + 1;
    if (t == "*") return true;
    if (t.substr(0, 2) == "W/") t.remove_prefix(2);  // If-None-Match compares weakly
    if (t == etag) return true;
  }
  return false;
}

// A decimal number without sign; values beyond uint64 saturate, which no file reaches.
std::optional<uint64_t> zahl_lesen(std::string_view s) {
  if (s.empty()) return std::nullopt;
  uint64_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    uint64_t ziffer = static_cast<uint64_t>(c - '0');
    n = n > (std::numeric_limits<uint64_t>::max() - ziffer) / 10 ? std::numeric_limits<uint64_t>::max() : n * 10 + ziffer;
  }
  return n;
}

struct bereich {
  enum { ganz, teil, unerfuellbar } art = ganz;
  uint64_t anfang = 0, laenge = 0;
};

bereich bereich_lesen(const std::string& kopf, uint64_t groesse) {
  bereich b;
  b.laenge = groesse;
  std::string_view s = leerraum_entfernen(kopf);
  if (s.size() < 6 || klein(s.substr(0, 6)) != "bytes=") return b;  // unknown units are ignored
  s.remove_prefix(6);
  if (s.find(',') != std::string_view::npos) return b;  // several ranges: the whole file
  s = leerraum_entfernen(s);
  size_t strich = s.find('-');
  if (strich == std::string_view::npos) return b;
  auto von = zahl_lesen(leerraum_entfernen(s.substr(0, strich)));
  auto bis = zahl_lesen(leerraum_entfernen(s.substr(strich + 1)));
  if (!von && !bis) return b;
  if (!von) {  // the last n bytes
    if (*bis == 0 || groesse == 0) return {bereich::unerfuellbar};
    uint64_t n = std::min(*bis, groesse);
    return {bereich::teil, groesse - n, n};
  }
  if (bis && *bis < *von) return b;  // not a valid range: ignored
  if (*von >= groesse) return {bereich::unerfuellbar};
  uint64_t letztes = bis ? std::min(*bis, groesse - 1) : groesse - 1;
  return {bereich::teil, *von, letztes - *von + 1};
}

std::string prozent_kodiert(const std::string& s) {
  std::string aus;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      aus += static_cast<char>(c);
    } else {
      char puffer[4];
      std::snprintf(puffer, sizeof puffer, "%%%02X", c);
      aus += puffer;
    }
  }
  return aus;
}

std::string anhang_kopf(const std::string& name) {
  std::string einfach;
  bool nur_ascii = true;
  for (unsigned char c : name) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      einfach += static_cast<char>(c);
    } else {
      einfach += '_';
      if (c >= 0x80 || c < 0x20 || c == 0x7F) nur_ascii = false;
    }
  }
  std::string kopf = "attachment; filename=\"" + einfach + "\"";
  if (!nur_ascii) kopf += "; filename*=UTF-8''" + prozent_kodiert(name);
  return kopf;
}

struct lesestand {
  ~lesestand() {
    if (datei) std::fclose(datei);
  }
  std::FILE* datei = nullptr;
  uint64_t anfang = 0;
  uint64_t stelle = std::numeric_limits<uint64_t>::max();
  std::vector<char> puffer = std::vector<char>(stueck_groesse);
};

}  // namespace

// Holds the mutex only while it takes the open course; the file is sent without it.
void datei_herunterladen(runner_kontext& k, const httplib::Request& req, httplib::Response& res) {
  // The library would apply the request's ranges a second time, to our provider or to the
  // body of an error page; this handler answers ranges alone.
  const_cast<httplib::Request&>(req).ranges.clear();

  std::shared_ptr<const offener_kurs> kurs;
  {
    std::lock_guard lock(k.zustand.mutex);
    kurs = k.zustand.kurs;
  }
  const std::string& ordner = kurs->ordner_name;
  fs::path vid = ordner.empty() ? k.platt.programm_ordner / "vid" : pfad_aus_utf8(pfad_verbinden(k.platt, ordner, "vid"));

  std::string rel = req.matches.size() > 1 ? req.matches[1].str() : std::string();
  auto pfad = video_datei_finden(vid, rel);
  if (!pfad) {
    res.status = 404;
    return;
  }

  std::error_code ec;
  uint64_t groesse = fs::file_size(*pfad, ec);
  auto geaendert = fs::last_write_time(*pfad, ec);
  auto stand = std::make_shared<lesestand>();
  try {
    stand->datei = lesen_oeffnen(*pfad);  // the check above found a regular file; it may have been swapped since
    std::setvbuf(stand->datei, nullptr, _IONBF, 0);  // pieces are read whole into our own buffer
  } catch (const std::exception& e) {
    // Still a 404 for the player, which can do nothing else with it, but not a silent one.
    fehler_melden(req, e.what());
  }
  if (ec || !stand->datei) {
    res.status = 404;
    return;
  }

  using namespace std::chrono;
  auto geaendert_sys = file_clock::to_sys(geaendert);
  std::string etag = "\"" + hex(groesse) + "-" +
                     hex(static_cast<uint64_t>(duration_cast<nanoseconds>(geaendert_sys.time_since_epoch()).count())) + "\"";
  auto geaendert_sek = floor<seconds>(geaendert_sys);
  std::string zuletzt = http_datum(geaendert_sek);

  res.set_header("ETag", etag);
  res.set_header("Last-Modified", zuletzt);
  res.set_header("Accept-Ranges", "bytes");
  res.set_header("Content-Disposition", anhang_kopf(letzte_komponente(rel)));

  bool unveraendert = false;
  if (req.has_header("If-None-Match")) {
    unveraendert = etag_passt(req.get_header_value("If-None-Match"), etag);
  } else if (req.has_header("If-Modified-Since")) {
    auto seit = http_datum_lesen(req.get_header_value("If-Modified-Since"));
    unveraendert = seit && geaendert_sek <= *seit;
  }
  if (unveraendert) {
    res.status = 304;
    return;
  }

  bereich b{bereich::ganz, 0, groesse};
  if (req.has_header("Range")) {
    bool gilt = true;
    if (req.has_header("If-Range")) {
      std::string wenn = req.get_header_value("If-Range");
      gilt = wenn == etag || wenn == zuletzt;
    }
    if (gilt) b = bereich_lesen(req.get_header_value("Range"), groesse);
  }

  std::string typ = medientyp(letzte_komponente(rel));
  if (b.art == bereich::unerfuellbar) {
    res.status = 416;
    res.set_header("Content-Range", "bytes */" + std::to_string(groesse));
    return;
  }
  if (b.art == bereich::teil) {
    res.status = 206;
    res.set_header("Content-Range", "bytes " + std::to_string(b.anfang) + "-" +
                                        std::to_string(b.anfang + b.laenge - 1) + "/" + std::to_string(groesse));
  } else {
    res.status = 200;
  }
  if (b.laenge == 0) {  // an empty file; a provider of length 0 would be taken for one without length
    res.set_content("", typ);
    return;
  }

  stand->anfang = b.anfang;
  res.set_content_provider(
      static_cast<size_t>(b.laenge), typ,
      [stand](size_t offset, size_t length, httplib::DataSink& sink) {
        uint64_t ziel = stand->anfang + offset;
        if (stand->stelle != ziel) {
#if defined(_WIN32)
          if (_fseeki64(stand->datei, static_cast<long long>(ziel), SEEK_SET) != 0) return false;
#else
          if (fseeko(stand->datei, static_cast<off_t>(ziel), SEEK_SET) != 0) return false;
#endif
          stand->stelle = ziel;
        }
        size_t n = std::min(length, stand->puffer.size());
        size_t gelesen = std::fread(stand->puffer.data(), 1, n, stand->datei);
        if (gelesen == 0) return false;  // the file shrank while it was sent
        stand->stelle += gelesen;
        return sink.write(stand->puffer.data(), gelesen);
      });
}
