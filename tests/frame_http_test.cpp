// The rules every route shares, through the real route tables of both programs.
#include "frame/json_body.h"
#include "support/test_hilfen.h"

#include <gtest/gtest.h>

namespace {

// One request and the status it must get. The pointers are not owned; the tables below fill them
// with string literals, which live as long as the program.
struct methoden_fall {
  const char* methode;
  const char* pfad;
  int status;
};

// Sends each request (with a JSON body unless it is a GET or OPTIONS, which carry none) and
// checks the status.
template <size_t N>
void status_pruefen(httplib::Client& c, const methoden_fall (&faelle)[N]) {
  // The array comes in by reference, so N is deduced from the table and a new row needs no count
  // to be changed.
  for (const auto& f : faelle) {
    httplib::Request req;
    req.method = f.methode;
    req.path = f.pfad;
    // The body is valid JSON with a matching type, so a status of 415 or 400 from the body rules
    // cannot stand in for the routing status under test.
    if (req.method != "GET" && req.method != "OPTIONS") req.body = "{}", req.set_header("Content-Type", "application/json");
    auto res = c.send(req);
    // A fatal assertion in a void helper only leaves the helper: the remaining rows are skipped,
    // but the calling test runs on.
    ASSERT_TRUE(res) << f.methode << " " << f.pfad;
    EXPECT_EQ(res->status, f.status) << f.methode << " " << f.pfad;
  }
}

}  // namespace

// Parameters after the semicolon and upper or lower case make no difference, and a "+json" suffix
// counts as JSON. "text/json" and an empty type do not.
TEST(BodyRules, MediaTypes) {
  struct fall {
    const char* typ;
    bool json;
  };
  const fall faelle[] = {{"application/json", true},
                         {"application/json; charset=utf-8", true},
                         {"Application/JSON", true},
                         {"application/merge-patch+json", true},
                         {"text/plain", false},
                         {"application/x-www-form-urlencoded", false},
                         {"text/json", false},
                         {"", false}};
  for (const auto& f : faelle) EXPECT_EQ(json_medientyp(f.typ), f.json) << f.typ;
}

TEST(BodyRules, RouteSeesBodyOnlyWhenItIsJson) {
  // Declared before the server because the handler writes to it by reference; locals are destroyed
  // in reverse order, so it outlives the server.
  std::vector<json> gesehen;
  test_server s([&](httplib::Server& srv) {
    srv.Post("/r", json_route([&](const httplib::Request&, httplib::Response& res, const json& b) {
               gesehen.push_back(b);
               json_antwort(res, {{"success", true}});
             }));
  });
  auto c = s.client();
  EXPECT_EQ(c.Post("/r", "{}", "text/plain")->status, 415);
  EXPECT_EQ(c.Post("/r", "{\"a\": [1,", "application/json")->status, 400);
  // The three bytes before the braces are a UTF-8 byte order mark. The same "{}" without them
  // would be valid, so the mark alone causes the 400.
  EXPECT_EQ(c.Post("/r", "\xEF\xBB\xBF{}", "application/json")->status, 400);
  // The JSON library stops reading at a NUL byte; what follows must not be ignored.
  EXPECT_EQ(c.Post("/r", std::string("{}\0{", 3), "application/json")->status, 400);
  // Nesting that would exhaust a thread's stack is refused like text that is not JSON.
  const std::string tief = std::string(50000, '[') + std::string(50000, ']');
  EXPECT_EQ(c.Post("/r", tief, "application/json")->status, 400);
  // The handler records each body it is given, so one check here covers all the refused requests
  // above: none of them reached it.
  EXPECT_TRUE(gesehen.empty());
  // Exactly json_max_tiefe nested arrays must still pass, which makes the limit inclusive.
  const std::string erlaubt = std::string(json_max_tiefe, '[') + std::string(json_max_tiefe, ']');
  EXPECT_EQ(c.Post("/r", erlaubt, "application/json")->status, 200);
  // Drops the nested value just recorded, so the size of 1 checked below counts the "null" request
  // alone.
  gesehen.clear();
  // A bare null is a complete JSON text. It must reach the handler as a null value and not be
  // taken for a missing body.
  auto r = c.Post("/r", "null", "application/json");
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->get_header_value("Content-Type"), "application/json");
  // Compared as raw text, so the space after the colon is part of what is pinned down.
  EXPECT_EQ(r->body, R"({"success": true})");
  ASSERT_EQ(gesehen.size(), 1u);
  EXPECT_TRUE(gesehen[0].is_null());
}

TEST(FrameRules, RunnerRouting) {
  temp_ordner basis;
  arbeitsordner cwd(basis.pfad);
  test_runner r;
  auto c = r.client();
  // In this program a POST to an unknown path gets 405, while the builder's table below expects
  // 404 for the same kind of request.
  const methoden_fall faelle[] = {
      {"POST", "/", 405},          {"POST", "/kurs", 405},  {"POST", "/irgendwas", 405},
      {"PUT", "/query", 405},      {"DELETE", "/", 405},    {"GET", "/static/fehlt.js", 404},
      {"POST", "/static/app.css", 405}, {"OPTIONS", "/kurs", 405}, {"OPTIONS", "/query", 405},
  };
  status_pruefen(c, faelle);
  // Browsers ask for compression; on loopback it would only cost time.
  auto gepackt = c.Get("/static/app.css", {{"Accept-Encoding", "gzip, deflate, br"}});
  EXPECT_FALSE(gepackt->has_header("Content-Encoding"));
  auto css = c.Get("/static/app.css");
  EXPECT_EQ(css->status, 200);
  EXPECT_EQ(css->get_header_value("Content-Type"), "text/css");
}

TEST(FrameRules, BuilderRouting) {
  temp_ordner basis;
  arbeitsordner cwd(basis.pfad);
  test_builder b;
  auto c = b.client();
  // A known path with the wrong method gets 405, an unknown path 404. Under "/static/" the method
  // decides first: PUT on the missing fehlt.js gets 405, and only GET gets as far as 404.
  const methoden_fall faelle[] = {
      {"GET", "/nirgends", 404},          {"POST", "/nirgends", 404},
      {"GET", "/kurs-daten-speichern", 405}, {"POST", "/", 405},
      {"POST", "/videos-laden", 405},     {"OPTIONS", "/", 405},
      {"OPTIONS", "/ordnerdaten-laden", 405}, {"GET", "/static/app.css", 200},
      {"GET", "/static/fehlt.js", 404},   {"POST", "/static/app.css", 405},
      {"PUT", "/static/fehlt.js", 405},
  };
  status_pruefen(c, faelle);
}

TEST(FrameRules, ForeignHostAndCrossSiteAreRefused) {
  temp_ordner basis;
  arbeitsordner cwd(basis.pfad);
  test_runner r;
  auto c = r.client();
  // The server's port is part of the accepted Host value: the same address with port 1, or with no
  // port, is expected to get 403.
  std::string eigen = std::to_string(r.server->port);
  // An empty `site` means the Sec-Fetch-Site header is not sent at all, and `head` sends HEAD in
  // place of GET. HEAD has rows of its own because cpp-httplib serves it through the GET handlers,
  // so it could open a course as well.
  struct fall {
    std::string host;
    std::string pfad;
    std::string site;
    int status;
    bool head = false;
  };
  // "/kurs?ordner=x" names no folder: 500 once it gets through.
  const fall faelle[] = {
      {"127.0.0.1:" + eigen, "/", "", 200},
      {"localhost:" + eigen, "/", "", 200},
      {"LOCALHOST:" + eigen, "/", "", 200},
      {"[::1]:" + eigen, "/", "", 200},
      {"boese.example:" + eigen, "/", "", 403},  // DNS rebinding
      {"127.0.0.1:1", "/", "", 403},
      {"127.0.0.1", "/", "", 403},
      {"127.0.0.1:" + eigen, "/", "cross-site", 200},   // the list only reads
      {"127.0.0.1:" + eigen, "/", "same-site", 200},
      {"127.0.0.1:" + eigen, "/kurs?ordner=x", "cross-site", 403},
      {"127.0.0.1:" + eigen, "/kurs?ordner=x", "cross-site", 403, true},
      {"127.0.0.1:" + eigen, "/kurs?ordner=x", "same-site", 403},  // another port of this machine
      {"127.0.0.1:" + eigen, "/kurs?ordner=x", "same-site", 403, true},
      {"127.0.0.1:" + eigen, "/kurs?ordner=x", "same-origin", 500},
      {"127.0.0.1:" + eigen, "/kurs?ordner=x", "none", 500},
      {"127.0.0.1:" + eigen, "/kurs?ordner=x", "", 500},
      {"127.0.0.1:" + eigen, "/kurs?ordner=x", "", 500, true},
      {"127.0.0.1:" + eigen, "/ordner-importieren", "cross-site", 403},
      {"127.0.0.1:" + eigen, "/ordner-importieren", "same-site", 403, true},
  };
  for (const auto& f : faelle) {
    httplib::Headers h = {{"Host", f.host}};
    if (!f.site.empty()) h.emplace("Sec-Fetch-Site", f.site);
    // A fresh marker course is put in place before each request, so a change made by an earlier
    // row cannot affect the check of a later one.
    auto vorher = std::make_shared<offener_kurs>();
    vorher->ordner_ref = "vorher";
    r.k.zustand.kurs = vorher;
    auto res = f.head ? c.Head(f.pfad.c_str(), h) : c.Get(f.pfad.c_str(), h);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, f.status) << (f.head ? "HEAD " : "GET ") << f.host << " " << f.pfad << " " << f.site;
    // The status alone would not show whether the handler had run before the refusal; the marker
    // still being there does. Rows that get through may replace it, so they are not checked.
    if (f.status == 403) {
      EXPECT_EQ(r.k.zustand.kurs->ordner_ref, "vorher") << "a refused request opened a course";
    }
  }
}

TEST(FrameRules, UnhandledErrorAnswers500AndServingGoesOn) {
  test_server s([](http_server& srv) {
    server_regeln regeln;
    server_einrichten(srv, regeln);
    srv.Get("/kaputt", [](const httplib::Request&, httplib::Response&) { throw std::runtime_error("geheim"); });
    srv.Get("/gut", [](const httplib::Request&, httplib::Response& res) { json_antwort(res, {{"success", true}}); });
  });
  auto c = s.client();
  // Capturing has to start before the request and is read straight after the answer, so the
  // message must have been written to stderr by the time the answer arrives.
  testing::internal::CaptureStderr();
  auto r = c.Get("/kaputt");
  std::string fehler = testing::internal::GetCapturedStderr();
  EXPECT_EQ(r->status, 500);
  // cpp-httplib can pass an exception's text to the client in this header.
  EXPECT_FALSE(r->has_header("EXCEPTION_WHAT"));  // the message stays on the console
  EXPECT_NE(fehler.find("geheim"), std::string::npos);
  EXPECT_EQ(c.Get("/gut")->status, 200);
}

// Every answer of both programs carries the content policy: pages, files, refusals and errors.
TEST(FrameRules, ContentPolicyOnEveryAnswer) {
  temp_ordner basis;
  arbeitsordner cwd(basis.pfad);
  test_runner r;
  test_builder b;
  // Each row holds its own client. A client cannot be copied and Get is not const, so the table is
  // not const and the loop takes its rows by reference.
  struct fall {
    httplib::Client c;
    std::string pfad;
    int status;
    bool webassembly;
  };
  // Every row expects the policy without WebAssembly; the variant with it is checked only as text
  // further down.
  fall faelle[] = {
      {r.client(), "/", 200, false},        {r.client(), "/static/app.css", 200, false},
      {r.client(), "/kurs?ordner=..", 404, false}, {r.client(), "/kurs?ordner=fehlt", 500, false},
      {r.client(), "/fehlt.mp4", 404, false},  {b.client(), "/", 200, false},
      {b.client(), "/static/app.css", 200, false},
  };
  for (auto& f : faelle) {
    auto res = f.c.Get(f.pfad.c_str());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, f.status) << f.pfad;
    std::string regeln = res->get_header_value("Content-Security-Policy");
    // Full equality ties the header to inhalts_regeln, so the checks on that function's text below
    // hold for these answers too.
    EXPECT_EQ(regeln, inhalts_regeln(f.webassembly)) << f.pfad;
  }
  // The rules themselves: nothing from elsewhere, no framing, WebAssembly only where asked.
  for (bool wasm : {false, true}) {
    std::string regeln = inhalts_regeln(wasm);
    for (const char* teil : {"default-src 'none'", "script-src 'self'", "img-src 'self' data: blob:",
                             "connect-src 'self'", "frame-ancestors 'none'", "font-src 'self' data:"})
      EXPECT_NE(regeln.find(teil), std::string::npos) << teil;
    // Rules out any source given with an http or https scheme, since both contain this text.
    EXPECT_EQ(regeln.find("http"), std::string::npos);
    // The opening quote matters: in 'wasm-unsafe-eval' the word "unsafe" follows a hyphen, so this
    // search does not match it and passes for both values of `wasm`.
    EXPECT_EQ(regeln.find("'unsafe-eval'"), std::string::npos);
    // Checks both directions: the permission must be present when `wasm` is true and absent when
    // it is false.
    EXPECT_EQ(regeln.find("wasm-unsafe-eval") != std::string::npos, wasm);
  }
}
