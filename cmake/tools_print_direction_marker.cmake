# Draws resources/print_direction_marker.png; run by hand when the drawing changes.
add_executable(make_print_direction_marker EXCLUDE_FROM_ALL src/tools/make_print_direction_marker.cpp)
target_link_libraries(make_print_direction_marker PRIVATE PkgConfig::CORE_DEPS)
