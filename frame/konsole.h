// The console of a program: every message is one whole line on standard output, written and
// flushed at once, so lines show as the work happens even through a pipe, and lines of
// concurrent requests never tear. Each program owns one `konsole` in its state; handlers print
// through it, and tests put a `ziel` in to read what was printed. Safe from any thread.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct konsole {
  // Prints `text` followed by a line feed. A text with line feeds of its own prints as
  // several lines in one piece.
  void zeile(std::string_view text);
  // Prints each text as zeile does, in order: the lines a piece of work reported back.
  void zeilen(const std::vector<std::string>& texte);

  // When set, receives each printed text (without the final line feed) instead of stdout.
  std::function<void(std::string_view)> ziel;

 private:
  std::mutex m_;
};

// Replaces the first "{}" in `muster` by `wert`.
std::string einsetzen(std::string_view muster, std::string_view wert);
std::string einsetzen(std::string_view muster, std::string_view a, std::string_view b);
