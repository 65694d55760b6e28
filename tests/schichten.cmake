# The libraries are floors: the programs build on the course (kurs/), the course on the SQL
# core (sql/), the SQL core on the frame (frame/), and no floor includes one above it; the two
# programs never include each other. Run by
# ctest as `cmake -DQUELLE=<source folder> -P schichten.cmake`; fails naming every include that
# points upwards.
set(darueber_frame sql kurs runner builder)
set(darueber_sql kurs runner builder)
set(darueber_kurs runner builder)
set(darueber_runner builder)
set(darueber_builder runner)
set(falsch "")
foreach(schicht frame sql kurs runner builder)
  string(JOIN "|" verboten ${darueber_${schicht}})
  file(GLOB dateien ${QUELLE}/${schicht}/*.h ${QUELLE}/${schicht}/*.cpp)
  foreach(datei ${dateien})
    file(STRINGS ${datei} zeilen REGEX "^[ \t]*#[ \t]*include[ \t]*\"(${verboten})/")
    foreach(zeile ${zeilen})
      file(RELATIVE_PATH name ${QUELLE} ${datei})
      string(APPEND falsch "\n  ${name}: ${zeile}")
    endforeach()
  endforeach()
endforeach()
if(falsch)
  message(FATAL_ERROR "Includes against the floors (programs -> kurs -> sql -> frame):${falsch}")
endif()
