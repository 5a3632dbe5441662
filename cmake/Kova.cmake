# Build helpers shared by every folder.

set(KOVA_WARNINGS -Wall -Wextra -Werror=return-type)
option(KOVA_WERROR "Treat warnings as errors" ON)
if(KOVA_WERROR)
  list(APPEND KOVA_WARNINGS -Werror)
endif()

set_property(GLOBAL PROPERTY KOVA_ENGINE_LIBRARIES "")
set_property(GLOBAL PROPERTY KOVA_TEST_TARGETS "")

function(_kova_common target)
  # -pthread for every object (it defines _REENTRANT), so that all share the
  # precompiled headers built with it.
  target_compile_options(${target} PRIVATE ${KOVA_WARNINGS} -pthread)
  set_property(TARGET ${target} PROPERTY KOVA_COMMON ON)
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_BYTEARRAY QT_NO_URL_CAST_FROM_STRING)
endfunction()

# kova_engine_library(name SOURCES ... [LIBS ...])
# An engine: records, parsers, database access, DSP, protocol code.
# It may link Qt Core, Network and Sql, never Widgets (checked at the end).
function(kova_engine_library name)
  cmake_parse_arguments(K "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${K_SOURCES})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  _kova_common(${name})
  target_link_libraries(${name} PUBLIC Qt5::Core ${K_LIBS})
  set_property(GLOBAL APPEND PROPERTY KOVA_ENGINE_LIBRARIES ${name})
endfunction()

# kova_ui_library(name SOURCES ... [LIBS ...]): widgets and dialogs of a folder.
function(kova_ui_library name)
  cmake_parse_arguments(K "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${K_SOURCES})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  _kova_common(${name})
  target_link_libraries(${name} PUBLIC Qt5::Widgets ${K_LIBS})
endfunction()

# A library loaded at run time: only its exported C functions leave it (hidden
# visibility, the static libraries' symbols kept inside, so that two loaded
# modules never bind to each other's copies), and every symbol it uses must
# be resolved at link time, so a missing library shows when it is built.
function(_kova_module name outdir)
  cmake_parse_arguments(K "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${K_SOURCES})
  _kova_common(${name})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY "${KOVA_OUTPUT_DIR}/${outdir}"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${name} PRIVATE ${K_LIBS})
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    target_link_options(${name} PRIVATE "LINKER:--exclude-libs,ALL" "LINKER:--no-undefined")
  endif()
endfunction()

# kova_mode_plugin(Name SOURCES ... LIBS ...): build/bin/plugins/Name.so
function(kova_mode_plugin name)
  _kova_module(${name} plugins ${ARGN})
endfunction()

# kova_cat_driver(Name SOURCES ... LIBS ...): build/bin/CatDLLs/Name.so
function(kova_cat_driver name)
  _kova_module(${name} CatDLLs ${ARGN})
endfunction()

# kova_add_test(name SOURCES ... LIBS ... [BERLIN])
# A QtTest executable, run by ctest through tests/run-isolated, which gives
# every run a fresh temporary HOME and XDG folders so that no test can touch
# a real user's settings or logbook. BERLIN adds a second run in TZ=Europe/Berlin.
# The folders a test reads (test data, the built program, test plug-ins) are
# found at run time ("tests/common/testdirs.h"), never compiled in.
function(kova_add_test name)
  cmake_parse_arguments(K "BERLIN" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${K_SOURCES})
  _kova_common(${name})
  set_property(GLOBAL APPEND PROPERTY KOVA_TEST_TARGETS ${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  kova_test_slots()
  # Every test sees the same definitions of the Qt modules that Qt Test's
  # headers ask for (Widgets, Network), so that all share one precompiled header.
  target_link_libraries(${name} PRIVATE Qt5::Test Qt5::Widgets Qt5::Network ${K_LIBS})
  add_test(NAME ${name}
    COMMAND bash "${PROJECT_SOURCE_DIR}/tests/run-isolated" $<TARGET_FILE:${name}>)
  if(K_BERLIN)
    add_test(NAME ${name}_berlin
      COMMAND bash "${PROJECT_SOURCE_DIR}/tests/run-isolated" $<TARGET_FILE:${name}>)
    set_tests_properties(${name}_berlin PROPERTIES ENVIRONMENT "TZ=Europe/Berlin")
  endif()
endfunction()

# A test's share of the machine, in slots of 1/KOVA_TEST_SLOTS_PER_CORE of a
# core: scripts/run-suite runs ctest with that many slots per core, and each
# test takes the slots its CPU seconds over its wall seconds ask for
# (tests/test-costs.txt, which counts the processes the test runs too: its
# sound server, display and peers), at least one. Most long tests wait on
# real time (a radio's replies, 15-second FT8 slots), so several share a
# core. A test the file does not name takes a whole core.
# Eighths of a core: a share rounds up to whole slots, and with quarters the
# many tests that wait (most of a minute on 1-2 s of CPU) held a quarter core
# each, so that ctest's slots ran out with the two cores 60 % busy.
# kova_test_slots() sets this for every test of the calling folder once it
# has been read; kova_add_test calls it.
set(KOVA_TEST_SLOTS_PER_CORE 8 CACHE STRING "ctest slots per core (scripts/run-suite)")
function(kova_test_slots)
  get_property(done DIRECTORY PROPERTY KOVA_TEST_SLOTS_SET)
  if(NOT done)
    set_property(DIRECTORY PROPERTY KOVA_TEST_SLOTS_SET TRUE)
    cmake_language(DEFER CALL _kova_test_slots_now)
  endif()
endfunction()

# At most KOVA_REALTIME_AT_ONCE real-time sound tests run at a time
# (scripts/run-suite gives ctest this resource file; a plain ctest run
# ignores it): their starts (a display, a sound server, a peer, the program)
# come in bursts at normal priority, and twelve side by side garbled the
# first characters a peer decoded; the suite's length stays the same, as the
# cores are shared with the computing tests either way.
set(KOVA_REALTIME_AT_ONCE 4 CACHE STRING "real-time sound tests at a time (scripts/run-suite)")
file(WRITE "${CMAKE_BINARY_DIR}/test-resources.json"
  "{\"version\": {\"major\": 1, \"minor\": 0},\n"
  " \"local\": [{\"sound\": [{\"id\": \"0\", \"slots\": ${KOVA_REALTIME_AT_ONCE}}]}]}\n")

# kova_realtime_audio_test(name timeout): a test that plays and captures
# through its own sound server (and home) in real time. A stream starved of
# the CPU misses its deadlines; its share comes from its cost, which counts
# its sound server's and peers' CPU too, so that the slots ctest hands out
# never add up to more than the machine has. A whole core each held two
# cores for the length of the longest such runs (three minutes of PSK31
# against a peer) while they used a twentieth of one.
# It keeps the normal priority; every other test runs at nice 10
# (tests/run-isolated), so that it yields to the stream's deadlines.
function(kova_realtime_audio_test name timeout)
  set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout})
  # Given to the test's environment with its name (_kova_test_slots_now),
  # after the folder has set its own ENVIRONMENT.
  set_property(TEST ${name} PROPERTY KOVA_REALTIME ON)
  kova_test_slots()
endfunction()

# kova_timing_test(name): a test that measures the program's own timing to
# the millisecond (CW keying edges). It keeps the normal priority as the
# real-time sound tests do, so that the computing tests at nice 10 cannot
# hold its thread off; it uses no sound server and takes none of their
# places.
function(kova_timing_test name)
  set_property(TEST ${name} PROPERTY KOVA_TIMING ON)
  kova_test_slots()
endfunction()

# kova_mesa_gl_test(name): a test that draws through Mesa's OpenGL driver in
# its own process (tests/common/with-xvfb). Under the sanitizers
# (scripts/sanitize-all) it runs without the leak check and records only
# the quick stack of each allocation: Mesa's llvmpipe compiles its shaders
# and registers their unwind tables with libgcc, and an allocation made
# while libgcc takes those tables in, unwound in full as the run does for
# every allocation, unwinds again under the lock libgcc holds, so the test
# hung for good; and the driver keeps a few blocks of its own from the first
# draw but is unloaded before the check at exit, so LeakSanitizer reports
# them with no module or function that a suppression could name.
# AddressSanitizer and UBSan stay on; an ordinary build reads nothing of
# this.
function(kova_mesa_gl_test name)
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT_MODIFICATION
    "ASAN_OPTIONS=string_append: detect_leaks=0 fast_unwind_on_malloc=1")
endfunction()

# Every test's own time limit times KOVA_TEST_TIME_SCALE: an instrumented
# build (scripts/sanitize-all) runs many times slower than the one the
# limits were set for.
set(KOVA_TEST_TIME_SCALE 1 CACHE STRING "factor for every test's own time limit (scripts/sanitize-all)")

function(_kova_test_slots_now)
  set(slots ${KOVA_TEST_SLOTS_PER_CORE})
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(t IN LISTS tests)
    set_property(GLOBAL APPEND PROPERTY KOVA_ALL_TESTS ${t})
    get_test_property(${t} TIMEOUT limit)
    if(limit AND NOT KOVA_TEST_TIME_SCALE EQUAL 1 AND limit MATCHES "^[0-9]+$")
      math(EXPR limit "${limit} * ${KOVA_TEST_TIME_SCALE}")
      set_tests_properties(${t} PROPERTIES TIMEOUT ${limit})
    endif()
    # The test's own name, for tests/run-isolated's CPU log.
    set_property(TEST ${t} APPEND PROPERTY ENVIRONMENT "KOVA_TEST_NAME=${t}")
    get_test_property(${t} KOVA_REALTIME realtime)
    if(realtime)
      set_property(TEST ${t} APPEND PROPERTY ENVIRONMENT "KOVA_TEST_REALTIME=1")
      set_tests_properties(${t} PROPERTIES RESOURCE_GROUPS "sound:1")
    endif()
    get_test_property(${t} KOVA_TIMING timing)
    if(timing)
      set_property(TEST ${t} APPEND PROPERTY ENVIRONMENT "KOVA_TEST_REALTIME=1")
    endif()
    get_test_property(${t} PROCESSORS given)
    if(given)
      continue()
    endif()
    get_property(cost GLOBAL PROPERTY KOVA_TEST_COST_${t})
    if(cost)
      list(GET cost 0 wall)
      list(GET cost 1 cpu)
      # Tenths of a second, so that integer arithmetic rounds up exactly
      # ("20" is twenty seconds, "2.0" two, "2.05" two).
      if(cpu MATCHES "^([0-9]+)\\.([0-9])")
        math(EXPR cpu10 "${CMAKE_MATCH_1} * 10 + ${CMAKE_MATCH_2}")
      else()
        math(EXPR cpu10 "${cpu} * 10")
      endif()
      math(EXPR wall10 "${wall} * 10")
      if(wall10 LESS 1)
        set(wall10 1)
      endif()
      math(EXPR share "(${slots} * ${cpu10} + ${wall10} - 1) / ${wall10}")
      if(share LESS 1)
        set(share 1)
      endif()
      math(EXPR most "2 * ${slots}")
      if(share GREATER most)
        set(share ${most})
      endif()
    else()
      set(share ${slots})
    endif()
    set_tests_properties(${t} PROPERTIES PROCESSORS ${share})
  endforeach()
endfunction()

# Everything a target links, directly or through what it links: project
# libraries and imported targets alike.
function(kova_link_closure target out)
  set(todo ${target})
  set(seen "")
  while(todo)
    list(POP_FRONT todo cur)
    if(cur IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${cur})
    if(TARGET ${cur})
      get_target_property(deps ${cur} INTERFACE_LINK_LIBRARIES)
      if(deps)
        foreach(d IN LISTS deps)
          string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" d "${d}")
          list(APPEND todo ${d})
        endforeach()
      endif()
      get_target_property(ttype ${cur} TYPE)
      if(NOT ttype STREQUAL "INTERFACE_LIBRARY")
        get_target_property(ldeps ${cur} LINK_LIBRARIES)
        if(ldeps)
          list(APPEND todo ${ldeps})
        endif()
      endif()
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Engines must stay drivable without a window: none may link Qt Widgets,
# directly or through another library.
function(kova_check_engine_layers)
  get_property(engines GLOBAL PROPERTY KOVA_ENGINE_LIBRARIES)
  foreach(lib IN LISTS engines)
    kova_link_closure(${lib} reached)
    foreach(cur IN ITEMS Qt5::Widgets Qt5::OpenGL Qt5::PrintSupport)
      if(cur IN_LIST reached)
        message(FATAL_ERROR "Engine library '${lib}' links ${cur}; move widget code into a _ui library.")
      endif()
    endforeach()
  endforeach()
endfunction()

# Every target the project defines, in every folder.
function(_kova_all_targets dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _kova_all_targets("${sub}" more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The project's own libraries that a target links directly.
function(_kova_project_links target out)
  set(result "")
  get_target_property(ttype ${target} TYPE)
  if(NOT ttype STREQUAL "INTERFACE_LIBRARY")
    get_target_property(deps ${target} LINK_LIBRARIES)
    if(deps)
      foreach(d IN LISTS deps)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" d "${d}")
        if(TARGET ${d} AND NOT d MATCHES "::")
          list(APPEND result ${d})
        endif()
      endforeach()
    endif()
  endif()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# The layer rule, checked at configure time:
# - no cycle among the project's libraries (a library never reaches itself
#   through what it links);
# - the composition root app_ui is linked only by the Kova4 executable and by
#   tests: no engine, window library, plug-in or driver reaches up into the
#   main window.
function(kova_check_layers)
  kova_check_engine_layers()
  _kova_all_targets("${PROJECT_SOURCE_DIR}" all)
  get_property(tests GLOBAL PROPERTY KOVA_TEST_TARGETS)
  set(libs "")
  foreach(t IN LISTS all)
    get_target_property(ttype ${t} TYPE)
    if(ttype MATCHES "^(STATIC|SHARED|MODULE|OBJECT)_LIBRARY$")
      list(APPEND libs ${t})
    endif()
    _kova_project_links(${t} direct)
    if("app_ui" IN_LIST direct AND NOT t STREQUAL "Kova4" AND NOT t IN_LIST tests)
      message(FATAL_ERROR "'${t}' links app_ui: only Kova4 and tests may; move what it needs into a lower library.")
    endif()
  endforeach()
  foreach(lib IN LISTS libs)
    _kova_project_links(${lib} todo)
    set(seen "")
    while(todo)
      list(POP_FRONT todo cur)
      if(cur STREQUAL lib)
        message(FATAL_ERROR "Library cycle: '${lib}' reaches itself; it links, directly or not: ${seen}. One of these links must go.")
      endif()
      if(cur IN_LIST seen)
        continue()
      endif()
      list(APPEND seen ${cur})
      _kova_project_links(${cur} next)
      list(APPEND todo ${next})
    endwhile()
  endforeach()
endfunction()
