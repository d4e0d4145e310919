# The include check of the layers on a small tree: a file including a layer its library does not
# list is named, a listed layer, the layer's own headers, system headers and a commented-out
# include are not; a listed layer no file includes is named too, a listed name that is no layer
# is not. Run as cmake -DSOURCE_DIR=<project> -DWORK_DIR=<folder> -P <this file>.
cmake_minimum_required(VERSION 3.25)
include(${SOURCE_DIR}/cmake/layer_includes.cmake)

set(tree ${WORK_DIR}/tree)
file(REMOVE_RECURSE ${tree})
file(WRITE ${tree}/src/common/alpha/listed.cpp "#include \"alpha/own.hpp\"\n#include <vector>\n#include \"gamma/g.hpp\"\n")
file(WRITE ${tree}/src/common/alpha/stray.hpp "#pragma once\n// #include \"delta/d.hpp\"\n  #  include \"beta/b.hpp\"\n#include \"beta/c.hpp\"\n")
file(WRITE ${tree}/src/common/alpha/unknown.cpp "#include \"support/restore.hpp\"\n")

set(failures "")
function(expect what actual expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    set(failures "${failures}\n${what}:\n  got      '${actual}'\n  expected '${expected}'" PARENT_SCOPE)
  endif()
endfunction()

lz_layer_include_faults(faults ${tree} alpha LISTS gamma KNOWN alpha beta gamma delta)
expect("a layer the library does not list" "${faults}"
       "src/common/alpha/stray.hpp includes the layer beta, which lz_alpha does not list in its DEPS")
lz_layer_include_faults(faults ${tree} alpha LISTS gamma beta KNOWN alpha beta gamma delta)
expect("every included layer listed" "${faults}" "")
lz_layer_include_faults(faults ${tree} alpha LISTS gamma beta delta wxbase KNOWN alpha beta gamma delta)
expect("a listed layer no file includes (the commented-out include does not count)" "${faults}"
       "lz_alpha lists the layer delta in its DEPS, but no file of src/common/alpha includes it")
lz_layer_include_faults(faults ${tree} alpha LISTS delta KNOWN alpha beta gamma delta)
expect("both ways at once" "${faults}"
       "src/common/alpha/listed.cpp includes the layer gamma, which lz_alpha does not list in its DEPS;\
src/common/alpha/stray.hpp includes the layer beta, which lz_alpha does not list in its DEPS;\
lz_alpha lists the layer delta in its DEPS, but no file of src/common/alpha includes it")
lz_included_layers(included ${tree} alpha alpha beta gamma delta)
expect("the included layers, first file each" "${included}"
       "gamma|src/common/alpha/listed.cpp;beta|src/common/alpha/stray.hpp")

file(REMOVE_RECURSE ${tree})
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
