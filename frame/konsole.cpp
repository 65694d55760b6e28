/*
 * Writes console messages as whole lines under one mutex, to standard output or to a substitute
 * receiver, and fills "{}" placeholders in message patterns.
 */
#include "frame/konsole.h"

#include <cstdio>

void konsole::zeile(std::string_view text) {
  std::lock_guard lock(m_);
  if (ziel) {
    ziel(text);
    return;
  }
  std::string s(text);
  s += '\n';
  std::fwrite(s.data(), 1, s.size(), stdout);
  std::fflush(stdout);
}

void konsole::zeilen(const std::vector<std::string>& texte) {
  for (const auto& t : texte) zeile(t);
}

std::string einsetzen(std::string_view muster, std::string_view wert) {
  std::string r(muster);
  size_t p = r.find("{}");
  if (p != std::string::npos) r.replace(p, 2, wert);
  return r;
}

std::string einsetzen(std::string_view muster, std::string_view a, std::string_view b) {
  std::string r(muster);
  size_t p = r.find("{}");
  if (p == std::string::npos) return r;
  r.replace(p, 2, a);
  // The search resumes behind the inserted text, so a "{}" inside `a` stays: "{}-{}" with "{}" and
  // "x" gives "{}-x".
  p = r.find("{}", p + a.size());
  if (p != std::string::npos) r.replace(p, 2, b);
  return r;
}
