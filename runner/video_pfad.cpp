/*
 * Resolves a request path in two passes: first as text, folding dots without touching the disk,
 * then through canonical, which follows links before the result is compared with the root.
 */
#include "runner/video_pfad.h"

#include "frame/pfad.h"

#include <algorithm>
#include <string>
#include <vector>

namespace fs = std::filesystem;

std::optional<fs::path> video_datei_finden(const fs::path& vid, const std::string& rel) {
  if (rel.empty() || rel[0] == '/' || rel[0] == '\\' || rel.find('\0') != std::string::npos) return std::nullopt;
  std::vector<std::string> teile;
  size_t anfang = 0;
  while (anfang <= rel.size()) {
    size_t ende = rel.find_first_of("/\\", anfang);
    if (ende == std::string::npos) ende = rel.size();
    std::string teil = rel.substr(anfang, ende - anfang);
    anfang = ende + 1;
    if (teil.empty() || teil == ".") continue;
    if (teil == "..") {
      // "a/../b" becomes b, while "a/../../b" finds nothing left to pop and is refused.
      if (teile.empty()) return std::nullopt;
      teile.pop_back();
      continue;
    }
    fs::path p = pfad_aus_utf8(teil);
    if (p.has_root_name() || p.has_root_directory()) return std::nullopt;  // "C:" on Windows
    teile.push_back(teil);
  }
  if (teile.empty()) return std::nullopt;

  std::error_code ec;
  fs::path wurzel = fs::canonical(vid, ec);
  if (ec) return std::nullopt;
  fs::path ziel = wurzel;
  for (const auto& t : teile) ziel /= pfad_aus_utf8(t);
  ziel = fs::canonical(ziel, ec);
  if (ec) return std::nullopt;
  // Compares whole components: with root /k/vid, /k/vid/a.mp4 passes and /k/vid2/a.mp4 does not.
  // If z is at its end, the path is the root itself.
  auto [w, z] = std::mismatch(wurzel.begin(), wurzel.end(), ziel.begin(), ziel.end());
  if (w != wurzel.end() || z == ziel.end()) return std::nullopt;
  if (!fs::is_regular_file(ziel, ec)) return std::nullopt;
  return ziel;
}
