# Read by CPack once per generator: the .deb installs under /opt/kursumgebung, the tarball
# unpacks the two installation folders as they are.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX /opt/kursumgebung)
else()
  set(CPACK_PACKAGING_INSTALL_PREFIX /)
endif()
