# The Debian package, built from the install rules by scripts/package.sh.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${ZOREN_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ZOREN")
set(CPACK_PACKAGE_CONTACT "ZOREN <info@zoren.ru>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "ZOREN <info@zoren.ru>")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "http://www.zoren.ru")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# Linked libraries come from dpkg-shlibdeps. libcurl is loaded on the first request, not
# linked, so shlibdeps cannot see it; Qt's X11 platform plugin is loaded too (without it no
# window opens). Under Wayland, Qt falls back to X11 when its Wayland plugin is missing.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4, qt6-qpa-plugins")
# libmosquitto is loaded when the broker is watched, and the program works without it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core, libmosquitto1")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "configurator of ZOREN-RF dispatch controllers in MQTT mode
The desktop tool of the engineer who commissions ZOREN-RF building-dispatch
controllers working in MQTT mode. It keeps a register of controllers, reads a
controller's JSON configuration over HTTP, lets the engineer edit it as
highlighted text, writes it back and shows the controller's verdict. The user
interface is in Russian.
.
The package also holds zoren-sim, a simulator of a controller and of the
update server on 127.0.0.1 for trying the tool without hardware.")
include(CPack)
