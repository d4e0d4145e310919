# Layers of the program. Each is one static library `lz_<layer>` built from
# src/common/<layer>/*.cpp, whose DEPS list exactly the layers its files include. Those lists
# draw a graph, not a line: a trunk with families side by side (users and blocks beside modular
# and io, ip_catalogue beside callserver, firmware beside both). The order here is one
# topological order of that graph (every layer after the layers it includes), which the test
# support, the tests and the sanitizer builds' layer lists follow.
set(LZ_LAYER_ORDER
  base core gui shell link diagnostics devtypes addressing programming views discovery aspects panels
  panel_catalogue modular users blocks receivers io ip ip_catalogue callserver
  firmware customisation program)

find_package(Boost 1.74 REQUIRED COMPONENTS serialization wserialization thread system)
find_package(Threads REQUIRED)

set(LZ_WARNINGS -Wall -Wextra -Wno-unused-parameter)
# The program's own code (the layers, the toolkit port, the program and its script host) turns
# warnings into errors when LZ_WERROR is on, as the normal CI build has it; tests, test support,
# tools and benchmarks keep them as warnings.
option(LZ_WERROR "Treat warnings as errors in the program's own code" OFF)
set(LZ_PROGRAM_WARNINGS ${LZ_WARNINGS})
if(LZ_WERROR)
  list(APPEND LZ_PROGRAM_WARNINGS -Werror)
endif()
# Tests, test support and tools that only drive tests are compiled without optimisation in a
# release build (with -O1 in a sanitizer build, below): they gain nothing from -O3, which
# costs far more compile time on their heavy template code. The program's libraries and the
# benchmarks keep the build type's flags.
option(LZ_UNITY_TESTS "Compile the test programs' files in batches" ON)
set(LZ_UNITY_BATCH 6 CACHE STRING "Test files per batch when LZ_UNITY_TESTS is on")
# -Wno-subobject-linkage: a batch includes the test files, so GCC takes a fixture in an
# anonymous namespace for one declared in a header.
# The libraries' sources are compiled in batches too: most of a layer's compile time is the
# same heavy headers (Boost.Serialization, Boost.Graph, the plant core) parsed once per file.
option(LZ_UNITY_LIBS "Compile each layer's sources in batches" ON)
set(LZ_UNITY_LIB_BATCH 8 CACHE STRING "Library sources per batch when LZ_UNITY_LIBS is on")
# Unoptimised in a normal build: a test program compiles in little more than half the time,
# and the tests run in about a minute and a half either way. Sanitizer builds keep -O1, which
# their checks need to run at a usable speed.
if(LZ_SANITIZE)
  set(LZ_TEST_OPT_LEVEL -O1)
else()
  set(LZ_TEST_OPT_LEVEL -O0)
endif()
# A unity batch includes its files by absolute path, so the compiler cache's direct mode never
# matches a batch of another checkout; its preprocessor mode can, given two options:
# -fpch-preprocess, so the preprocessed form names the precompiled header it uses, and
# -fmacro-prefix-map, so __FILE__ in the assertions is the path below the checkout (the cache
# hashes only the replacement of a prefix map, not the checkout's path).
set(LZ_TEST_OPTIONS ${LZ_WARNINGS} -Wno-subobject-linkage -fpch-preprocess "-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/="
    $<$<CONFIG:Release>:${LZ_TEST_OPT_LEVEL}>)

# Sanitizer builds compile everything with -O1 (after the build type's -O3): the usual level for
# them, and a third less compile time.
if(LZ_SANITIZE STREQUAL "address")
  add_compile_options(-O1 -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(LZ_SANITIZE STREQUAL "thread")
  add_compile_options(-O1 -fsanitize=thread)
  add_link_options(-fsanitize=thread)
endif()

# The layers that exist (a folder with its CMakeLists.txt and at least one source) and are
# selected, in dependency order.
function(lz_layer_dirs out)
  set(result "")
  foreach(layer IN LISTS LZ_LAYER_ORDER)
    file(GLOB layer_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/common/${layer}/*.cpp)
    if(EXISTS ${PROJECT_SOURCE_DIR}/src/common/${layer}/CMakeLists.txt AND layer_sources)
      if(NOT LZ_LAYERS OR layer IN_LIST LZ_LAYERS)
        list(APPEND result ${layer})
      endif()
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# A file that instantiates archive code (pointer serializers, export registrations, explicit
# instantiations for the plant archives) is compiled on its own: in a batch, what Boost
# registers for a class depends on which archive and export headers the files before it in the
# batch brought in, and classes came out unregistered.
function(lz_keep_archive_sources_apart)
  foreach(source IN LISTS ARGN)
    file(STRINGS ${source} archive_lines REGEX "boost/archive|export_implement|serialize_instances|boost/serialization/export")
    if(archive_lines)
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# lz_add_layer(<layer> [DEPS lz_x ...] [LIBS ...] [PCH header ...])
function(lz_add_layer layer)
  cmake_parse_arguments(A "" "" "DEPS;LIBS;PCH" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(lz_${layer} STATIC ${sources})
  target_include_directories(lz_${layer} PUBLIC ${PROJECT_SOURCE_DIR}/src/common)
  target_compile_options(lz_${layer} PRIVATE ${LZ_PROGRAM_WARNINGS})
  target_link_libraries(lz_${layer} PUBLIC ${A_DEPS} ${A_LIBS})
  set_target_properties(lz_${layer} PROPERTIES UNITY_BUILD ${LZ_UNITY_LIBS} UNITY_BUILD_BATCH_SIZE ${LZ_UNITY_LIB_BATCH})
  lz_keep_archive_sources_apart(${sources})
  if(A_PCH)
    target_precompile_headers(lz_${layer} PRIVATE ${A_PCH})
  endif()
endfunction()

# The test-support libraries (tests/support/<layer>/: the headless widget factory, fakes,
# generators) of the selected layers up to and including <layer>, as `lz_testsupport_<layer>`
# targets. Tests and tools link them; no library of the program does.
function(lz_testsupport_libs out layer)
  set(result "")
  foreach(l IN LISTS LZ_LAYER_ORDER)
    if(TARGET lz_testsupport_${l})
      list(APPEND result lz_testsupport_${l})
    endif()
    if(l STREQUAL layer)
      break()
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# lz_test_paths: the one object file that holds the checkout's path (lz_test::source_dir(),
# declared in tests/support/source_dir.hpp).
function(lz_test_paths_library)
  if(NOT TARGET lz_test_paths)
    add_library(lz_test_paths STATIC ${PROJECT_SOURCE_DIR}/tests/support/source_dir.cpp)
    target_include_directories(lz_test_paths PUBLIC ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(lz_test_paths PRIVATE LZ_SOURCE_DIR_PATH="${PROJECT_SOURCE_DIR}")
  endif()
endfunction()

# lz_add_test(<name> SOURCES ... DEPS ... [LABELS ...])
# One GoogleTest executable whose cases are registered with CTest one by one.
function(lz_add_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;LABELS;PCH" ${ARGN})
  add_executable(${name} ${A_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/private_config.cpp)
  set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/support/private_config.cpp PROPERTIES
                              SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
  target_compile_options(${name} PRIVATE ${LZ_TEST_OPTIONS})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # LZ_SOURCE_DIR comes from support/source_dir.hpp (with the precompiled header), its value from
  # one small library: a path on the command line would make every test file, and the
  # precompiled header, miss the compiler cache in any other checkout.
  lz_test_paths_library()
  target_link_libraries(${name} PRIVATE lz_test_paths)
  # GoogleTest's headers are parsed once per test program, not once per file.
  # Test files are compiled a few at a time in one translation unit: the heavy headers
  # (Boost.Serialization, the plant core, GoogleTest) are then parsed once per batch.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${LZ_UNITY_TESTS} UNITY_BUILD_BATCH_SIZE ${LZ_UNITY_BATCH})
  target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <gmock/gmock.h> <string> <vector> <memory> <map>
                            <functional> <algorithm> <support/source_dir.hpp> ${A_PCH})
  # Listing the cases of a sanitizer build on a loaded machine can take longer than the
  # default 5 s. NO_PRETTY_VALUES: a parameterised case keeps the name its suite gives it; the printed
  # parameter (raw bytes for a struct) would otherwise become part of the ctest name.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES
    PROPERTIES LABELS "${A_LABELS}" ENVIRONMENT "LZ_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# wxBase (no GUI) for the translation catalogues, and the GUI toolkit for src/wxport.
find_package(wxWidgets 3.2 QUIET COMPONENTS base)
if(wxWidgets_FOUND AND NOT TARGET lz_wxbase)
  add_library(lz_wxbase INTERFACE)
  target_include_directories(lz_wxbase SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(lz_wxbase INTERFACE ${wxWidgets_DEFINITIONS})
  target_compile_options(lz_wxbase INTERFACE ${wxWidgets_CXX_FLAGS})
  target_link_libraries(lz_wxbase INTERFACE ${wxWidgets_LIBRARIES})
endif()

include(${CMAKE_CURRENT_LIST_DIR}/layer_includes.cmake)

# Stops the configuration when a file of a layer includes a header of a layer its library does
# not list in its DEPS (a layer reached only through another's DEPS included all the same), or
# when a library lists a layer none of its files includes: each DEPS list is exactly the layers
# the library includes, so the libraries' graph is the include graph.
function(lz_check_layer_includes)
  lz_layer_dirs(layers)
  set(faults "")
  foreach(layer IN LISTS layers)
    get_target_property(links lz_${layer} LINK_LIBRARIES)
    set(listed "")
    foreach(link IN LISTS links)
      if(link MATCHES "^lz_(.+)$")
        list(APPEND listed ${CMAKE_MATCH_1})
      endif()
    endforeach()
    lz_layer_include_faults(layer_faults ${PROJECT_SOURCE_DIR} ${layer} LISTS ${listed} KNOWN ${LZ_LAYER_ORDER})
    list(APPEND faults ${layer_faults})
  endforeach()
  if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "A layer's DEPS differ from the layers its files include:\n  ${text}")
  endif()
endfunction()

# Stops the configuration when a library of the program or the program itself links test
# support (lz_testsupport_*) or compiles a file from tests/: test code never ships.
function(lz_check_program_without_test_support)
  lz_layer_dirs(layers)
  set(pending "")
  foreach(layer IN LISTS layers)
    list(APPEND pending lz_${layer})
  endforeach()
  foreach(t lz_wxport lumozefra)
    if(TARGET ${t})
      list(APPEND pending ${t})
    endif()
  endforeach()
  set(seen "")
  while(pending)
    list(POP_FRONT pending target)
    if(target IN_LIST seen OR NOT TARGET ${target})
      continue()
    endif()
    list(APPEND seen ${target})
    get_target_property(imported ${target} IMPORTED)
    if(imported)
      continue()
    endif()
    if(target MATCHES "^lz_testsupport_")
      message(FATAL_ERROR "The program links the test support ${target}")
    endif()
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(sources ${target} SOURCES)
      foreach(source IN LISTS sources)
        if(source MATCHES "^${PROJECT_SOURCE_DIR}/tests/")
          message(FATAL_ERROR "${target} compiles the test file ${source}")
        endif()
      endforeach()
      get_target_property(links ${target} LINK_LIBRARIES)
    else()
      set(links "")
    endif()
    get_target_property(interface_links ${target} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links interface_links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(TARGET "${link}")
        list(APPEND pending ${link})
      endif()
    endforeach()
  endwhile()
endfunction()
