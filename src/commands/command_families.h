#pragma once

#include <vector>

#include "commands/command_table.h"

namespace tvq {

// Each command family appends its commands to the table. Declare a family's registration
// function here and call it from command_table().

// ping, get_app_info, the menu commands, take_pending_open_files (commands/app.cpp).
void register_app_commands(std::vector<CommandSpec>& table);
// check_for_updates (commands/update_check.cpp).
void register_update_check_commands(std::vector<CommandSpec>& table);

// load_settings, save_settings, add_recent_file, get_recent_files (commands/settings.cpp).
void register_settings_commands(std::vector<CommandSpec>& table);

// list_presets, save_preset, delete_preset (commands/presets.cpp).
void register_preset_commands(std::vector<CommandSpec>& table);

// list_, save_, delete_calibration_profile(s), set_calibration_profile_orientation
// (commands/calibration_profiles.cpp).
void register_calibration_profile_commands(std::vector<CommandSpec>& table);
// export_calibration_pattern (commands/calibration.cpp).
void register_calibration_commands(std::vector<CommandSpec>& table);

// prepare_canvas (commands/canvas_prepare.cpp).
void register_canvas_prepare_commands(std::vector<CommandSpec>& table);

// export_triptych (commands/export/triptych_export.cpp).
void register_triptych_commands(std::vector<CommandSpec>& table);

// check_quality (commands/quality_check.cpp).
void register_quality_commands(std::vector<CommandSpec>& table);
// load_image, generate_thumbnail, generate_source_preview, generate_filmstrip_thumbnail
// (commands/image_load/image_load_commands.cpp).
void register_image_load_commands(std::vector<CommandSpec>& table);

// list_logos, upload_logo, update_logo, delete_logo (commands/logo/logo_commands.cpp).
void register_logo_commands(std::vector<CommandSpec>& table);
// export_canvas, cancel_export (commands/export/export_commands.cpp).
void register_export_commands(std::vector<CommandSpec>& table);

// batch_process (commands/batch/batch_process.cpp).
void register_batch_commands(std::vector<CommandSpec>& table);

// calculate_panel_arrangement, prepare_assembly_view, export_multi_panel
// (commands/multi_panel/multi_panel_commands.cpp).
void register_multi_panel_commands(std::vector<CommandSpec>& table);

// list_, save_, delete_collage_template(s) (commands/collage/collage_template_commands.cpp).
void register_collage_template_commands(std::vector<CommandSpec>& table);
// prepare_collage_preview, export_collage (commands/collage/collage_preview.cpp,
// collage_export.cpp).
void register_collage_commands(std::vector<CommandSpec>& table);

}  // namespace tvq
