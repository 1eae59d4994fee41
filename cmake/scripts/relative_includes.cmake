# Refuses an include written with "../" anywhere under DIR: such a path is looked up beside the
# including file, past the layer's own include folder, so it would reach a layer above unseen by
# the layer check. Touches STAMP when every file passes. Run with cmake -P.
file(GLOB_RECURSE sources "${DIR}/*.h" "${DIR}/*.cpp")
list(SORT sources)
set(found "")
foreach(source ${sources})
  file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\./")
  foreach(line ${lines})
    file(RELATIVE_PATH name "${DIR}/.." "${source}")
    string(APPEND found "  ${name}: ${line}\n")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "Includes must name the layer's folder, not a path with \"../\":\n${found}")
endif()
file(TOUCH "${STAMP}")
