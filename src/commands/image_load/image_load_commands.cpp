/*
 * Registers the commands that inspect an image file or make previews of it. load_image reads the
 * file's facts through read_image_info and answers them as one JSON object. The three preview
 * commands share preview_command, which splits each call in two: the path argument is checked
 * first, then a HeavyWork closure makes the data URLs and writes them as members of one object.
 */
#include "commands/command_args.h"
#include "commands/command_families.h"
#include "commands/image_load/image_info.h"
#include "commands/image_load/previews.h"

namespace tvq {
namespace {

// A preview command: reads `path`, then runs `make` on the command's own worker thread and
// answers an object of the data URLs it made.
template <typename Make, typename Write>
CommandSpec preview_command(std::string name, std::string lost_worker_text, Make make,
                            Write write) {
    // The name goes to heavy_command and into the lambda as separate copies; moving it into one
    // could empty the other, as the order in which arguments are evaluated is unspecified.
    return heavy_command(
        name, std::move(lost_worker_text),
        [name, make, write](AppContext&, const CommandArgs& args) -> Result<HeavyWork> {
            // A missing path fails here, before any work is created.
            auto path = required_arg<std::string>(args, name, "path");
            if (!path) return path.failure();
            // The work owns its path, make and write, so it holds no reference to args.
            return HeavyWork([path = std::move(path.value()), make, write]() -> CommandAnswer {
                auto made = make(path);
                if (!made) return made.failure();
                json::Writer w;
                w.begin_object();
                write(w, *made);
                w.end_object();
                return w.take();
            });
        });
}

}  // namespace

void register_image_load_commands(std::vector<CommandSpec>& table) {
    table.push_back(
        task_command("load_image", [](AppContext&, const CommandArgs& args) -> CommandAnswer {
            auto path = required_arg<std::string>(args, "load_image", "path");
            if (!path) return path.failure();
            auto info = read_image_info(*path);
            if (!info) return info.failure();
            return json::to_compact(*info);
        }));

    table.push_back(preview_command(
        "generate_thumbnail", "Thumbnail thread panicked",
        [](const std::string& path) { return make_thumbnail_and_preview(path); },
        [](json::Writer& w, const std::pair<std::string, std::string>& urls) {
            // Both strings have the same type, so a swap would still compile: first is the
            // thumbnail, second the source preview, as make_thumbnail_and_preview pairs them.
            w.member("thumbnailDataUrl", urls.first);
            w.member("sourcePreviewDataUrl", urls.second);
        }));
    table.push_back(preview_command(
        "generate_source_preview", "Source preview thread panicked",
        [](const std::string& path) { return make_source_preview(path); },
        [](json::Writer& w, const std::string& url) { w.member("sourcePreviewDataUrl", url); }));
    table.push_back(preview_command(
        "generate_filmstrip_thumbnail", "Thumbnail thread panicked",
        [](const std::string& path) { return make_filmstrip_thumbnail(path); },
        [](json::Writer& w, const std::string& url) { w.member("thumbnailDataUrl", url); }));
}

}  // namespace tvq
