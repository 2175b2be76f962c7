# `cpack -G DEB` in the build folder packs the installed tree as a Debian package; its
# dependencies come from the shared libraries the programs link (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME druvenke)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Druvenke developers")
set(CPACK_PACKAGE_CONTACT "Druvenke developers <dev@druvenke.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "prepare photos for the web service Tarvoleni")
set(CPACK_PACKAGE_DESCRIPTION
"Druvenke fits JPEG and BMP photos into 640 x 480 pixels, keeping their proportions,
and saves them as 1.jpg, 2.jpg, ... in the folder's subfolder Foto per Tarvoleni,
ready for the web service Tarvoleni. Pick a folder, select photos and press one button;
the window's texts are in Albanian. druvenke-batch runs the same conversion from a
terminal.")
set(CPACK_PACKAGE_HOMEPAGE_URL https://druvenke.org)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Druvenke developers <dev@druvenke.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's platform plugins are only recommended by its libraries, yet the window cannot open
# without them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
# Qt opens the output folder through xdg-open where no desktop portal answers.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)

include(CPack)
