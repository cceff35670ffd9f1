# The Debian package. No maintainer scripts: removing or purging it never
# touches a user's data folder, where tarnwick.db and its backups live.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "brellwick-tessary")
set(CPACK_PACKAGE_VENDOR "${TESSARY_PUBLISHER}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Yellow Book quality management for small audit shops")
set(CPACK_PACKAGE_DESCRIPTION
    "Keeps a government audit organisation's system of quality management in one local database and prints the Quality Control Report and the Peer Review Packet.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TESSARY_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "misc")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://brellwick.com")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)
