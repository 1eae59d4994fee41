# Data files linked into the program: each becomes a generated header declaring
# `std::span<const uint8_t> tvq::resources::<symbol>()` (include "resources/<symbol>.h")
# and a generated source holding the file's bytes, rebuilt when the file changes. Both belong
# to the core library `target` (e.g. tvq_processing): only it and the layers above see them.
include_guard(GLOBAL)

set(TVQ_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/scripts/embed_resource.cmake)

function(tvq_embed_resource target file symbol)
  if(NOT TARGET ${target})
    message(FATAL_ERROR "tvq_embed_resource: ${target} is not a library of the core")
  endif()
  if(NOT symbol MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "tvq_embed_resource: '${symbol}' is not an identifier")
  endif()
  get_filename_component(input ${file} ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
  set(out_dir ${PROJECT_BINARY_DIR}/generated/${target}/resources)
  file(MAKE_DIRECTORY ${out_dir})
  file(RELATIVE_PATH shown ${PROJECT_SOURCE_DIR} ${input})
  file(CONFIGURE OUTPUT ${out_dir}/${symbol}.h CONTENT
"#pragma once

#include <cstdint>
#include <span>

namespace tvq::resources {
// The bytes of ${shown}, embedded at build time.
std::span<const uint8_t> ${symbol}();
}  // namespace tvq::resources
")
  add_custom_command(
    OUTPUT ${out_dir}/${symbol}.cpp
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${out_dir}/${symbol}.cpp
            -DSYMBOL=${symbol} -P ${TVQ_EMBED_SCRIPT}
    DEPENDS ${input} ${TVQ_EMBED_SCRIPT}
    COMMENT "Embedding ${shown}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out_dir}/${symbol}.cpp)
  target_include_directories(${target} PUBLIC ${PROJECT_BINARY_DIR}/generated/${target})
endfunction()

tvq_embed_resource(tvq_codecs resources/sRGB-IEC61966-2.1.icc srgb_icc_profile)
