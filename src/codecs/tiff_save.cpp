/*
 * Writes an RGB image as a TIFF through libtiff, whose reads, writes and seeks go through the
 * callbacks here to the descriptor of an AtomicFile. tiff_save sets the tags, writes the strips in
 * ascending order, then writes the directory and closes the handle, and only after a last error
 * check does it commit the file. With compression on, a TBB pipeline encodes the strips itself and
 * libtiff stores them as they are. Errors arrive by two routes, libtiff's text in TiffMessages and
 * the first errno in FileIo, and the `cause` lambda joins them.
 */
#include "codecs/tiff_save.h"

#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <oneapi/tbb/parallel_pipeline.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "codecs/tiff_lzw.h"
#include "codecs/tiff_messages.h"
#include "utils/atomic_file.h"
#include "utils/file_set.h"

namespace tvq {
namespace {

// libtiff's I/O on the temporary file's descriptor, remembering the first system error so the
// message can say why a write failed (a full disk, for instance).
struct FileIo {
    int fd;
    int first_errno = 0;

    void note(int err) {
        if (first_errno == 0) first_errno = err;
    }
};

// Repeats short reads until the request is filled, so a result below `size` means the end of the
// file was reached. An interrupted read is retried and is not recorded as an error.
tmsize_t io_read(thandle_t h, void* buf, tmsize_t size) {
    auto* io = static_cast<FileIo*>(h);
    size_t done = 0;
    while (done < size_t(size)) {
        ssize_t n = ::read(io->fd, static_cast<char*>(buf) + done, size_t(size) - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            io->note(errno);
            return -1;
        }
        if (n == 0) break;
        done += size_t(n);
    }
    return tmsize_t(done);
}

tmsize_t io_write(thandle_t h, void* buf, tmsize_t size) {
    auto* io = static_cast<FileIo*>(h);
    size_t done = 0;
    while (done < size_t(size)) {
        ssize_t n = ::write(io->fd, static_cast<const char*>(buf) + done, size_t(size) - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so a full disk is recorded as the reason.
            // Returning here also keeps the loop from spinning without progress.
            io->note(n < 0 ? errno : ENOSPC);
            return -1;
        }
        done += size_t(n);
    }
    return tmsize_t(done);
}

toff_t io_seek(thandle_t h, toff_t offset, int whence) {
    auto* io = static_cast<FileIo*>(h);
    const off_t r = ::lseek(io->fd, off_t(offset), whence);
    if (r < 0) {
        io->note(errno);
        return toff_t(-1);
    }
    return toff_t(r);
}

int io_close(thandle_t) {
    return 0;
}  // the AtomicFile owns the descriptor

// A failed fstat is reported as size 0 and is not noted in `first_errno`.
toff_t io_size(thandle_t h) {
    struct stat st {};
    return ::fstat(static_cast<FileIo*>(h)->fd, &st) == 0 ? toff_t(st.st_size) : 0;
}

// Returning 0 tells libtiff that mapping is unavailable, so it uses io_read instead.
int io_map(thandle_t, void**, toff_t*) {
    return 0;
}
void io_unmap(thandle_t, void*, toff_t) {}

// Without compression libtiff knows no Predictor tag; the file states "none" all the same.
const TIFFFieldInfo kPlainPredictor = {TIFFTAG_PREDICTOR, 1, 1, TIFF_SHORT,
                                       FIELD_CUSTOM,      1, 0, const_cast<char*>("Predictor")};

// Closes the TIFF on every early return of tiff_save. The success path closes it by hand and sets
// `tif` to null, so the destructor then does nothing.
struct TiffHandle {
    TIFF* tif = nullptr;
    ~TiffHandle() {
        if (tif) TIFFClose(tif);
    }
};

}  // namespace

uint32_t tiff_rows_per_strip(uint32_t width) {
    const uint64_t row_bytes = uint64_t(width) * 3;
    if (row_bytes == 0) return 1;
    // Rounds up, so a strip holds at least 1,000,000 bytes. A width of 1000 has 3000-byte rows:
    // (1,000,000 + 2999) / 3000 = 334 rows, or 1,002,000 bytes. A row longer than that still gives
    // 1.
    return uint32_t(std::max<uint64_t>(1, (1'000'000 + row_bytes - 1) / row_bytes));
}

// An estimate from above, made before any data is encoded. For 40,000 x 30,000 pixels `raw` is
// 3,600,000,000 bytes, which with its tables stays under the limit uncompressed. With LZW the
// bound becomes 3.6 + 1.8 + 0.05625 billion, about 5.46 billion, and the answer is true.
bool tiff_needs_bigtiff(uint32_t width, uint32_t height, bool compress, uint64_t profile_bytes) {
    const uint64_t raw = uint64_t(width) * height * 3;
    // LZW writes at most one 12-bit code per 8-bit byte, plus a clear code per table.
    const uint64_t data = compress ? raw + raw / 2 + raw / 64 : raw;
    const uint64_t rows = tiff_rows_per_strip(width);
    const uint64_t strips = (uint64_t(height) + rows - 1) / rows;
    const uint64_t tables = strips * 2 * 4;  // offset and byte count per strip
    // The 65,536 bytes are a margin for whatever the sums above do not count.
    return data + profile_bytes + tables + (uint64_t(64) << 10) > 0xFFFFFFFFull;
}

Status tiff_save(const std::filesystem::path& path, const RgbImage& image, uint32_t dpi,
                 std::optional<std::span<const uint8_t>> profile, bool compress, FileSet* set) {
    auto file = AtomicFile::create(path);
    if (!file) return Failure{"Failed to create TIFF: " + file.error()};

    // Borrows the descriptor from `file`. libtiff keeps the address of `io` and passes it to every
    // callback, so it must outlive the handle.
    FileIo io{file->fd()};
    TiffMessages messages;
    // The cause of a failed step: libtiff's message, then the system's reason when there is one.
    auto cause = [&](const char* fallback) {
        std::string text = messages.error_or(fallback);
        if (io.first_errno != 0) text += ": " + os_error_text(io.first_errno);
        return text;
    };

    // Declared after `file`, `io` and `messages`, so it is destroyed before them: TIFFClose may
    // still write through the callbacks and report errors.
    TiffHandle h;
    // "l": little-endian; "m": no memory mapping; "8": BigTIFF, only where 32-bit offsets
    // could not reach the end of the file.
    const bool big =
        tiff_needs_bigtiff(image.width, image.height, compress, profile ? profile->size() : 0);
    h.tif = TIFFClientOpenExt(path.c_str(), big ? "wlm8" : "wlm", &io, io_read, io_write, io_seek,
                              io_close, io_size, io_map, io_unmap, messages.options());
    if (!h.tif) return Failure{"TIFF encoder init failed: " + cause("could not start the file")};
    TIFF* tif = h.tif;

    if (image.width == 0 || image.height == 0) {
        return Failure{"TIFF new_image failed: image width and height must be non-zero"};
    }
    // The strip loops compute their row pointers from width and height alone, so a shorter buffer
    // would be read past its end.
    if (image.samples.size() != size_t(image.width) * image.height * 3) {
        return Failure{"TIFF new_image failed: image buffer does not match its size"};
    }
    const uint32_t rows_per_strip = tiff_rows_per_strip(image.width);
    // The chain stops at the first failure, and its order matters: libtiff knows the Predictor tag
    // only once the LZW codec is selected, or, without compression, once kPlainPredictor has been
    // merged. TIFFMergeFieldInfo signals success with 0, whereas TIFFSetField returns 1.
    const bool fields_ok =
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, image.width) == 1 &&
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, image.height) == 1 &&
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8) == 1 &&
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3) == 1 &&
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) == 1 &&
        TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT) == 1 &&
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rows_per_strip) == 1 &&
        TIFFSetField(tif, TIFFTAG_COMPRESSION, compress ? COMPRESSION_LZW : COMPRESSION_NONE) ==
            1 &&
        (compress || TIFFMergeFieldInfo(tif, &kPlainPredictor, 1) == 0) &&
        TIFFSetField(tif, TIFFTAG_PREDICTOR, compress ? PREDICTOR_HORIZONTAL : PREDICTOR_NONE) == 1;
    if (!fields_ok) return Failure{"TIFF new_image failed: " + cause("could not set the image")};

    // TIFFSetField is variadic and reads a resolution as a double, so the integer has to be
    // converted explicitly.
    if (TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) != 1 ||
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, double(dpi)) != 1 ||
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, double(dpi)) != 1) {
        return Failure{"TIFF write failed: " + cause("could not set the resolution")};
    }
    // An empty profile (a PNG's iCCP chunk may inflate to nothing) describes no colours:
    // the file gets no tag, as a JPEG gets no segment, rather than a failed export.
    if (profile && !profile->empty()) {
        // Checked before the cast below, because the tag's count is passed as 32 bits and a longer
        // profile would be silently cut.
        if (profile->size() > UINT32_MAX) {
            return Failure{"ICC tag write failed: profile longer than 4294967295 bytes"};
        }
        if (TIFFSetField(tif, TIFFTAG_ICCPROFILE, uint32_t(profile->size()), profile->data()) !=
            1) {
            return Failure{"ICC tag write failed: " + cause("could not set the tag")};
        }
    }

    // Rounds up so a partial last strip counts. With 1000 rows at 334 per strip this gives 1333 /
    // 334 = 3 strips, the last holding 332 rows.
    const uint32_t strips = (image.height + rows_per_strip - 1) / rows_per_strip;
    if (compress) {
        // Strips are compressed in parallel and written in order as they come; a bounded
        // number in flight keeps memory near a few strips.
        std::atomic<bool> failed{false};
        // Needs no atomic, since only the serial first stage touches it. `failed` is set by the
        // last stage and read by the first, possibly on different threads.
        uint32_t next = 0;
        try {
            // The token limit is at least 2 because hardware_concurrency may return 0.
            tbb::parallel_pipeline(
                std::max(2u, 2 * std::thread::hardware_concurrency()),
                tbb::make_filter<void, uint32_t>(tbb::filter_mode::serial_in_order,
                                                 [&](tbb::flow_control& fc) -> uint32_t {
                                                     // Ends the input after the last strip or once a
                                                     // write has failed. TBB discards the value returned
                                                     // after stop().
                                                     if (next == strips || failed) fc.stop();
                                                     return next++;
                                                 }) &
                    tbb::make_filter<uint32_t, std::pair<uint32_t, std::vector<uint8_t>>>(
                        tbb::filter_mode::parallel,
                        [&](uint32_t strip) {
                            std::pair<uint32_t, std::vector<uint8_t>> encoded{strip, {}};
                            const uint32_t first = strip * rows_per_strip;
                            encode_lzw_strip(image.row(first), image.width,
                                             std::min(rows_per_strip, image.height - first),
                                             encoded.second);
                            return encoded;
                        }) &
                    tbb::make_filter<std::pair<uint32_t, std::vector<uint8_t>>, void>(
                        tbb::filter_mode::serial_in_order,
                        [&](const std::pair<uint32_t, std::vector<uint8_t>>& encoded) {
                            // Strips already in flight when a write fails still arrive here and
                            // are dropped, so libtiff is not called again for them.
                            if (failed) return;
                            auto& [strip, data] = encoded;
                            // A raw write bypasses libtiff's codec, so the bytes must already be
                            // differenced and LZW-coded as the tags declare. Only this serial
                            // stage uses `tif` while the pipeline runs. The cast is needed because
                            // libtiff takes a non-const pointer.
                            if (TIFFWriteRawStrip(tif, strip, const_cast<uint8_t*>(data.data()),
                                                  tmsize_t(data.size())) < 0) {
                                failed = true;
                            }
                        }));
        } catch (const std::bad_alloc&) {
            // An allocation that fails in a worker thread ends up here, because TBB rethrows a
            // stage's exception in the thread that started the pipeline.
            return Failure{"TIFF write failed: out of memory"};
        }
        if (failed) return Failure{"TIFF write failed: " + cause("could not write a strip")};
    } else {
        for (uint32_t s = 0; s < strips; ++s) {
            const uint32_t first = s * rows_per_strip;
            const uint32_t rows = std::min(rows_per_strip, image.height - first);
            // Uncompressed samples already have the file's layout, so each strip goes out straight
            // from the image without a copy.
            auto* data = const_cast<uint8_t*>(image.row(first));
            if (TIFFWriteRawStrip(tif, s, data, tmsize_t(rows) * tmsize_t(image.stride())) < 0) {
                return Failure{"TIFF write failed: " + cause("could not write a strip")};
            }
        }
    }
    if (TIFFWriteDirectory(tif) != 1 || messages.has_error() || io.first_errno != 0) {
        return Failure{"TIFF write failed: " + cause("could not write the directory")};
    }
    // TIFFClose returns nothing, so an error while finishing the file shows only in `messages` or
    // `io`, which are checked again below. The handle is cleared at once to prevent a second close
    // by the destructor.
    TIFFClose(h.tif);
    h.tif = nullptr;
    if (messages.has_error() || io.first_errno != 0) {
        return Failure{"TIFF write failed: " + cause("could not finish the file")};
    }
    // Comes last, so a file with any recorded error is never committed or added to the set.
    if (auto committed = commit_or_hold(*file, set); !committed) {
        return Failure{"TIFF write failed: " + committed.error()};
    }
    return ok_status();
}

}  // namespace tvq
