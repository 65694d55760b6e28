// The one output form of every benchmark program: each figure as a line that scripts/bench
// collects into the table of `make bench`. Fields, separated by tabs:
//   BENCH  name  value  unit  baseline  ratio  goal
// `baseline` is the same work done the plain way in the same run, in the same unit; `ratio` is
// value / baseline; both are "-" for a figure without one. `goal` bounds the ratio ("<=1.3",
// ">=0.8") or is "-". Names are stable across runs, so tables of different runs line up.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

inline void bench_zeile(const std::string& name, double wert, const std::string& einheit, double basis,
                        const std::string& ziel) {
  if (std::isfinite(basis) && basis > 0)
    std::printf("BENCH\t%s\t%.6g\t%s\t%.6g\t%.3f\t%s\n", name.c_str(), wert, einheit.c_str(), basis, wert / basis,
                ziel.c_str());
  else
    std::printf("BENCH\t%s\t%.6g\t%s\t-\t-\t%s\n", name.c_str(), wert, einheit.c_str(), ziel.c_str());
  std::fflush(stdout);
}

inline void bench_zeile(const std::string& name, double wert, const std::string& einheit) {
  bench_zeile(name, wert, einheit, NAN, "-");
}
