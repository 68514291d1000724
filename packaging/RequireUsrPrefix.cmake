# Run by cpack before it packs. A build for another prefix (the default /usr/local) would land in
# /usr with its programs still taking /usr/local/bin for their install folder, and the window run
# by root would write its settings file into /usr/bin.
if(NOT CPACK_QUORVANE_INSTALL_PREFIX STREQUAL "/usr")
  message(FATAL_ERROR "the package needs a build configured with -DCMAKE_INSTALL_PREFIX=/usr, "
    "not ${CPACK_QUORVANE_INSTALL_PREFIX}: make it with tools/build-deb.sh")
endif()
