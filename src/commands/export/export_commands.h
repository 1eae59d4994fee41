#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "commands/command_table.h"

namespace tvq {

// The answer of an export stopped by cancel_export, which the page does not show.
inline constexpr std::string_view kExportCancelledAnswer = "__export_cancelled__";

// Sends "export-progress" {step, totalSteps 5, label}; a failed emission is ignored.
void emit_export_progress(AppContext& ctx, uint32_t step, std::string_view label);

}  // namespace tvq
