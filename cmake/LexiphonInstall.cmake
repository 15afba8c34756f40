# Installation rules shared by every program. A program's CMakeLists.txt calls
# lexiphon_install_program(<target>) once; the shared data (letters, demo
# files) is installed by packaging/CMakeLists.txt.
include(GNUInstallDirs)

set(LEXIPHON_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(LEXIPHON_ICON_SIZES 16 22 24 32 48 64 128 256)
set(LEXIPHON_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/lexiphon)
find_program(LEXIPHON_RSVG_CONVERT rsvg-convert)
if(NOT LEXIPHON_RSVG_CONVERT)
  message(WARNING "rsvg-convert not found (Debian librsvg2-bin): "
                  "the icons are installed as SVG only")
endif()

# The sizes a running window carries as its icon (compiled into the program).
set(LEXIPHON_WINDOW_ICON_SIZES 16 32 48 256)

# The icon packaging/icons/<name>.svg, as it is and rendered at build time to
# PNGs of every size in LEXIPHON_ICON_SIZES, into the hicolor icon theme; the
# program also gets the LEXIPHON_WINDOW_ICON_SIZES ones as the resources
# ":/icon/<size>x<size>/<name>.png" (widgets::setProgramIcon).
function(lexiphon_install_icon name)
  set(svg ${LEXIPHON_PACKAGING_DIR}/icons/${name}.svg)
  set(theme ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
  install(FILES ${svg} DESTINATION ${theme}/scalable/apps)
  if(NOT LEXIPHON_RSVG_CONVERT)
    return()
  endif()
  set(pngs)
  foreach(size IN LISTS LEXIPHON_ICON_SIZES)
    set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/${name}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${LEXIPHON_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${svg}
      DEPENDS ${svg} VERBATIM)
    install(FILES ${png} DESTINATION ${theme}/${size}x${size}/apps)
    list(APPEND pngs ${png})
  endforeach()
  add_custom_target(${name}_icons ALL DEPENDS ${pngs})
  set(window_pngs)
  foreach(size IN LISTS LEXIPHON_WINDOW_ICON_SIZES)
    list(APPEND window_pngs ${CMAKE_BINARY_DIR}/icons/${size}x${size}/${name}.png)
  endforeach()
  qt_add_resources(${name} ${name}_icon PREFIX /icon BASE ${CMAKE_BINARY_DIR}/icons
                   FILES ${window_pngs})
endfunction()

# lexiphon_install_program(<target>): installs the program into bin/; a window
# program (one with packaging/desktop/<target>.desktop) also gets its menu entry,
# its AppStream metainfo (packaging/metainfo/<target>.metainfo.xml) and its icon
# (packaging/icons/<target>.svg). Every program answers --version
# (platform/version); the install and package tests run it for each.
function(lexiphon_install_program target)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  add_dependencies(installables ${target})
  set_property(GLOBAL APPEND PROPERTY LEXIPHON_PROGRAMS ${target})
  set(entry ${LEXIPHON_PACKAGING_DIR}/desktop/${target}.desktop)
  if(EXISTS ${entry})
    install(FILES ${entry} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    # Installed under its component id, as AppStream looks for it.
    install(FILES ${LEXIPHON_PACKAGING_DIR}/metainfo/${target}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
            RENAME org.example.lexiphon.${target}.metainfo.xml)
    lexiphon_install_icon(${target})
    if(TARGET ${target}_icons)
      add_dependencies(installables ${target}_icons)
    endif()
  endif()
endfunction()

# lexiphon_install_manpage(<target> <summary>): the program's section 1 page,
# written at build time by help2man from its --help and --version with the
# sections of packaging/man/<target>.h2m and packaging/man/common.h2m
# (cmake/manpage.cmake), and installed gzipped.
find_program(LEXIPHON_HELP2MAN help2man)
if(NOT LEXIPHON_HELP2MAN)
  message(WARNING "help2man not found (Debian help2man): the manual pages are not made")
endif()
function(lexiphon_install_manpage target summary)
  if(NOT LEXIPHON_HELP2MAN)
    return()
  endif()
  set(page ${CMAKE_BINARY_DIR}/man/${target}.1)
  set(includes ${LEXIPHON_PACKAGING_DIR}/man/${target}.h2m ${LEXIPHON_PACKAGING_DIR}/man/common.h2m)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -DHELP2MAN=${LEXIPHON_HELP2MAN} -DPROGRAM=$<TARGET_FILE:${target}>
            -DSUMMARY=${summary} -DVERSION=${PROJECT_VERSION} "-DINCLUDES=${includes}"
            -DOUTPUT=${page} -P ${PROJECT_SOURCE_DIR}/cmake/manpage.cmake
    COMMAND gzip -9nf ${page}
    DEPENDS ${target} ${PROJECT_SOURCE_DIR}/cmake/manpage.cmake ${includes}
    COMMENT "Writing the manual page of ${target}" VERBATIM)
  add_custom_target(${target}_manpage ALL DEPENDS ${page}.gz)
  add_dependencies(installables ${target}_manpage)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

# Everything the install rules need built: `cmake --build build --target
# installables` before `cmake --install` (it builds nothing).
add_custom_target(installables)
