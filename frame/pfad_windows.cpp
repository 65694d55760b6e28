// The narrow fopen of the C runtime reads its path in the process code page; the wide one takes
// the path as the system stores it.
#include "frame/pfad.h"

#include <string>

std::FILE* datei_oeffnen(const std::filesystem::path& pfad, const char* modus, std::FILE* alt) {
  std::wstring m(modus, modus + std::char_traits<char>::length(modus));
  return alt ? _wfreopen(pfad.c_str(), m.c_str(), alt) : _wfopen(pfad.c_str(), m.c_str());
}
