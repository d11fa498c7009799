# The Debian package of the app, made by CPack from the install rules
# (scripts/package.sh). Its name, version, description and section are read
# from config/app.json, the file the app's built-in configuration is made
# from, so that the package and the running app name the same version. Its
# dependencies are computed from the binary's libraries by dpkg-shlibdeps.
# The desktop's databases (scheme handlers, icon cache) are brought up to
# date by the triggers of the packages that own them, so the package has no
# maintainer scripts.
include(${CMAKE_CURRENT_LIST_DIR}/debian-version.cmake)

set(app_json ${CMAKE_SOURCE_DIR}/config/app.json)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${app_json})
file(READ ${app_json} app_settings)
string(JSON package_name GET "${app_settings}" package name)
string(JSON package_summary GET "${app_settings}" package description)
string(JSON package_long_description GET "${app_settings}" bundle longDescription)
string(JSON package_section GET "${app_settings}" bundle linux deb section)
string(JSON product_name GET "${app_settings}" productName)
string(JSON semantic_version GET "${app_settings}" version)
tolva_debian_version("${semantic_version}" package_version)

set(TOLVA_PACKAGE_MAINTAINER "Tolva developers <developers@tolva.org>"
    CACHE STRING "The Maintainer field of the Debian package")

# The package's documents: the copyright and a changelog with one entry for
# the configured version (a package whose version has no Debian revision is
# its own upstream, and Debian wants its changelog as changelog.gz). The date
# is the build's, or SOURCE_DATE_EPOCH for a reproducible build.
set(doc ${CMAKE_BINARY_DIR}/packaging/doc)
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${packaging}/changelog.in ${doc}/changelog @ONLY)
execute_process(COMMAND gzip -9 --no-name --stdout ${doc}/changelog OUTPUT_FILE ${doc}/changelog.gz
                COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${packaging}/copyright ${doc}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package_name})

# The extended description as Debian shows it: lines of at most 79
# characters once CPack has indented each by one space.
string(REGEX MATCHALL "[^ ]+" words "${package_long_description}")
set(line "")
set(description_lines "")
foreach(word IN LISTS words)
  string(LENGTH "${line} ${word}" length)
  if(line AND length GREATER 78)
    string(APPEND description_lines "${line}\n")
    set(line "${word}")
  elseif(line)
    string(APPEND line " ${word}")
  else()
    set(line "${word}")
  endif()
endforeach()
string(APPEND description_lines "${line}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${package_name})
set(CPACK_PACKAGE_VERSION ${package_version})
set(CPACK_PACKAGE_CONTACT ${TOLVA_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${package_summary})
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${description_lines}")  # CPack puts the summary in front
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION ${package_section})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The spell checker of text fields falls back to German where the locale's
# languages have no dictionary.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hunspell-de-de")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Files and folders as Debian expects them whatever the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_OUTPUT_FILE_PREFIX package)
include(CPack)
