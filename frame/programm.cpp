/*
 * The context keeps only a pointer to the console, which must therefore outlive it.
 */
#include "frame/programm.h"

void programm_kontext_einrichten(programm_kontext& k, const plattform& p, konsole& ausgabe) {
  k.platt = p;
  k.ausgabe = &ausgabe;
  k.templates = p.programm_ordner / "templates";
  k.static_ordner = p.programm_ordner / "static";
}
