# The Debian package (scripts/package: build/lexiphon_<version>_<arch>.deb).
# It holds what `cmake --install` installs, under /usr. Depends names the
# libraries the programs link (the package test compares it with
# dpkg-shlibdeps) and what they load at run time: the SQLite driver of Qt Sql,
# the GStreamer plugins behind Qt Multimedia, the espeak-ng voices.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lexiphon)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "word lists to spoken MP3 files with LRC lyrics")
get_property(lexiphon_programs GLOBAL PROPERTY LEXIPHON_PROGRAMS)
list(JOIN lexiphon_programs ", " lexiphon_programs)
# The summary above is the description's first line; CPack indents the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Lexiphon helps Chinese-speaking learners of English: every word of a list
is spoken, spelled, explained in Chinese and illustrated by an example, and
the result is written as MP3 files with LRC lyrics. lexiphon-cli does the
same work without windows.

Programs: ${lexiphon_programs}.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Lexiphon developers <lexiphon@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(lexiphon_depends
  "libc6 (>= 2.34)" "libstdc++6 (>= 12)" "libgcc-s1 (>= 3.0)"
  "libqt6core6 (>= 6.4.0)" "libqt6gui6 (>= 6.4.0)" "libqt6widgets6 (>= 6.4.0)"
  "libqt6sql6 (>= 6.4.0)" libqt6sql6-sqlite "libqt6network6 (>= 6.4.0)"
  "libqt6multimedia6 (>= 6.4.0)" gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  "libespeak-ng1 (>= 1.51)" espeak-ng-data
  "libflite1 (>= 2.2)"
  "libmp3lame0 (>= 3.100)" "libsndfile1 (>= 1.0.20)" "libsoxr0 (>= 0.1.0)" libxcb1
  "libtag1v5 (>= 1.13)" "libzip4 (>= 1.7.0)")
list(JOIN lexiphon_depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# festival runs as a program of its own when it is installed; xdg-utils opens
# the output folder in the file manager ("打开输出目录").
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "fonts-wqy-microhei, festival, festvox-us-slt-hts, festvox-kallpc16k, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS lame)
include(CPack)
