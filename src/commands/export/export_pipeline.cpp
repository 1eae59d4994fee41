#include "commands/export/export_pipeline.h"

#include <filesystem>
#include <new>
#include <system_error>
#include <utility>

#include "codecs/image_decode.h"
#include "codecs/source_profile.h"
#include "commands/export/export_geometry.h"
#include "commands/export/export_timing.h"
#include "commands/export/print_canvas.h"
#include "commands/export/print_tail.h"
#include "commands/image_load/heic.h"
#include "commands/image_load/order_metadata.h"
#include "utils/atomic_file.h"
#include "utils/memory_budget.h"
#include "utils/numbers.h"

namespace tvq {
namespace {

bool cancelled(const std::atomic<bool>* cancel) {
    return cancel != nullptr && cancel->load();
}

std::string megabytes_text(uint64_t bytes) {
    return uint_text((bytes + (1u << 20) - 1) >> 20) + " MB";
}

Result<DecodedExport, ExportError> decode_source(const ExportJob& job,
                                                 const std::atomic<bool>* cancel,
                                                 bool stream_rows) {
    using Kind = ExportError::Kind;
    DecodedExport d;
    d.label = job.print.label;
    if (auto order = read_order_metadata(job.image_path)) {
        d.label = edge_label_with_order(std::move(d.label), order->order, order->item);
    }

    // "export_impl" is the name timing lines have always given this pipeline.
    d.timing.reset(new ExportTiming(start_export_timing("export_impl", job.file_name)));
    ExportTiming& timing = *d.timing;

    // A HEIC source is read through its JPEG copy, like every other input.
    auto readable = resolve_readable_path(job.image_path);
    if (!readable) return export_error(Kind::OpenImage, readable.error());
    // One read of the source serves its colour profile and its pixels.
    SourceFile file = read_source_file(*readable);
    d.icc = source_icc_profile(file);
    mark_export_phase(timing, "icc");

    if (cancelled(cancel)) return export_error(Kind::Cancelled);
    if (std::error_code ec; std::filesystem::equivalent(job.image_path, job.print.output, ec)) {
        // The print would take the place of the only copy of the photograph.
        return export_error(Kind::Write, "the output file is the source image itself");
    }
    // A device or FIFO at the output path is refused before any work, not after it.
    if (auto target = check_write_target(job.print.output); !target) {
        return export_error(Kind::Write, target.error());
    }
    // Always in full: a scaled DCT decode aliases fine detail, however much larger than the
    // picture it stays. A JPEG read as it goes is resampled while it is decoded.
    if (stream_rows) d.stream = stream_source_image(file);
    if (d.stream) {
        d.full_width = d.stream->rows->image().width;
        d.full_height = d.stream->rows->image().height;
        mark_export_phase(timing, "decode");
        return d;
    }
    auto decoded = open_source_image(file);
    file.close();
    if (!decoded) return export_error(Kind::OpenImage, decoded.error());
    d.source = to_rgb(std::move(decoded).value());
    mark_export_phase(timing, "decode");
    d.full_width = d.source.width;
    d.full_height = d.source.height;
    return d;
}

// The sheet from a source decoded whole, or from one still being decoded; a stream that fails
// midway (its rows then not the file's) is decoded again by the codec's branch, as a whole
// decode that fails is.
Result<RgbImage, ExportError> compose_sheet(const ExportJob& job, DecodedExport& d,
                                            SourceRegion region, const ExportGeometry& g,
                                            const std::function<void()>& resampled) {
    if (!d.stream) {
        return compose_print_sheet(d.source, region, job.print.canvas.wrap_method, g,
                                   job.print.feather, resampled);
    }
    JpegRowStream& rows = *d.stream->rows;
    RgbImage sheet =
        compose_print_sheet(rows.image(), region, job.print.canvas.wrap_method, g,
                            job.print.feather, resampled, [&](uint32_t n) { rows.wait_rows(n); });
    const Status streamed = rows.finish();
    const std::string path = d.stream->file->path;  // the JPEG read (a HEIC's copy)
    d.stream.reset();
    if (streamed) return sheet;
    sheet = RgbImage{};
    auto decoded = decode_image_file(path);
    if (!decoded) return export_error(ExportError::Kind::OpenImage, decoded.error());
    d.source = to_rgb(std::move(decoded).value());
    if (d.source.width != d.full_width || d.source.height != d.full_height) {
        return export_error(ExportError::Kind::OpenImage, streamed.error());
    }
    return compose_print_sheet(d.source, region, job.print.canvas.wrap_method, g, job.print.feather,
                               resampled);
}

Result<ExportResult, ExportError> finish(const ExportJob& job, DecodedExport d,
                                         const std::atomic<bool>* cancel,
                                         const ExportProgress& progress) {
    using Kind = ExportError::Kind;
    ExportTiming& timing = *d.timing;
    const auto crop = export_crop(job.crop, d.full_width, d.full_height, job.print.canvas.width_mm,
                                  job.print.canvas.height_mm);
    if (!crop) return export_error(Kind::InvalidCrop);

    progress(2, kStepScaling);
    if (cancelled(cancel)) return export_error(Kind::Cancelled);
    auto sized = export_geometry(job.print.canvas, crop->width, crop->height,
                                 job.print.factor_length, job.print.factor_width,
                                 job.print.crosswise, job.print.export_config.format);
    if (!sized) return sized.failure();
    const ExportGeometry g = sized.value();
    // The source's memory is already taken; what follows must fit beside it.
    const uint64_t needed = export_peak_bytes(g, 0, job.print.crosswise);
    if (!fits_available_memory(needed)) {
        return export_error(Kind::OutOfMemory, "a canvas of " + uint_text(g.canvas_width) + " x " +
                                                   uint_text(g.canvas_height) + " pixels needs " +
                                                   megabytes_text(needed));
    }
    const SourceRegion region{double(crop->x), double(crop->y), double(crop->width),
                              double(crop->height)};
    auto composed = compose_sheet(job, d, region, g, [&] { mark_export_phase(timing, "resize"); });
    if (!composed) return composed.failure();
    RgbImage canvas = std::move(composed).value();
    // The wrap is composed straight into the white sheet, so its phase holds the paste too.
    mark_export_phase(timing, "wrap");
    mark_export_phase(timing, "compose");

    progress(3, kStepMarkers);
    // A logo that cannot be read is left out without a message.
    std::optional<DecodedImage> logo;
    if (job.print.logo) {
        if (auto logo_image = open_full_image(job.print.logo->file_path)) {
            logo = std::move(logo_image).value();
        }
    }
    PrintTail tail = print_tail(job.print, {.geometry = g,
                                            .page = job.print.canvas,
                                            .icc = d.icc,
                                            .output_path = job.print.output,
                                            .label = d.label,
                                            .label_name = job.file_name,
                                            .size_text = face_size_text(job.print.canvas.width_mm,
                                                                        job.print.canvas.height_mm),
                                            .logo = logo ? &*logo : nullptr});
    tail.before_write = [&]() -> std::optional<ExportError> {
        progress(4, kStepWriting);
        if (cancelled(cancel)) return export_error(Kind::Cancelled);
        return std::nullopt;
    };
    tail.timing = &timing;
    auto written = finish_print(std::move(canvas), tail);
    if (!written) return written.failure();
    progress(5, kStepDone);
    return written;
}

ExportError out_of_memory() {
    return export_error(ExportError::Kind::OutOfMemory, "the print does not fit in memory");
}

}  // namespace

void TimingLinePrinter::operator()(ExportTiming* timing) const {
    print_export_timing(*timing);
    delete timing;
}

Result<DecodedExport, ExportError> decode_export_source(const ExportJob& job,
                                                        const std::atomic<bool>* cancel) {
    try {
        return decode_source(job, cancel, false);
    } catch (const std::bad_alloc&) {
        return out_of_memory();
    }
}

Result<ExportResult, ExportError> finish_export(const ExportJob& job, DecodedExport decoded,
                                                const std::atomic<bool>* cancel,
                                                const ExportProgress& progress) {
    try {
        return finish(job, std::move(decoded), cancel, progress);
    } catch (const std::bad_alloc&) {
        return out_of_memory();
    }
}

Result<ExportResult, ExportError> export_canvas_file(const ExportJob& job,
                                                     const std::atomic<bool>* cancel,
                                                     const ExportProgress& progress) {
    Result<DecodedExport, ExportError> decoded = export_error(ExportError::Kind::Cancelled);
    try {
        decoded = decode_source(job, cancel, true);
    } catch (const std::bad_alloc&) {
        return out_of_memory();
    }
    if (!decoded) return decoded.failure();
    return finish_export(job, std::move(decoded.value()), cancel, progress);
}

}  // namespace tvq
