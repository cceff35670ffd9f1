# The Debian package. No maintainer scripts: removing or purging it never
# touches a user's data folder, where tarnwick.db and its backups live.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "brellwick-tessary")
set(CPACK_PACKAGE_VENDOR "${TESSARY_PUBLISHER}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Yellow Book quality management for small audit shops")
# Lines of at most 80 characters, as Debian's tools show them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Keeps a government audit organisation's system of quality management in one"
  "local SQLite database: staff and CPE hours, independence, engagements and"
  "findings, the SQM risk register, policies, the quality plan, the audit"
  "committee, monitoring and the signed annual evaluation. It prints the"
  "Quality Control Report and the Peer Review Packet."
  "."
  "Everything stays on this machine, with a copy of the database taken at every"
  "start; removing the package leaves each user's data folder in place.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TESSARY_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "misc")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://brellwick.com")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)
