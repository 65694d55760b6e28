// What a web page elsewhere, or a crafted request, must not reach: files outside the open
// course's vid folder through the video route, folders outside the builder's course folder
// through names in save requests, any route under a foreign Host header or, for the routes
// that act on a GET, from another site; and either program from any address but 127.0.0.1.
// Requests go out raw over a socket of our own, so no client library tidies their targets.
#include "builder/base64.h"
#include "kurs_fixture.h"
#include "support/programm.h"

#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>

#include <map>

namespace {

std::string get(int port, const std::string& ziel, const std::string& host, const std::string& extra = "") {
  return roh_anfrage(port, "GET " + ziel + " HTTP/1.1\r\nHost: " + host + "\r\n" + extra + "Connection: close\r\n\r\n");
}

std::string post(int port, const std::string& ziel, const std::string& host, const std::string& body,
                 const std::string& typ = "application/json", const std::string& extra = "") {
  return roh_anfrage(port, "POST " + ziel + " HTTP/1.1\r\nHost: " + host + "\r\nContent-Type: " + typ +
                               "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extra +
                               "Connection: close\r\n\r\n" + body);
}

std::string eigen(int port) { return "127.0.0.1:" + std::to_string(port); }

// Every entry below `ordner` with its content, to see that a request changed nothing there.
std::map<std::string, std::string> bestand(const fs::path& ordner) {
  std::map<std::string, std::string> b;
  for (const auto& e : fs::recursive_directory_iterator(ordner)) {
    std::string rel = fs::relative(e.path(), ordner).string();
    b[rel] = e.is_regular_file() ? lies(e.path()) : "<" + std::to_string(static_cast<int>(e.symlink_status().type())) + ">";
  }
  return b;
}

}  // namespace

TEST(Security, VideoRouteNeverLeavesVid) {
  temp_ordner basis;
  arbeitsordner cwd(basis.pfad);
  fs::path kurs = kurs_anlegen(basis.pfad, "kurs1");
  schreibe(kurs / "vid" / "a.mp4", "VIDEO");
  schreibe(kurs / "vid" / "sub" / "b.mp4", "VIDEO B");
  schreibe(basis.pfad / "geheim.txt", "GEHEIM");
  fs::create_symlink(basis.pfad / "geheim.txt", kurs / "vid" / "raus");
  fs::create_symlink("..", kurs / "vid" / "oben");
  fs::create_symlink(basis.pfad, kurs / "vid" / "sub" / "basis");
  test_runner r;
  ASSERT_EQ(kurs_oeffnen(r, "kurs1")->status, 200);
  int port = r.server->port;

  // The ones that must work, so the refusals below are refusals of the path alone.
  for (const char* ziel : {"/a.mp4", "/sub/b.mp4", "/sub/../a.mp4", "/sub%2Fb.mp4", "/sub%5Cb.mp4"})
    EXPECT_EQ(roh_status(get(port, ziel, eigen(port))), 200) << ziel;

  const std::string aussen = (basis.pfad / "geheim.txt").string();
  const char* const ziele[] = {
      "/../geheim.txt",
      "/../../geheim.txt",
      "/..%2F..%2Fgeheim.txt",
      "/%2e%2e/%2e%2e/geheim.txt",
      "/%2E%2E%2F%2E%2E%2Fgeheim.txt",
      "/..\\..\\geheim.txt",
      "/..%5C..%5Cgeheim.txt",
      "/%2e%2e%5c%2e%2e%5cgeheim.txt",
      "/sub/../../kurs.json",
      "/sub/..%2F..%2F..%2Fgeheim.txt",
      "/..%2Fkurs.json",
      "/.%2E/kurs.json",
      "//etc/passwd",
      "/%2Fetc%2Fpasswd",
      "/%5Cetc%5Cpasswd",
      "/raus",
      "/oben/kurs.json",
      "/oben/../geheim.txt",
      "/sub/basis/geheim.txt",
      "/a.mp4%00.txt",
      "/..%252Fgeheim.txt",
      "/sub",
      "/sub/",
  };
  for (const char* ziel : ziele) {
    std::string a = get(port, ziel, eigen(port));
    EXPECT_EQ(roh_status(a), 404) << ziel;
    EXPECT_EQ(a.find("GEHEIM"), std::string::npos) << ziel;
    EXPECT_EQ(a.find("root:"), std::string::npos) << ziel;
    EXPECT_EQ(a.find("kurz-beschreibung"), std::string::npos) << ziel;
  }
  // An absolute path in full, encoded as a browser would send it.
  EXPECT_EQ(roh_status(get(port, "/" + httplib::detail::encode_query_param(aussen), eigen(port))), 404);
}

TEST(Security, BuilderNamesNeverLeaveTheCourseFolder) {
  temp_ordner aussen;
  fs::path basis = aussen.pfad / "basis";
  fs::create_directories(basis);
  arbeitsordner cwd(basis);
  test_builder b;
  auto c = b.client();
  json daten = {{"kurs-name", "K"}, {"db-name", "k.db"}, {"sql-skript", "k.sql"}, {"levels", json::array()}};
  ASSERT_EQ(b.post("/kurs-daten-speichern", {{"daten", daten}, {"dateiname", "K"}})->status, 200);
  const std::string url = std::string(data_url_praefix) + "QUJD";

  const std::string absolut = (aussen.pfad / "abs").string();
  const std::vector<std::string> schlecht = {"..", ".", "", "../boese", "..\\boese", "a/b", "a\\b",
                                             "sub/../../boese", "/boese", absolut, std::string("a\0b", 3)};
  for (const auto& name : schlecht) {
    auto vorher = bestand(aussen.pfad);
    // The script and database routes use a name only when it has their ending, so the bad
    // name goes in front of it and behind it.
    const std::pair<std::string, json> anfragen[] = {
        {"/kurs-daten-speichern", {{"daten", daten}, {"dateiname", name}}},
        {"/sql-skript-speichern", {{"text", "SELECT 1;"}, {"name", name + "/x.sql"}}},
        {"/sql-skript-speichern", {{"text", "SELECT 1;"}, {"name", "x.sql/" + name}}},
        {"/db-datei-speichern", {{"base64", url}, {"name", name + "/x.db"}}},
        {"/db-datei-speichern", {{"base64", url}, {"name", "x.db/" + name}}},
        {"/videos-speichern", {{"videos", {{{"name", name}, {"base64", url}}}}}},
    };
    for (const auto& [pfad, body] : anfragen) {
      auto res = b.post(pfad, body);
      ASSERT_TRUE(res) << pfad;
      EXPECT_NE(res->body, "{\"success\": true}") << pfad << " took the name " << name;
      EXPECT_LT(res->status, 500) << pfad;
    }
    EXPECT_EQ(bestand(aussen.pfad), vorher) << "a request wrote under the name " << name;
  }
  // The course folder is still the one the good save named.
  ASSERT_EQ(b.post("/sql-skript-speichern", {{"text", "SELECT 1;"}, {"name", "gut.sql"}})->status, 200);
  EXPECT_TRUE(fs::exists(basis / "K" / "gut.sql"));
}

TEST(Security, ForeignHostsAndOtherSitesAreRefused) {
  temp_ordner basis;
  arbeitsordner cwd(basis.pfad);
  fs::path kurs = kurs_anlegen(basis.pfad, "kurs1");
  schreibe(kurs / "vid" / "a.mp4", "VIDEO");
  test_runner r;
  ASSERT_EQ(kurs_oeffnen(r, "kurs1")->status, 200);
  test_builder b;
  int rp = r.server->port, bp = b.server->port;

  const std::vector<std::string> fremde = {
      "boese.example:PORT", "127.0.0.1.boese.example:PORT", "localhost.boese.example:PORT", "127.0.0.2:PORT",
      "0.0.0.0:PORT",       "127.0.0.1:1",                  "127.0.0.1",                    "localhost",
      "127.0.0.1:PORT.boese.example", "[::1]:1",             ""};
  struct anfrage {
    int port;
    std::string methode, ziel, body;
  };
  const std::string save = json_text({{"aufgaben_nr", 1}, {"text", "von aussen"}});
  const anfrage anfragen[] = {
      {rp, "GET", "/", ""},
      {rp, "GET", "/kurs?ordner=kurs1", ""},
      {rp, "GET", "/schema-abfrage", ""},
      {rp, "GET", "/ordner-importieren", ""},
      {rp, "GET", "/a.mp4", ""},
      {rp, "GET", "/static/app.css", ""},
      {rp, "POST", "/query", json_text({{"sql", "DROP TABLE kunde"}, {"aufgaben_nr", 1}})},
      {rp, "POST", "/aufgaben-status-aendern", json_text({{"aufgaben_nr", 1}, {"aufgabe_verstanden", true}})},
      {rp, "POST", "/text-speichern", save},
      {rp, "POST", "/quiz-eingabe-speichern", json_text({{"aufgaben_nr", 1}, {"quiz-eingabe", "x"}})},
      {rp, "POST", "/mc-quiz-speichern", json_text({{"aufgaben_nr", 2}, {"geklickte-antworten", "x"}})},
      {rp, "POST", "/erd-speichern", json_text({{"aufgaben_nr", 1}, {"mermaid-code", "x"}})},
      {rp, "POST", "/notizen-speichern", json_text({{"aufgaben_nr", 1}, {"notizen", "x"}})},
      {bp, "GET", "/", ""},
      {bp, "GET", "/ordner-auswahl", ""},
      {bp, "GET", "/videos-laden", ""},
      {bp, "POST", "/kurs-daten-speichern", json_text({{"daten", {{"db-name", "a.db"}, {"sql-skript", "a.sql"}}}, {"dateiname", "boese"}})},
      {bp, "POST", "/sql-skript-speichern", json_text({{"text", "x"}, {"name", "x.sql"}})},
      {bp, "POST", "/db-datei-speichern", json_text({{"base64", "QUJD"}, {"name", "x.db"}})},
      {bp, "POST", "/videos-speichern", json_text({{"videos", {{{"name", "x.mp4"}, {"base64", "base64,QUJD"}}}}})},
      {bp, "POST", "/ordnerdaten-laden", json_text({{"ordner_name", kurs.string()}})},
  };
  auto vorher = bestand(basis.pfad);
  for (const auto& a : anfragen) {
    for (std::string host : fremde) {
      if (auto p = host.find("PORT"); p != std::string::npos) host.replace(p, 4, std::to_string(a.port));
      std::string text = a.methode == "GET" ? get(a.port, a.ziel, host) : post(a.port, a.ziel, host, a.body);
      EXPECT_EQ(roh_status(text), 403) << a.methode << " " << a.ziel << " Host: " << host;
    }
    // And without any Host header at all.
    std::string ohne = roh_anfrage(a.port, a.methode + " " + a.ziel + " HTTP/1.1\r\nContent-Length: " +
                                               std::to_string(a.body.size()) + "\r\nConnection: close\r\n\r\n" + a.body);
    EXPECT_EQ(roh_status(ohne), 403) << a.methode << " " << a.ziel << " without Host";
  }
  EXPECT_EQ(bestand(basis.pfad), vorher);
  EXPECT_EQ(r.k.zustand.inhalt.aufgabe(1).value("text-nutzereingabe", ""), "");

  // The GET routes that act: refused when the browser says the page is from another site.
  for (const auto& [port, ziel] : std::vector<std::pair<int, std::string>>{
           {rp, "/kurs?ordner=kurs1"}, {rp, "/ordner-importieren"}, {bp, "/ordner-auswahl"}})
    EXPECT_EQ(roh_status(get(port, ziel, eigen(port), "Sec-Fetch-Site: cross-site\r\n")), 403) << ziel;
  // A page elsewhere may post a form without asking first; its media type is never JSON.
  for (const char* typ : {"text/plain", "application/x-www-form-urlencoded", "multipart/form-data; boundary=x"}) {
    int status = roh_status(post(rp, "/text-speichern", eigen(rp), save, typ, "Sec-Fetch-Site: cross-site\r\n"));
    EXPECT_TRUE(status == 415 || status == 400) << typ << ": " << status;
  }
  EXPECT_EQ(r.k.zustand.inhalt.aufgabe(1).value("text-nutzereingabe", ""), "");
}

// The real programs bind 127.0.0.1 alone: from every other address of this machine's own
// interfaces the port is closed. One connection attempt per address; nothing leaves the host.
TEST(Security, NoRouteOnAnyOtherAddressOfThisMachine) {
  std::vector<std::string> adressen;
  ifaddrs* liste = nullptr;
  ASSERT_EQ(getifaddrs(&liste), 0);
  for (ifaddrs* i = liste; i; i = i->ifa_next) {
    if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK)) continue;
    char text[INET6_ADDRSTRLEN] = {};
    if (i->ifa_addr->sa_family == AF_INET)
      inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text);
    else if (i->ifa_addr->sa_family == AF_INET6 && !IN6_IS_ADDR_LINKLOCAL(&reinterpret_cast<sockaddr_in6*>(i->ifa_addr)->sin6_addr))
      inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(i->ifa_addr)->sin6_addr, text, sizeof text);
    if (*text) adressen.push_back(text);
  }
  freeifaddrs(liste);
  // Other loopback addresses reach this host too, whatever interfaces it has.
  adressen.push_back("127.0.0.2");
  adressen.push_back("::1");

  std::string liste_text;
  for (const auto& a : adressen) liste_text += " " + a;
  std::printf("addresses tried:%s\n", liste_text.c_str());

  temp_ordner basis;
  for (const char* programm : {PELMORA_BIN, VOSTREL_BIN}) {
    laufendes_programm p(programm, basis.pfad);
    int fd = verbinden("127.0.0.1", p.port);
    EXPECT_GE(fd, 0) << programm;
    if (fd >= 0) close(fd);
    for (const auto& a : adressen) {
      int andere = verbinden(a, p.port);
      EXPECT_LT(andere, 0) << programm << " answers on " << a;
      if (andere >= 0) close(andere);
    }
  }
}
