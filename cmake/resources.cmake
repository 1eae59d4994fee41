# Data files linked into the program: each becomes a generated header declaring
# `std::span<const uint8_t> tvq::resources::<symbol>()` (include "resources/<symbol>.h")
# and a generated source holding the file's bytes, rebuilt when the file changes.
include_guard(GLOBAL)

set(TVQ_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/scripts/embed_resource.cmake)

function(tvq_embed_resource file symbol)
  if(NOT symbol MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "tvq_embed_resource: '${symbol}' is not an identifier")
  endif()
  get_filename_component(input ${file} ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
  set(out_dir ${PROJECT_BINARY_DIR}/generated/resources)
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
  target_sources(tvq_core PRIVATE ${out_dir}/${symbol}.cpp)
endfunction()

tvq_embed_resource(resources/sRGB-IEC61966-2.1.icc srgb_icc_profile)
