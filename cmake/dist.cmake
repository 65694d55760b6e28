# The release packages (`make dist`): each program's installation folder as it is built, with
# the demo course inside the runner's folder. A double-clicked program on Windows runs in its
# own folder, so the runner finds the course there; on Linux `cd pelmora && ./pelmora` does
# the same. CPack makes a zip from the Windows build, a tarball and a .deb from the Linux one.
set(DEMO_KURS ${CMAKE_SOURCE_DIR}/demo/sql-grundlagen)
foreach(programm pelmora vostrel)
  install(TARGETS ${programm} RUNTIME DESTINATION ${programm})
  install(DIRECTORY ${CMAKE_BINARY_DIR}/${programm}/templates ${CMAKE_BINARY_DIR}/${programm}/static
          DESTINATION ${programm})
endforeach()
# The course database and the progress store are made at the first opening.
install(DIRECTORY ${DEMO_KURS} DESTINATION pelmora PATTERN "*.db" EXCLUDE)

set(CPACK_PACKAGE_NAME kursumgebung)
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_VENDOR "SQL-Kurse offline")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "SQL-Kurse offline: pelmora (Kurse lernen) und vostrel (Kurse bauen)")
set(CPACK_PACKAGE_FILE_NAME kursumgebung-${CPACK_PACKAGE_VERSION}-${CMAKE_SYSTEM_NAME})
set(CPACK_STRIP_FILES ON)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
if(WIN32)
  install(FILES ${CMAKE_SOURCE_DIR}/dist/Lies-mich.txt DESTINATION . RENAME "Lies mich.txt")
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR "TGZ;DEB")
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "SQL-Kurse offline")
  set(CPACK_DEBIAN_PACKAGE_SECTION education)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/cpack-generatoren.cmake)
endif()
include(CPack)
