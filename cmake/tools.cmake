# Developer tools built beside the program.
add_executable(tvq-invoke src/tools/tvq_invoke.cpp)
target_link_libraries(tvq-invoke PRIVATE tvq_core)

add_test(NAME tvq_invoke_cli
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/tools/tvq_invoke_test.sh $<TARGET_FILE:tvq-invoke>)
add_test(NAME tvq_invoke_stores_across_processes
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/tools/stores_across_processes_test.sh $<TARGET_FILE:tvq-invoke>)
