# libFuzzer targets for every reader of outside input (tests/fuzz/<name>_fuzz.cpp becomes
# fuzz_<name>) and the program that writes their seed corpus. Built only with -DTVQ_FUZZ=ON
# and clang, with the whole build under -fsanitize=fuzzer-no-link,address,undefined (set by
# scripts/fuzz); never part of the tests.
option(TVQ_FUZZ "Build the libFuzzer targets (needs clang and the sanitizer flags)" OFF)
if(NOT TVQ_FUZZ)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "TVQ_FUZZ needs clang (libFuzzer); configure with CMAKE_CXX_COMPILER=clang++")
endif()

set(TVQ_FUZZ_SUPPORT ${PROJECT_SOURCE_DIR}/tests/support/image_files.cpp)
file(GLOB TVQ_FUZZ_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/fuzz/*_fuzz.cpp)
set(TVQ_FUZZ_TARGETS)
foreach(source ${TVQ_FUZZ_SOURCES})
  get_filename_component(name ${source} NAME_WE)
  string(REGEX REPLACE "_fuzz$" "" name ${name})
  add_executable(fuzz_${name} ${source})
  target_include_directories(fuzz_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(fuzz_${name} PRIVATE tvq_core)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  list(APPEND TVQ_FUZZ_TARGETS fuzz_${name})
endforeach()

add_executable(fuzz_seeds ${PROJECT_SOURCE_DIR}/tests/fuzz/make_seeds.cpp ${TVQ_FUZZ_SUPPORT})
target_include_directories(fuzz_seeds PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(fuzz_seeds PRIVATE tvq_core)

add_custom_target(fuzz_all DEPENDS ${TVQ_FUZZ_TARGETS} fuzz_seeds)
