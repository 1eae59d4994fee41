# Benchmarks: every bench/<name>.cpp is a program bench_<name> that measures our code against
# the library floor in one run and prints both side by side. Built with the rest, never run by
# the tests; run them on an otherwise idle machine.
include_guard(GLOBAL)
file(GLOB TVQ_BENCH_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bench/*.cpp)
foreach(source ${TVQ_BENCH_SOURCES})
  get_filename_component(name ${source} NAME_WE)
  add_executable(bench_${name} ${source})
  # tests/ for the measures a benchmark shares with the tests (support/).
  target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(bench_${name} PRIVATE tvq_core)
  # Where a benchmark finds the scripts that make its inputs.
  target_compile_definitions(bench_${name} PRIVATE TVQ_BENCH_DIR="${PROJECT_SOURCE_DIR}/bench")
endforeach()
