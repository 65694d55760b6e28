// The path resolution of the video route on arbitrary (already percent-decoded) request
// paths, inside a small tree made at start: files in vid and below it, a file beside vid, a
// sibling folder whose name begins like vid, and links that lead out of vid and within it.
// Whatever the path, the answer is nothing or a regular file that lies inside vid.
#include "runner/video_pfad.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct baum {
  fs::path basis, vid;
  baum() {
    std::string muster = (fs::temp_directory_path() / "video-path-fuzz-XXXXXX").string();
    if (!mkdtemp(muster.data())) std::abort();
    basis = muster;
    vid = basis / "vid";
    fs::create_directories(vid / "sub" / "ordner");
    fs::create_directories(basis / "vid2");
    for (const fs::path& p : {basis / "geheim.txt", vid / "a.mp4", vid / "sub" / "b.mp4", basis / "vid2" / "x.mp4"})
      std::ofstream(p) << "x";
    fs::create_symlink("../geheim.txt", vid / "raus");
    fs::create_symlink("..", vid / "oben");
    fs::create_symlink("a.mp4", vid / "drin");
    fs::create_symlink(basis / "vid2", vid / "sub" / "nachbar");
    // The known answers, so a fuzzer that finds nothing at least found the tree as meant.
    if (!video_datei_finden(vid, "sub/b.mp4") || !video_datei_finden(vid, "drin") ||
        video_datei_finden(vid, "raus") || video_datei_finden(vid, "../vid2/x.mp4"))
      std::abort();
  }
  ~baum() {
    std::error_code ec;
    fs::remove_all(basis, ec);
  }
};

baum& tree() {
  static baum b;
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const baum& b = tree();
  std::string rel(reinterpret_cast<const char*>(data), size);
  auto pfad = video_datei_finden(b.vid, rel);
  if (!pfad) return 0;
  std::error_code ec;
  if (!fs::is_regular_file(*pfad, ec)) __builtin_trap();
  fs::path echt = fs::canonical(*pfad, ec);
  if (ec) __builtin_trap();
  fs::path wurzel = fs::canonical(b.vid);
  auto [w, e] = std::mismatch(wurzel.begin(), wurzel.end(), echt.begin(), echt.end());
  if (w != wurzel.end() || e == echt.end()) __builtin_trap();
  return 0;
}
