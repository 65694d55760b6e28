/*
 * A POSIX path is already plain bytes, so c_str() needs no conversion here.
 */
#include "frame/pfad.h"

std::FILE* datei_oeffnen(const std::filesystem::path& pfad, const char* modus, std::FILE* alt) {
  return alt ? std::freopen(pfad.c_str(), modus, alt) : std::fopen(pfad.c_str(), modus);
}
