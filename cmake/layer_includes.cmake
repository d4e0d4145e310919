# The layers a layer's files include, and the check that its library lists each of them.
# Usable at configure time and in script mode (cmake -P), so a test can run it on a small tree.

# lz_included_layers(<out> <source_dir> <layer> <known layers...>): the other layers whose headers
# the files of src/common/<layer> include ("<layer>/file.hpp"), each as "<layer>|<file>" for the
# first file that includes it.
function(lz_included_layers out source_dir layer)
  set(known ${ARGN})
  file(GLOB files ${source_dir}/src/common/${layer}/*.cpp ${source_dir}/src/common/${layer}/*.hpp)
  list(SORT files)
  set(result "")
  set(seen "")
  foreach(file IN LISTS files)
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([a-z_]+)/.*$" "\\1" included "${line}")
      if(included STREQUAL layer OR NOT included IN_LIST known OR included IN_LIST seen)
        continue()
      endif()
      list(APPEND seen ${included})
      file(RELATIVE_PATH relative ${source_dir} ${file})
      list(APPEND result "${included}|${relative}")
    endforeach()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# lz_layer_include_faults(<out> <source_dir> <layer> LISTS <layers the library lists...>
#                         KNOWN <every layer...>): one message per layer the files include and the
# library does not list, and one per layer the library lists and none of its files includes (a
# library lists exactly the layers it includes; a name in LISTS that is not a layer, such as a
# toolkit library, is not one of them).
function(lz_layer_include_faults out source_dir layer)
  cmake_parse_arguments(A "" "" "LISTS;KNOWN" ${ARGN})
  lz_included_layers(included ${source_dir} ${layer} ${A_KNOWN})
  set(result "")
  set(included_layers "")
  foreach(entry IN LISTS included)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 included_layer)
    list(GET parts 1 file)
    if(NOT included_layer IN_LIST A_LISTS)
      list(APPEND result "${file} includes the layer ${included_layer}, which lz_${layer} does not list in its DEPS")
    endif()
    list(APPEND included_layers ${included_layer})
  endforeach()
  foreach(listed IN LISTS A_LISTS)
    if(listed IN_LIST A_KNOWN AND NOT listed STREQUAL layer AND NOT listed IN_LIST included_layers)
      list(APPEND result "lz_${layer} lists the layer ${listed} in its DEPS, but no file of src/common/${layer} includes it")
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()
