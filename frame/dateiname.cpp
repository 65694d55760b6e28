/*
 * Checks a name as text, against character, ending, device and length rules, and on disk, by
 * resolving links. dateiname_fehler runs its tests in order and reports the first that fails, with
 * geraetename matching the device names. bleibt_im_ordner takes the name as given and does not
 * repeat the text tests.
 */
#include "frame/dateiname.h"

#include "frame/pfad.h"
#include "frame/text.h"

#include <algorithm>
#include <array>

namespace fs = std::filesystem;

namespace {

// Windows opens a device for these names, whatever extension follows them ("nul.txt" too).
bool geraetename(std::string_view name) {
  // Cut at the first dot, then stripped of trailing blanks: "nul .tar.gz" gives "nul ", then
  // "nul". Without a dot the whole name is the stem.
  std::string_view stamm = name.substr(0, name.find('.'));
  while (!stamm.empty() && stamm.back() == ' ') stamm.remove_suffix(1);
  std::string k = klein(stamm);
  static constexpr std::array<std::string_view, 6> feste = {"con", "prn", "aux", "nul", "conin$", "conout$"};
  for (auto f : feste)
    if (k == f) return true;
  if (k.size() == 4 && (k.compare(0, 3, "com") == 0 || k.compare(0, 3, "lpt") == 0) && k[3] >= '0' && k[3] <= '9')
    return true;
  // COM¹, COM², COM³ (and LPT) count as well: the digit is then a two-byte superscript.
  if (k.size() == 5 && (k.compare(0, 3, "com") == 0 || k.compare(0, 3, "lpt") == 0)) {
    std::string_view z = std::string_view(k).substr(3);
    return z == "\xc2\xb9" || z == "\xc2\xb2" || z == "\xc2\xb3";
  }
  return false;
}

}  // namespace

std::string dateiname_fehler(std::string_view name) {
  if (name.empty()) return "ist leer";
  if (name == "." || name == "..") return "darf nicht „.“ oder „..“ sein";
  if (!utf8_gueltig(name)) return "ist kein gültiger UTF-8-Text";
  for (char c : name) {
    // Where char is signed, the bytes of an umlaut are negative; without the cast they would count
    // as control characters.
    if (static_cast<unsigned char>(c) < 0x20) return "darf keine Steuerzeichen (wie Zeilenumbrüche) enthalten";
    if (std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos)
      return std::string("darf kein „") + c + "“ enthalten (nicht erlaubt sind < > : \" / \\ | ? *)";
  }
  if (name.back() == '.' || name.back() == ' ') return "darf nicht auf einen Punkt oder ein Leerzeichen enden";
  if (geraetename(name)) return "ist unter Windows für ein Gerät reserviert (wie CON, NUL, AUX, COM1 oder LPT1)";
  // Bytes count, not letters: 128 times "ä" makes 256 bytes and is refused.
  if (name.size() > dateiname_max_bytes)
    return "ist zu lang (" + std::to_string(name.size()) + " Bytes; Dateisysteme nehmen höchstens " +
           std::to_string(dateiname_max_bytes) + ")";
  return "";
}

bool einzelner_name(std::string_view name, const std::string& system) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find_first_of("/\\") != std::string_view::npos) return false;
  if (name.find('\0') != std::string_view::npos) return false;
  if (system == "windows" && name.find(':') != std::string_view::npos) return false;
  return true;
}

bool bleibt_im_ordner(const fs::path& ordner, const std::string& name) {
  std::error_code ec;
  fs::path eintrag = ordner / pfad_aus_utf8(name);
  if (!fs::exists(fs::symlink_status(eintrag, ec))) return true;
  if (!fs::is_symlink(fs::symlink_status(eintrag, ec))) return true;
  fs::path wurzel = fs::canonical(ordner, ec);
  if (ec) return false;
  fs::path ziel = fs::weakly_canonical(eintrag, ec);
  if (ec) return false;
  // Compared by whole components: for the folder /k/a, the target /k/ab differs at "ab" and is
  // outside, while /k/a/x leaves "x" over and is inside. A link to the folder itself leaves
  // nothing over and is refused.
  auto [w, z] = std::mismatch(wurzel.begin(), wurzel.end(), ziel.begin(), ziel.end());
  return w == wurzel.end() && z != ziel.end();
}
