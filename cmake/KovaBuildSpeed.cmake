# How the tree builds fast: precompiled headers shared by whole classes of
# targets, and unity builds of the libraries. Applied once, after every folder
# has defined its targets (see kova_speed_setup at the end of the top
# CMakeLists.txt), so that no folder has to ask for it.

option(KOVA_PCH "Precompiled Qt headers shared by the libraries and tests" ON)
option(KOVA_UNITY "Unity builds of the libraries" ON)

# The linker. Every test is its own executable with debug information, and
# the default linker spends about 2 s on each (most of a warm build); mold
# links one in about 0.3 s, lld in about 0.5 s. scripts/install-deps installs
# mold; without either the default linker is used.
set(KOVA_LINKER "" CACHE STRING "Linker for -fuse-ld (empty: mold, else lld, when found)")
if(NOT KOVA_LINKER)
  find_program(KOVA_MOLD_PROGRAM mold)
  find_program(KOVA_LLD_PROGRAM ld.lld)
  if(KOVA_MOLD_PROGRAM)
    set(KOVA_LINKER mold)
  elseif(KOVA_LLD_PROGRAM)
    set(KOVA_LINKER lld)
  endif()
endif()
if(KOVA_LINKER)
  add_link_options("-fuse-ld=${KOVA_LINKER}")
  message(STATUS "Linking with ${KOVA_LINKER}")
endif()

# moc runs through a result cache shared by every clone (cmake/moc-cache):
# the compiler cache covers the compiles, but moc ran again for every file of
# a fresh clone, half the CPU of a warm build.
option(KOVA_MOC_CACHE "Run moc through cmake/moc-cache" ON)
# The system's own python3: a version manager's shim costs every start.
find_program(KOVA_MOC_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(KOVA_MOC_PYTHON python3)
if(KOVA_MOC_CACHE AND KOVA_MOC_PYTHON AND TARGET Qt5::moc)
  get_target_property(kova_moc Qt5::moc LOCATION)
  set(KOVA_MOC_WRAPPER "${CMAKE_BINARY_DIR}/kova-moc")
  file(WRITE "${KOVA_MOC_WRAPPER}"
    "#!/bin/sh\nexec \"${KOVA_MOC_PYTHON}\" -S -E \"${PROJECT_SOURCE_DIR}/cmake/moc-cache\" "
    "\"${PROJECT_SOURCE_DIR}\" \"${CMAKE_BINARY_DIR}\" \"${kova_moc}\" \"$@\"\n")
  file(CHMOD "${KOVA_MOC_WRAPPER}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
else()
  set(KOVA_MOC_WRAPPER "")
endif()

# Targets that opt out name themselves here: kova_no_pch(target "why").
function(kova_no_pch target why)
  set_property(TARGET ${target} PROPERTY KOVA_NO_PCH "${why}")
endfunction()

# A source that breaks in a unity build stays on its own:
# kova_no_unity(file... WHY "why").
function(kova_no_unity)
  cmake_parse_arguments(K "" "WHY" "" ${ARGN})
  if(NOT K_WHY)
    message(FATAL_ERROR "kova_no_unity: say WHY the file cannot share a unity source")
  endif()
  set_source_files_properties(${K_UNPARSED_ARGUMENTS} DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# One object library per class of target carries that class's precompiled
# header; the others reuse it. Its flags must be those of its users: the
# project's warnings and definitions, position-independent code of the same
# kind (libraries -fPIC, tests -fPIE), and the same Qt modules' definitions.
function(_kova_pch_owner name kind header)
  if(kind STREQUAL "EXECUTABLE")
    # An object library compiled as an executable's objects are: -fPIE.
    add_library(${name} OBJECT "${PROJECT_SOURCE_DIR}/cmake/pch/pch.cpp")
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF
      COMPILE_OPTIONS "-fPIE")
  else()
    add_library(${name} OBJECT "${PROJECT_SOURCE_DIR}/cmake/pch/pch.cpp")
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
  _kova_common(${name})
  target_link_libraries(${name} PRIVATE ${ARGN})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/pch")
  # Named with <>, so the generated header that includes it is the same text
  # in every clone.
  target_precompile_headers(${name} PRIVATE "<${header}>")
endfunction()

function(_kova_use_pch target owner)
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/pch")
  target_precompile_headers(${target} REUSE_FROM ${owner})
endfunction()

function(kova_speed_setup)
  _kova_all_targets("${PROJECT_SOURCE_DIR}" all)
  get_property(tests GLOBAL PROPERTY KOVA_TEST_TARGETS)
  if(KOVA_PCH)
    _kova_pch_owner(kova_pch_core LIBRARY pch_core.h Qt5::Core)
    _kova_pch_owner(kova_pch_ui LIBRARY pch_ui.h Qt5::Widgets)
    _kova_pch_owner(kova_pch_test EXECUTABLE pch_test.h Qt5::Test Qt5::Widgets Qt5::Network)
  endif()
  foreach(t IN LISTS all)
    get_target_property(ttype ${t} TYPE)
    get_target_property(imported ${t} IMPORTED)
    if(imported OR NOT ttype MATCHES "^(STATIC_LIBRARY|MODULE_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(srcs ${t} SOURCES)
    list(FILTER srcs INCLUDE REGEX "\\.cpp$")
    if(NOT srcs)
      continue()
    endif()
    get_target_property(automoc ${t} AUTOMOC)
    if(automoc AND KOVA_MOC_WRAPPER)
      set_target_properties(${t} PROPERTIES AUTOMOC_EXECUTABLE "${KOVA_MOC_WRAPPER}")
    endif()
    if(KOVA_UNITY AND NOT ttype STREQUAL "EXECUTABLE")
      set_target_properties(${t} PROPERTIES UNITY_BUILD ON)
    endif()
    # Only targets made by the project's functions have the flags the
    # precompiled headers were built with.
    get_target_property(nopch ${t} KOVA_NO_PCH)
    get_target_property(common ${t} KOVA_COMMON)
    if(NOT KOVA_PCH OR nopch OR NOT common)
      continue()
    endif()
    if(ttype STREQUAL "EXECUTABLE")
      if(t IN_LIST tests)
        _kova_use_pch(${t} kova_pch_test)
        # A test's moc file is nearly always empty (its classes are moc'd
        # into the test source itself): loading the precompiled header would
        # cost more than compiling it.
        get_target_property(bdir ${t} BINARY_DIR)
        set_source_files_properties("${bdir}/${t}_autogen/mocs_compilation.cpp"
          TARGET_DIRECTORY ${t} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    else()
      kova_link_closure(${t} reached)
      if("Qt5::Widgets" IN_LIST reached)
        _kova_use_pch(${t} kova_pch_ui)
      else()
        _kova_use_pch(${t} kova_pch_core)
      endif()
    endif()
  endforeach()
endfunction()
