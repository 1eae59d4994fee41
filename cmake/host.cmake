# The desktop host (GTK 3 + WebKitGTK 4.1), the page built by Vite and embedded Brotli-
# compressed, the program `tolvance`, and the host's own tests.

pkg_check_modules(HOST_DEPS REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1 libsoup-3.0 gio-unix-2.0)
find_program(TVQ_NPM npm REQUIRED)
find_program(TVQ_BROTLI brotli REQUIRED)

# The page: Vite builds ui/ into the build folder, then every file is compressed into a table.
set(TVQ_UI_DIR ${CMAKE_CURRENT_SOURCE_DIR}/ui)
set(TVQ_UI_DIST ${CMAKE_CURRENT_BINARY_DIR}/ui-dist)
set(TVQ_GENERATED ${CMAKE_CURRENT_BINARY_DIR}/generated)
file(GLOB_RECURSE TVQ_UI_INPUTS CONFIGURE_DEPENDS
  ${TVQ_UI_DIR}/src/* ${TVQ_UI_DIR}/public/*)
list(APPEND TVQ_UI_INPUTS ${TVQ_UI_DIR}/index.html ${TVQ_UI_DIR}/package.json
  ${TVQ_UI_DIR}/package-lock.json ${TVQ_UI_DIR}/vite.config.ts ${TVQ_UI_DIR}/tsconfig.json)
list(FILTER TVQ_UI_INPUTS EXCLUDE REGEX "\\.test\\.tsx?$")

add_custom_command(
  OUTPUT ${TVQ_UI_DIST}/index.html
  COMMAND sh -c "[ -d node_modules ] || npm ci --no-audit --no-fund --loglevel=error"
  COMMAND ${TVQ_NPM} exec --no -- vite build --logLevel warn --outDir ${TVQ_UI_DIST} --emptyOutDir
  WORKING_DIRECTORY ${TVQ_UI_DIR}
  DEPENDS ${TVQ_UI_INPUTS}
  COMMENT "Building the page with Vite"
  VERBATIM)

add_custom_command(
  OUTPUT ${TVQ_GENERATED}/ui_assets.cpp
  COMMAND ${CMAKE_COMMAND} -DMODE=assets -DDIR=${TVQ_UI_DIST} -DBROTLI=${TVQ_BROTLI}
          -DOUT=${TVQ_GENERATED}/ui_assets.cpp -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/scripts/embed_files.cmake
  DEPENDS ${TVQ_UI_DIST}/index.html ${CMAKE_CURRENT_SOURCE_DIR}/cmake/scripts/embed_files.cmake
  COMMENT "Compressing the page into the asset table"
  VERBATIM)

set(TVQ_WINDOW_ICON ${CMAKE_CURRENT_SOURCE_DIR}/resources/icons/window-icon-32.rgba)
add_custom_command(
  OUTPUT ${TVQ_GENERATED}/window_icon.cpp
  COMMAND ${CMAKE_COMMAND} -DMODE=blob -DFILE=${TVQ_WINDOW_ICON} -DNAME=kWindowIcon
          -DOUT=${TVQ_GENERATED}/window_icon.cpp -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/scripts/embed_files.cmake
  DEPENDS ${TVQ_WINDOW_ICON} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/scripts/embed_files.cmake
  VERBATIM)

file(GLOB_RECURSE TVQ_HOST_SOURCES CONFIGURE_DEPENDS src/host/*.cpp)
add_library(tvq_host STATIC ${TVQ_HOST_SOURCES} ${TVQ_GENERATED}/ui_assets.cpp
  ${TVQ_GENERATED}/window_icon.cpp)
target_include_directories(tvq_host PUBLIC src)
target_link_libraries(tvq_host PUBLIC tvq_core PkgConfig::HOST_DEPS)

add_executable(tolvance src/main.cpp)
target_link_libraries(tolvance PRIVATE tvq_host)

# Host tests: the display-free ones in ctest directly, the menu under a virtual display.
find_package(GTest REQUIRED)
include(GoogleTest)
enable_testing()
file(GLOB_RECURSE TVQ_HOST_TEST_SOURCES CONFIGURE_DEPENDS tests/host/*.cpp)
if(TVQ_HOST_TEST_SOURCES)
  add_executable(tvq_host_tests ${TVQ_HOST_TEST_SOURCES} tests/support/fake_context.cpp)
  target_include_directories(tvq_host_tests PRIVATE tests)
  target_compile_definitions(tvq_host_tests PRIVATE TVQ_UI_DIST="${TVQ_UI_DIST}")
  target_link_libraries(tvq_host_tests PRIVATE tvq_host GTest::gtest GTest::gtest_main)
  gtest_discover_tests(tvq_host_tests TEST_FILTER "-Display*" DISCOVERY_TIMEOUT 60)
  find_program(TVQ_XVFB_RUN xvfb-run)
  if(TVQ_XVFB_RUN)
    add_test(NAME host_display_tests
      COMMAND ${TVQ_XVFB_RUN} -a -s "-screen 0 1600x1000x24" $<TARGET_FILE:tvq_host_tests>
              --gtest_filter=Display*)
  endif()
endif()
