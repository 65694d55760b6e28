// A learner's progress in one course folder, read for a report: the course file gives the
// levels, the task titles and which kinds of input each task takes; "progress.db" gives what
// the learner entered and the solved marks. The runner writes it into the report a learner
// hands in, and the builder reads course folders with it for the class overview, so both
// show the same thing for the same folder.
//
// The result, keys in this order:
//   {"kurs": title or null, "fortschritt_gespeichert": bool,
//    "levels": [{"titel": ..., "aufgaben": [{"nr", "aufgaben_id", "titel", "geloest", "verstanden",
//                 and per kind the task takes: "sql", "text", "quiz", "mc", "erd"; "notizen"}]}]}
// "geloest" is null when there is no store (a store without the table `geloest` has none
// solved). A task that nothing judges (no judged SQL, no multiple-choice quiz, no ER model:
// a text answer, say) has "beantwortet" after "geloest": whether the learner entered anything
// beyond the text the task starts with, null without a store. "mc" is the list of the answers the
// learner ticked (the page's own text when that is not a list, or nests too deep to be read). A
// store whose row count does not fit the course, or that is not of the runner's shape, holds no
// usable progress (the runner would start it anew): it counts as missing, and every value is
// null. "aufgaben_id" is there only in a course whose tasks all carry distinct ids
// (aufgaben_ids); a store with ids is then read by id, each task getting its own row wherever
// the store holds it, as the runner would take it over, whatever the count. The store is read
// with the bounds of kurs/fortschritt_speicher.h.
//
// Opens the store read-only and never creates or changes a file. Throws server_fehler
// (frame/fehler.h) when the course file cannot be read. Callers in the runner hold the
// runner-state mutex.
#pragma once

#include "frame/json.h"

#include <filesystem>

json fortschritt_lesen(const std::filesystem::path& ordner);

// Whether anything of task record `a` can be solved: judged SQL, a multiple-choice quiz, or an
// ER diagram with a model; a text answer or a free quiz never is. Progress is counted among
// these tasks here, on the course list and on the course page (web/urteil_texte.js,
// wird_geprueft, follows the same rule).
bool wird_geprueft(const json& a);
