/*
 * Works out, for a batch of images, which canvas settings each job uses and where each result is
 * written. resolve_batch_job_config picks the settings, batch_output_path turns them into a
 * descriptive file name, and assign_batch_outputs makes the resulting paths distinct from each
 * other and from the inputs. That last step needs the paths of the whole batch at once, since jobs
 * with the same stem and settings produce the same name.
 */
#include "commands/batch/batch_jobs.h"

#include <filesystem>
#include <set>
#include <system_error>

#include "commands/export/print_file.h"
#include "commands/image_load/order_metadata.h"
#include "utils/numbers.h"
#include "utils/paths.h"
#include "utils/utf8.h"

namespace tvq {
namespace {

namespace fs = std::filesystem;

std::string_view method_word(WrapMethod::Kind kind) {
    switch (kind) {
        case WrapMethod::Kind::Mirror:
            return "mirror";
        case WrapMethod::Kind::SolidColor:
            return "color";
        case WrapMethod::Kind::Stretch:
            return "stretch";
        case WrapMethod::Kind::AverageColor:
            return "average";
        case WrapMethod::Kind::ImageWrap:
            return "imagewrap";
    }
    // Reached only for a value outside the enumerators, so the file name still gets a word.
    return "mirror";
}

// The file a path names once the file system has resolved what it can of it.
std::string file_key(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(path), ec);
    if (ec) p = fs::path(path);
    // Resolves links in the part of the path that exists, so an output not yet written also gets a
    // key. "/a/b/../c.jpg" and "/a/c.jpg" give the same key when b is a plain directory. If
    // resolving fails, the path is only tidied as text.
    fs::path resolved = fs::weakly_canonical(p, ec);
    return (ec ? p.lexically_normal() : resolved).string();
}

// "name_2.ext" for "name.ext" (the extension as the path rules find it).
std::string with_suffix(const std::string& path, unsigned n) {
    const fs::path p(path);
    const std::string file = p.filename().string();
    const auto ext = path_extension(file);
    // Cuts off the extension and its dot: "photo.jpg" has 9 characters, 9 - 3 - 1 = 5 leaves
    // "photo", and suffix 2 gives "photo_2.jpg". A name without an extension just gets the suffix.
    const std::string stem = ext ? file.substr(0, file.size() - ext->size() - 1) : file;
    const std::string name = stem + "_" + uint_text(n) + (ext ? "." + *ext : "");
    return (p.parent_path() / name).string();
}

}  // namespace

const json::RecordDef<BatchJob>& record_def(json::Type<BatchJob>) {
    static const json::RecordDef<BatchJob> def{
        "BatchJob",
        {
            json::field("inputPath", &BatchJob::input_path),
            json::field("outputDir", &BatchJob::output_dir),
            json::field("orientation", &BatchJob::orientation).or_default(std::nullopt),
            json::field("config", &BatchJob::config).or_default(std::nullopt),
        }};
    return def;
}

// A job's own config replaces the batch config entirely, and the order metadata is then not read.
// Otherwise only the two dimensions come from the order, if it has one, and the rest from the
// batch.
CanvasConfig resolve_batch_job_config(const BatchJob& job, const CanvasConfig& batch_config) {
    if (job.config) return *job.config;
    CanvasConfig config = batch_config;
    if (auto order = read_order_metadata(job.input_path)) {
        config.width_mm = order->width_mm;
        config.height_mm = order->height_mm;
    }
    return config;
}

// An input "a.png" at 600 by 400 mm with mirrored edges becomes "a_canvas_600x400_mirror." plus
// the export extension. An empty `output_dir` gives the bare name.
std::string batch_output_path(const std::string& input_path, const std::string& output_dir,
                              const CanvasConfig& config, const ExportConfig& export_config) {
    std::string name = path_file_stem_or(input_path, "output");
    name += "_canvas_";
    name += uint_text(saturate_cast<uint32_t>(config.width_mm));
    name += "x";
    name += uint_text(saturate_cast<uint32_t>(config.height_mm));
    name += "_";
    name += method_word(config.wrap_method.kind);
    name += ".";
    name += export_file_extension(export_config.format);
    if (output_dir.empty()) return utf8_lossy(name);
    return path_text(fs::path(output_dir) / name);
}

std::vector<std::string> assign_batch_outputs(const std::vector<std::string>& input_paths,
                                              const std::vector<std::string>& paths) {
    std::set<std::string> taken;
    // The inputs are reserved first, so no result can overwrite a source image of the batch.
    for (const auto& input : input_paths) taken.insert(file_key(input));
    std::vector<std::string> out;
    out.reserve(paths.size());
    for (const auto& path : paths) {
        if (path.empty()) {
            // An empty path keeps its place, so that out[i] always belongs to paths[i].
            out.emplace_back();
            continue;
        }
        std::string chosen = path;
        // The insert both tests and reserves a key. Suffixes are added to the original path, so
        // three jobs wanting "a.jpg" get "a.jpg", "a_2.jpg" and "a_3.jpg", not "a_2_3.jpg".
        for (unsigned n = 2; !taken.insert(file_key(chosen)).second; ++n) {
            chosen = with_suffix(path, n);
        }
        out.push_back(std::move(chosen));
    }
    return out;
}

}  // namespace tvq
