// The builder state and everything a builder route handler needs, one record per process.
//
// `arbeitsverzeichnis` and `betriebssystem` are fixed before serving and only read afterwards.
// `ordner`, `kurs_name` and `root` are guarded by `mutex`, the builder's one state mutex:
// every handler holds it while it reads or changes them, the file work that depends on them
// included; the folder dialog releases it while it is open.
#pragma once

#include "frame/console.h"
#include "frame/platform.h"

#include <filesystem>
#include <mutex>
#include <string>

struct builder_zustand {
  std::mutex mutex;
  std::string arbeitsverzeichnis;
  std::string betriebssystem;
  std::string ordner;
  std::string kurs_name;
  void* root = nullptr;
};

struct builder_kontext {
  plattform platt;
  konsole* ausgabe = nullptr;
  builder_zustand zustand;
  std::filesystem::path templates;
  std::filesystem::path static_ordner;
};

// Sets the initial state: base folder and system name from `p`, `ordner` the base folder.
void builder_kontext_einrichten(builder_kontext& k, const plattform& p, konsole& ausgabe);
