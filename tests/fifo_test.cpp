// FIFOs named like the files of a course folder: every route that reads such a file answers
// at once instead of waiting for a writer that never comes.
#include "kurs_fixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct fifo_test : ::testing::Test {
  temp_ordner basis;
  arbeitsordner hier{basis.pfad};
  std::vector<fs::path> fifos;

  void fifo(const fs::path& p) {
    fs::remove(p);
    ASSERT_EQ(mkfifo(p.c_str(), 0600), 0) << p;
    fifos.push_back(p);
  }

  // Should a route still be stuck in an open, a writer that comes and goes lets it go on, so
  // that a fault shows as a failed test and not as a test that never ends.
  ~fifo_test() override {
    for (const auto& p : fifos) {
      int fd = open(p.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) close(fd);
    }
  }
};

// A client that gives up long before a stuck route would ever answer.
httplib::Client ungeduldig(int port) {
  httplib::Client c("127.0.0.1", port);
  c.set_read_timeout(5, 0);
  return c;
}

}  // namespace

TEST_F(fifo_test, LaufzeitListeKursUndVideoWartenNicht) {
  kurs_anlegen(basis.pfad, "gut");
  fs::create_directories(basis.pfad / "rohr");
  fifo(basis.pfad / "rohr" / "kurs.json");
  fs::path k = kurs_anlegen(basis.pfad, "video");
  fifo(k / "vid" / "film.mp4");
  json mit_db = beispiel_kurs();
  fs::path d = kurs_anlegen(basis.pfad, "db", mit_db);
  fifo(d / "kurs.db");

  test_runner r;
  auto c = ungeduldig(r.server->port);

  auto liste = c.Get("/");
  ASSERT_TRUE(liste);
  EXPECT_EQ(liste->status, 200);
  EXPECT_NE(liste->body.find("gut"), std::string::npos);
  EXPECT_NE(r.aus.text().find("Keine gewöhnliche Datei: 'rohr/kurs.json'\nOrdner 'rohr' kann nicht gelesen werden\n"),
            std::string::npos)
      << r.aus.text();

  auto kurs = c.Get("/kurs?ordner=rohr");
  ASSERT_TRUE(kurs);
  EXPECT_NE(r.aus.text().find("Kein korrektes Kurs-Verzeichnis."), std::string::npos);

  ASSERT_TRUE(c.Get("/kurs?ordner=video"));
  auto film = c.Get("/film.mp4");
  ASSERT_TRUE(film);
  EXPECT_EQ(film->status, 404);

  // A database file that is a FIFO cannot be opened, as one without read permission: the
  // statement's error text, then the schema listing fails the request.
  ASSERT_TRUE(c.Get("/kurs?ordner=db"));
  auto q = c.Post("/query", json_text({{"sql", "SELECT 1"}, {"aufgaben_nr", 5}}), "application/json");
  ASSERT_TRUE(q);
  EXPECT_EQ(q->status, 500);
}

TEST_F(fifo_test, WerkstattLaedtKeineFifo) {
  fs::path k = basis.pfad / "K";
  fs::create_directories(k / "vid");
  schreibe(k / "K.json", json_text({{"kurs-name", "K"}, {"db-name", "K.db"}, {"sql-skript", "K.sql"}, {"levels", json::array()}}));
  fifo(k / "K.sql");
  fifo(k / "K.db");
  schreibe(k / "vid" / "a.mp4", "a");
  fifo(k / "vid" / "b.mp4");

  test_builder b;
  auto c = ungeduldig(b.server->port);
  auto r = c.Post("/ordnerdaten-laden", json_text({{"ordner_name", "K"}}), "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  json a = json::parse(r->body);
  EXPECT_EQ(a["sql-skript-text"], "");
  EXPECT_NE(b.aus.text().find("Keine gewöhnliche Datei: 'K/K.sql'"), std::string::npos) << b.aus.text();
  EXPECT_NE(b.aus.text().find("Keine gewöhnliche Datei: 'K/K.db'"), std::string::npos) << b.aus.text();

  auto v = c.Get("/videos-laden");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->status, 500);  // a file of the folder cannot be read, as for any unreadable video
}
