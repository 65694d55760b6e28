// The content hash (SHA-256) by which the runner tells one database file from another without
// keeping a second copy of each: whether a course database is still the one the runner last
// left, and whether the copy kept for the reset is still the one the course shipped. Only
// content counts, never a file's dates, which a copy keeps or loses depending on the tool.
// Beside it CRC-32, the check value of every entry of a zip archive (frame/zip_schreiben.h).
// Pure; safe from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

class pruefsumme {
 public:
  pruefsumme();
  void dazu(std::string_view bytes);
  // The hash as 64 lower-case hex digits; the object is used up afterwards.
  std::string hex();

 private:
  void block(const unsigned char* p);
  std::array<std::uint32_t, 8> h_;
  std::array<unsigned char, 64> rest_{};
  std::size_t rest_laenge_ = 0;
  std::uint64_t laenge_ = 0;
};

// The hash of the bytes of `datei`, opened as lesen_oeffnen opens (frame/datei_oeffnen.h), whose
// refusals it throws.
std::string datei_pruefsumme(const std::filesystem::path& datei);

// CRC-32 with the polynomial of zip archives (0xEDB88320, reflected), fed in pieces.
class crc32_summe {
 public:
  void dazu(std::string_view bytes);
  std::uint32_t wert() const { return ~stand_; }

 private:
  std::uint32_t stand_ = 0xFFFFFFFF;
};
