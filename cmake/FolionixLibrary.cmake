include(CMakePackageConfigHelpers)
include(GenerateExportHeader)
include(GNUInstallDirs)

# One of the program's shared libraries, installed as a CMake package:
#   folionix_library(Name SOURCES … HEADERS … [DEPENDS OtherPackage …])
# gives the target Name and its alias Name::Name, the export header <name>_export.h (NAME_EXPORT),
# VERSION from the project and SOVERSION 0, hidden symbols, and installs the library, the HEADERS
# and the export header in include/<name> (also reachable as <name>/Header.h), and
# lib/cmake/Name/NameConfig.cmake, which finds Qt6 Widgets and each of DEPENDS.
function(folionix_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;HEADERS;DEPENDS" ${ARGN})
  string(TOLOWER ${name} lower)
  string(TOUPPER ${name} upper)
  add_library(${name} SHARED ${ARG_SOURCES})
  add_library(${name}::${name} ALIAS ${name})
  generate_export_header(${name} BASE_NAME ${upper} EXPORT_FILE_NAME ${CMAKE_CURRENT_BINARY_DIR}/${lower}_export.h)
  target_include_directories(${name} PUBLIC
    $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}>
    $<BUILD_INTERFACE:${CMAKE_CURRENT_BINARY_DIR}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/${lower}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_link_libraries(${name} PUBLIC Qt6::Widgets)
  set_target_properties(${name} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION 0 AUTOMOC ON
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  folionix_warnings(${name})

  install(TARGETS ${name} EXPORT ${name}Targets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${ARG_HEADERS} ${CMAKE_CURRENT_BINARY_DIR}/${lower}_export.h
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${lower})
  set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/${name})
  install(EXPORT ${name}Targets NAMESPACE ${name}:: DESTINATION ${package_dir})
  set(FOLIONIX_PACKAGE ${name})
  set(FOLIONIX_PACKAGE_DEPENDS ${ARG_DEPENDS})
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/FolionixLibraryConfig.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/${name}Config.cmake INSTALL_DESTINATION ${package_dir})
  write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/${name}ConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${name}Config.cmake ${CMAKE_CURRENT_BINARY_DIR}/${name}ConfigVersion.cmake
    DESTINATION ${package_dir})
endfunction()
