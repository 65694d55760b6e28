// Big and broken video uploads to the real course builder, over loopback.
//
// A video of VIDEO_MB megabytes (default 64; `make soak` sends 1536) is streamed to
// "/videos-speichern" without the test ever holding it: the bytes come from a seeded generator
// and are base64-encoded as the request goes out. The file must arrive byte for byte and the
// builder's peak memory must stay within 2.5 times the request body.
//
// A body that breaks off half-way must leave no file under the video's name (a video already
// there stays as it was) and no temporary file behind, and the builder goes on serving.
#include "builder/base64.h"
#include "support/programm.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

// The bytes of the video: a cheap generator, the same for sending and for checking.
struct bytequelle {
  uint64_t x = 0x9E3779B97F4A7C15ull;
  void fuellen(char* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      p[i] = static_cast<char>(x >> 32);
    }
  }
};

bool kurs_speichern(httplib::Client& c) {
  json daten = {{"kurs-name", "Gross"}, {"db-name", "k.db"}, {"sql-skript", "k.sql"}, {"levels", json::array()}};
  auto r = c.Post("/kurs-daten-speichern", json_text({{"daten", daten}, {"dateiname", "K"}}), "application/json");
  return r && r->status == 200;
}

std::vector<fs::path> temporaere(const fs::path& ordner) {
  std::vector<fs::path> gefunden;
  for (const auto& e : fs::recursive_directory_iterator(ordner))
    if (e.path().filename().string().rfind(".teil-", 0) == 0) gefunden.push_back(e.path());
  return gefunden;
}

}  // namespace

TEST(VideoUpload, BigVideoArrivesWholeWithinTheMemoryBound) {
  const char* mb_text = std::getenv("VIDEO_MB");
  const uint64_t bytes = (mb_text && *mb_text ? std::strtoull(mb_text, nullptr, 10) : 64) << 20;
  temp_ordner basis;
  laufendes_programm p(VOSTREL_BIN, basis.pfad);
  auto c = p.client();
  c.set_write_timeout(120, 0);
  c.set_read_timeout(600, 0);
  ASSERT_TRUE(kurs_speichern(c));
  long ruhe_kb = p.spitze_kb();

  const std::string kopf = std::string("{\"videos\": [{\"name\": \"gross.mp4\", \"base64\": \"") + std::string(data_url_praefix);
  const std::string schluss = "\"}]}";
  const uint64_t laenge = kopf.size() + base64_laenge(bytes) + schluss.size();
  // Pieces of a multiple of three bytes, so each encodes on its own.
  constexpr size_t stueck = 3 << 18;
  bytequelle quelle;
  std::string roh(stueck, '\0'), text;
  uint64_t erzeugt = 0;
  std::string ausstehend = kopf;  // text made but not yet taken by the library
  size_t ausstehend_ab = 0;
  bool schluss_da = false;
  auto t0 = std::chrono::steady_clock::now();
  auto r = c.Post(
      "/videos-speichern", laenge,
      [&](size_t, size_t, httplib::DataSink& sink) {
        if (ausstehend_ab == ausstehend.size()) {
          ausstehend.clear();
          ausstehend_ab = 0;
          if (erzeugt < bytes) {
            size_t n = static_cast<size_t>(std::min<uint64_t>(stueck, bytes - erzeugt));
            quelle.fuellen(roh.data(), n);
            base64_anhaengen(ausstehend, roh.data(), n);
            erzeugt += n;
          } else if (!schluss_da) {
            ausstehend = schluss;
            schluss_da = true;
          } else {
            return true;
          }
        }
        size_t n = ausstehend.size() - ausstehend_ab;
        if (!sink.write(ausstehend.data() + ausstehend_ab, n)) return false;
        ausstehend_ab += n;
        return true;
      },
      "application/json");
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  ASSERT_TRUE(r) << httplib::to_string(r.error());
  ASSERT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(r->body, "{\"success\": true}");

  fs::path datei = basis.pfad / "K" / "vid" / "gross.mp4";
  ASSERT_EQ(fs::file_size(datei), bytes);
  {
    bytequelle soll;
    std::ifstream f(datei, std::ios::binary);
    std::string ist(stueck, '\0'), erwartet(stueck, '\0');
    for (uint64_t gelesen = 0; gelesen < bytes;) {
      size_t n = static_cast<size_t>(std::min<uint64_t>(stueck, bytes - gelesen));
      f.read(ist.data(), static_cast<std::streamsize>(n));
      soll.fuellen(erwartet.data(), n);
      ASSERT_EQ(ist.compare(0, n, erwartet, 0, n), 0) << "differs in the piece at byte " << gelesen;
      gelesen += n;
    }
  }
  long spitze_kb = p.spitze_kb();
  std::printf("%llu MiB video, %.1f MiB body in %.1f s; builder peak %ld MiB (%ld MiB before)\n",
              static_cast<unsigned long long>(bytes >> 20), laenge / 1048576.0, s, spitze_kb / 1024, ruhe_kb / 1024);
  if (!mit_sanitizer) {
    EXPECT_LT(static_cast<double>(spitze_kb) * 1024, 2.5 * static_cast<double>(laenge));
  }
  EXPECT_TRUE(temporaere(basis.pfad).empty());
}

TEST(VideoUpload, BodyBrokenOffHalfWayLeavesNoHalfFile) {
  temp_ordner basis;
  laufendes_programm p(VOSTREL_BIN, basis.pfad);
  auto c = p.client();
  ASSERT_TRUE(kurs_speichern(c));
  fs::path vid = basis.pfad / "K" / "vid";
  schreibe(vid / "alt.mp4", "das alte Video");

  // The data URL of 8 MiB, enough to be written out in pieces before the break.
  std::string roh(8 << 20, '\0');
  bytequelle().fuellen(roh.data(), roh.size());
  for (const char* name : {"neu.mp4", "alt.mp4"}) {
    std::string body = std::string("{\"videos\": [{\"name\": \"") + name + "\", \"base64\": \"" +
                       std::string(data_url_praefix) + base64_kodieren(roh) + "\"}]}";
    std::string anfrage = "POST /videos-speichern HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(p.port) +
                          "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                          "\r\n\r\n" + body.substr(0, body.size() / 2);
    int fd = verbinden("127.0.0.1", p.port);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(send(fd, anfrage.data(), anfrage.size(), MSG_NOSIGNAL), static_cast<ssize_t>(anfrage.size()));
    close(fd);

    // The builder notices the end of the connection on its own time; wait for it, boundedly.
    for (int i = 0; i < 500 && !temporaere(basis.pfad).empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(temporaere(basis.pfad).empty()) << name;
  }
  EXPECT_FALSE(fs::exists(vid / "neu.mp4"));
  EXPECT_EQ(lies(vid / "alt.mp4"), "das alte Video");

  // And the next save goes through as usual.
  auto r = c.Post("/videos-speichern",
                  json_text({{"videos", {{{"name", "neu.mp4"}, {"base64", std::string(data_url_praefix) + "QUJD"}}}}}),
                  "application/json");
  ASSERT_TRUE(r && r->status == 200);
  EXPECT_EQ(lies(vid / "neu.mp4"), "ABC");
}
