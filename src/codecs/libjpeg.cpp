// The libjpeg API behind both directions: the codec's own baseline encoder (jpeg_save.h), its
// decoder from a stream (decoders.h) and the streaming decode from a descriptor (jpeg_load.h).

#include "codecs/jpeg_load.h"
#include "codecs/jpeg_save.h"

#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "codecs/decoders.h"
#include "codecs/libjpeg_errors.h"
#include "utils/memory_budget.h"
#include "utils/numbers.h"

// jerror.h needs jpeglib.h, which libjpeg_errors.h brings with the <cstdio> it needs.
#include <jerror.h>

namespace tvq {

using namespace decode_detail;

namespace {

// Writes straight into a vector, doubling it when full, so the output is never copied.
struct VectorDestination {
    // First member, so the `cinfo->dest` pointer libjpeg hands to the callbacks can be cast back
    // to the whole struct and reach `out`.
    jpeg_destination_mgr pub;
    std::vector<uint8_t>* out;
};

constexpr size_t kMinChunk = 64 * 1024;

// Called from jpeg_start_compress. From here until term_destination the vector's size is the room
// on offer, not the number of bytes written.
void init_destination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<VectorDestination*>(cinfo->dest);
    auto& out = *dest->out;
    // Capacity reserved by the caller is put to use in full: a reserve of 200,000 bytes gives a
    // first buffer of at least that, none at all gives 65,536.
    out.resize(std::max(out.capacity(), kMinChunk));
    dest->pub.next_output_byte = out.data();
    dest->pub.free_in_buffer = out.size();
}

boolean empty_output_buffer(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<VectorDestination*>(cinfo->dest);
    auto& out = *dest->out;
    const size_t used = out.size();  // libjpeg calls this only when the buffer is full
    bool grown = true;
    try {
        // Resizing may move the storage, so the write position is worked out again below from
        // `data()`. A full 65,536-byte buffer becomes 131,072, with writing resumed at offset
        // 65,536 and 65,536 bytes free.
        out.resize(used * 2);
    } catch (const std::bad_alloc&) {
        grown = false;
    }
    // Outside the handler: longjmp must not leave a catch block.
    if (!grown) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    dest->pub.next_output_byte = out.data() + used;
    dest->pub.free_in_buffer = out.size() - used;
    // TRUE tells libjpeg to carry on; FALSE would suspend the encoder, which run_encoder's loop
    // does not expect.
    return TRUE;
}

// Runs inside jpeg_finish_compress and cuts off the unused tail: 131,072 bytes with 31,072 still
// free leave a 100,000-byte file.
void term_destination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<VectorDestination*>(cinfo->dest);
    dest->out->resize(dest->out->size() - dest->pub.free_in_buffer);
}

// Everything that must survive a longjmp lives here, outside the frame that calls setjmp.
struct Encoder {
    // `cinfo` will hold pointers to `err` and `dest`, and `dest` one to `out`, so an Encoder must
    // stay where it is once run_encoder has begun.
    jpeg_compress_struct cinfo{};
    LibjpegErrors err{};
    VectorDestination dest{};
    std::vector<uint8_t> out;
    // Set once jpeg_create_compress has returned, so the destructor does not destroy a struct that
    // was never set up.
    bool created = false;

    ~Encoder() {
        if (created) jpeg_destroy_compress(&cinfo);
    }
};

// Returns false with `enc.err.message` set on failure. No C++ object with a destructor is
// created between setjmp and the last libjpeg call.
bool run_encoder(Encoder& enc, const RgbView& rows, const JpegSettings& settings) {
    // The error handler goes in before jpeg_create_compress, which can itself report an error
    // through it.
    enc.cinfo.err = install_libjpeg_errors(enc.err);
    // setjmp returns 0 on the way in. An error in a libjpeg call below jumps back here with a
    // nonzero value, and Encoder's destructor later releases what libjpeg holds.
    if (setjmp(enc.err.jump)) return false;

    jpeg_create_compress(&enc.cinfo);
    enc.created = true;
    enc.dest.pub.init_destination = init_destination;
    enc.dest.pub.empty_output_buffer = empty_output_buffer;
    enc.dest.pub.term_destination = term_destination;
    enc.dest.out = &enc.out;
    enc.cinfo.dest = &enc.dest.pub;

    // Size, component count and input colour space come before jpeg_set_defaults, which derives
    // the file's colour space and sampling from `in_color_space`. Quality, DCT and restart
    // settings come after it, because it would reset them.
    enc.cinfo.image_width = rows.width;
    enc.cinfo.image_height = rows.height;
    enc.cinfo.input_components = 3;
    enc.cinfo.in_color_space = JCS_RGB;
    // The defaults are 4:2:0 YCbCr with a JFIF segment and the standard Huffman tables.
    jpeg_set_defaults(&enc.cinfo);
    // TRUE holds quantisation steps to 255, the most a baseline table can carry. At quality 1 a
    // base step of 16 scales to 800 and is stored as 255.
    jpeg_set_quality(&enc.cinfo, settings.quality, TRUE);
    enc.cinfo.dct_method = settings.fast_dct ? JDCT_IFAST : JDCT_ISLOW;
    // libjpeg turns the row count into a restart interval in MCUs when compression starts; 0
    // leaves the interval at its default of none.
    enc.cinfo.restart_in_rows = int(settings.restart_rows);
    jpeg_start_compress(&enc.cinfo, TRUE);

    // Sixteen rows make one MCU row at 4:2:0. An image 40 rows high goes in as batches of 16, 16
    // and 8.
    constexpr JDIMENSION kBatch = 16;
    JSAMPROW batch[kBatch];
    while (enc.cinfo.next_scanline < enc.cinfo.image_height) {
        const JDIMENSION first = enc.cinfo.next_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(kBatch, enc.cinfo.image_height - first);
        for (JDIMENSION i = 0; i < count; ++i) {
            // libjpeg's row type is not const, but the encoder only reads the samples.
            batch[i] = const_cast<JSAMPROW>(rows.row(first + i));
        }
        // This advances `next_scanline`, which drives the loop. The count it returns can be
        // ignored because the destination never suspends.
        jpeg_write_scanlines(&enc.cinfo, batch, count);
    }
    // Flushes the last data and calls term_destination; before this `out` still has unused bytes
    // at its end.
    jpeg_finish_compress(&enc.cinfo);
    return true;
}

// ---------------------------------------------------------------------------------------
// Decoding

// Progressive JPEGs with more scans than this are hostile (each scan re-reads the image).
constexpr int kMaxJpegScans = 500;

struct ScanLimit {
    jpeg_progress_mgr pub;
};

// libjpeg calls this as it works through the scans, so a file is stopped on entering scan 501
// rather than after all of them have been read.
void jpeg_on_progress(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->is_decompressor && d->input_scan_number > kMaxJpegScans) {
        ERREXIT1(cinfo, JERR_UNKNOWN_MARKER, 0);  // replaced by the text below
    }
}

std::string decode_error(const jpeg_decompress_struct& cinfo, const LibjpegErrors& err) {
    // The scan count is tested first because the error raised in jpeg_on_progress carries an
    // unrelated message.
    if (cinfo.input_scan_number > kMaxJpegScans) return "JPEG decoding failed: too many scans";
    return std::string("JPEG decoding failed: ") + err.message;
}

struct JpegState {
    jpeg_decompress_struct cinfo{};
    LibjpegErrors err{};
    ScanLimit progress{};
    bool created = false;
    DecodedImage image;
    std::vector<uint8_t> row;  // CMYK rows before conversion

    ~JpegState() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
    std::string error() const { return decode_error(cinfo, err); }
};

bool jpeg_start(JpegState& s, FILE* f) {
    s.cinfo.err = install_libjpeg_errors(s.err);
    if (setjmp(s.err.jump)) return false;
    jpeg_create_decompress(&s.cinfo);
    s.created = true;
    s.progress.pub.progress_monitor = jpeg_on_progress;
    s.cinfo.progress = &s.progress.pub;
    jpeg_stdio_src(&s.cinfo, f);
    // TRUE demands an image: a stream holding only tables is an error, not a successful header.
    jpeg_read_header(&s.cinfo, TRUE);
    return true;
}

bool jpeg_choose_output(JpegState& s) {
    // Each stage sets the jump point anew, since the one from jpeg_start belongs to a frame that
    // has already returned and must not be jumped into.
    if (setjmp(s.err.jump)) return false;
    switch (s.cinfo.jpeg_color_space) {
        case JCS_GRAYSCALE:
            s.cinfo.out_color_space = JCS_GRAYSCALE;
            break;
        // libjpeg does not convert these two to RGB, so they come out as CMYK and jpeg_decode_rows
        // does the rest.
        case JCS_CMYK:
        case JCS_YCCK:
            s.cinfo.out_color_space = JCS_CMYK;
            break;
        default:
            s.cinfo.out_color_space = JCS_RGB;
            break;
    }
    // Works out the output size without starting the decode, so that jpeg_load_codec can check
    // limits and allocate in between.
    jpeg_calc_output_dimensions(&s.cinfo);
    return true;
}

// Expects `image` to be allocated at the output size and, for CMYK, `row` to hold four bytes per
// pixel.
bool jpeg_decode_rows(JpegState& s) {
    if (setjmp(s.err.jump)) return false;
    jpeg_start_decompress(&s.cinfo);
    const bool cmyk = s.cinfo.out_color_space == JCS_CMYK;
    // Adobe writes CMYK inverted; the inversion is undone together with the conversion.
    const bool inverted = s.cinfo.saw_Adobe_marker;
    const size_t out_stride = size_t(s.image.width) * s.image.bytes_per_pixel();
    while (s.cinfo.output_scanline < s.cinfo.output_height) {
        uint8_t* out = s.image.samples.data() + size_t(s.cinfo.output_scanline) * out_stride;
        // Grey and RGB rows decode straight into the image; CMYK needs four bytes per pixel where
        // the image has three, so it goes through `row`.
        JSAMPROW row = cmyk ? s.row.data() : out;
        jpeg_read_scanlines(&s.cinfo, &row, 1);
        if (cmyk) {
            const uint8_t* in = s.row.data();
            for (uint32_t x = 0; x < s.image.width; ++x, in += 4, out += 3) {
                uint32_t c = in[0], m = in[1], yy = in[2], k = in[3];
                // Either way the values now count absence of ink, 255 being none.
                if (!inverted) c = 255 - c, m = 255 - m, yy = 255 - yy, k = 255 - k;
                // Multiplies the two and rounds to nearest: c = 200 and k = 128 give (25,600 +
                // 127) / 255 = 100. Full black ink (k = 0) gives 0 whatever the colour.
                out[0] = uint8_t((c * k + 127) / 255);
                out[1] = uint8_t((m * k + 127) / 255);
                out[2] = uint8_t((yy * k + 127) / 255);
            }
        }
    }
    jpeg_finish_decompress(&s.cinfo);
    return true;
}

// The bytes at hand first, then the rest of the file as the decoder asks for it.
struct StreamSource {
    jpeg_source_mgr pub;
    std::span<const uint8_t> head;
    // Makes stream_fill hand out `head` once only; later calls read from `fd`.
    bool head_given = false;
    int fd = -1;
    std::vector<JOCTET> buffer;
};

constexpr JOCTET kEndOfImage[2] = {0xFF, 0xD9};

// Nothing to prepare: `src` starts zeroed, so with no bytes in the buffer the decoder's first need
// for data calls stream_fill.
void stream_init(j_decompress_ptr) {}
void stream_term(j_decompress_ptr) {}

boolean stream_fill(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<StreamSource*>(cinfo->src);
    if (!src->head_given) {
        src->head_given = true;
        // An empty head falls through to the read, because a fill that returns TRUE must supply at
        // least one byte.
        if (!src->head.empty()) {
            src->pub.next_input_byte = src->head.data();
            src->pub.bytes_in_buffer = src->head.size();
            return TRUE;
        }
    }
    ssize_t n = 0;
    do {
        n = ::read(src->fd, src->buffer.data(), src->buffer.size());
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        // The file ends (or cannot be read) before the image does: a warning, which fails it.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        // A made-up end-of-image marker lets the decoder wind up in its normal way instead of
        // asking for more data without end.
        src->pub.next_input_byte = kEndOfImage;
        src->pub.bytes_in_buffer = 2;
        return TRUE;
    }
    src->pub.next_input_byte = src->buffer.data();
    src->pub.bytes_in_buffer = size_t(n);
    return TRUE;
}

struct StreamDecoder {
    // `cinfo` points into `err`, `progress` and `src` of the same object, so a StreamDecoder must
    // not be moved after stream_header.
    jpeg_decompress_struct cinfo{};
    LibjpegErrors err{};
    ScanLimit progress{};
    StreamSource src{};
    bool created = false;
    DecodedImage image;

    ~StreamDecoder() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
    std::string error() const { return decode_error(cinfo, err); }
};

bool stream_header(StreamDecoder& d, int denominator) {
    d.cinfo.err = install_libjpeg_errors(d.err);
    if (setjmp(d.err.jump)) return false;
    jpeg_create_decompress(&d.cinfo);
    d.created = true;
    d.progress.pub.progress_monitor = jpeg_on_progress;
    d.cinfo.progress = &d.progress.pub;
    d.src.pub.init_source = stream_init;
    d.src.pub.fill_input_buffer = stream_fill;
    d.src.pub.skip_input_data = skip_input_by_filling;
    d.src.pub.resync_to_restart = jpeg_resync_to_restart;
    d.src.pub.term_source = stream_term;
    d.cinfo.src = &d.src.pub;
    jpeg_read_header(&d.cinfo, TRUE);
    // TurboJPEG's decode to RGB: accurate DCT, smooth chroma upsampling; it converts no CMYK.
    if (d.cinfo.jpeg_color_space == JCS_CMYK || d.cinfo.jpeg_color_space == JCS_YCCK) {
        return false;
    }
    d.cinfo.out_color_space = JCS_RGB;
    d.cinfo.scale_num = 1;
    // Output sizes round up: a width of 1001 at 1/8 becomes 126.
    d.cinfo.scale_denom = unsigned(denominator);
    d.cinfo.dct_method = JDCT_ISLOW;
    d.cinfo.do_fancy_upsampling = TRUE;
    jpeg_calc_output_dimensions(&d.cinfo);
    return d.err.warnings == 0;
}

bool stream_rows(StreamDecoder& d) {
    if (setjmp(d.err.jump)) return false;
    jpeg_start_decompress(&d.cinfo);
    const size_t stride = size_t(d.image.width) * 3;
    // Stops at the first warning, so damaged data ends the decode early instead of yielding a
    // picture with filled-in parts.
    while (d.cinfo.output_scanline < d.cinfo.output_height && d.err.warnings == 0) {
        JSAMPROW row = d.image.samples.data() + size_t(d.cinfo.output_scanline) * stride;
        jpeg_read_scanlines(&d.cinfo, &row, 1);
    }
    return d.err.warnings == 0 && d.cinfo.output_scanline == d.cinfo.output_height;
}

// Reads the header of the JPEG in `head` and then `fd`, scaled by 1/`denominator`, and checks
// that its decode is not empty and fits in memory.
Status open_stream(StreamDecoder& d, std::span<const uint8_t> head, int fd, int denominator) {
    d.src.head = head;
    d.src.fd = fd;
    // Must not be empty: a read of zero bytes returns 0, which stream_fill takes for the end of
    // the file.
    d.src.buffer.resize(256 * 1024);
    if (!stream_header(d, denominator)) return Failure{d.error()};
    const uint32_t width = d.cinfo.output_width, height = d.cinfo.output_height;
    if (auto st = check_nonempty(width, height); !st) return st;
    // Widened before multiplying, as 65,500 x 65,500 x 3 is 12,870,750,000 and does not fit in 32
    // bits.
    const uint64_t bytes = uint64_t(width) * height * 3;
    if (!fits_available_memory(bytes)) {
        return Failure{"Not enough memory to decode a " + uint_text(width) + " x " +
                       uint_text(height) + " JPEG (" + uint_text(bytes) + " bytes)"};
    }
    return ok_status();
}

// Rows handed over to a waiting reader at a time: one MCU row of a 4:2:0 file.
constexpr uint32_t kPublishedRows = 16;

}  // namespace

struct JpegRowStream::State {
    StreamDecoder d;
    // Filled by the worker while others read it; only rows below a published `rows_done` are
    // finished.
    RgbImage image;
    std::thread worker;
    std::mutex mutex;
    std::condition_variable changed;
    uint32_t rows_done = 0;  // under the mutex
    // Set when the worker is done, whether it succeeded, failed or was stopped; `complete` tells
    // success apart.
    bool ended = false;
    bool complete = false;
    std::atomic<bool> stop{false};
    std::function<void(uint32_t)> on_rows;

    void publish(uint32_t rows, bool end) {
        {
            std::lock_guard lock(mutex);
            rows_done = rows;
            ended = end;
            changed.notify_all();
        }
        // Called on the worker thread with the mutex released, so the callback may itself use
        // wait_rows without deadlock.
        if (on_rows) on_rows(rows);
    }

    bool decode_rows() {
        // The jump point has to be set on the worker's own stack; the one from stream_header was
        // on the thread that called start.
        if (setjmp(d.err.jump)) return false;
        jpeg_start_decompress(&d.cinfo);
        const uint32_t height = image.height;
        while (d.cinfo.output_scanline < height && d.err.warnings == 0) {
            // Looked at between rows, so a stop takes effect after the row in hand. Relaxed order
            // is enough because the flag guards no other data.
            if (stop.load(std::memory_order_relaxed)) return false;
            JSAMPROW row = image.row(d.cinfo.output_scanline);
            jpeg_read_scanlines(&d.cinfo, &row, 1);
            const uint32_t done = d.cinfo.output_scanline;
            // For 40 rows this publishes 16 and 32, and run() publishes 40. For 32 rows the
            // callback sees 32 twice, the second time from run().
            if (done % kPublishedRows == 0) publish(done, false);
        }
        return d.err.warnings == 0 && d.cinfo.output_scanline == height;
    }

    void run() {
        const bool whole = decode_rows();
        {
            std::lock_guard lock(mutex);
            complete = whole;
        }
        // Also reached after a failure, perhaps with too few rows: without `ended` a thread in
        // wait_rows would sleep forever.
        publish(d.cinfo.output_scanline, true);
    }
};

JpegRowStream::JpegRowStream(std::unique_ptr<State> state) : state_(std::move(state)) {}

JpegRowStream::~JpegRowStream() {
    if (!state_) return;
    // Stop first, then join: the worker uses State through a raw pointer, and destroying a thread
    // that is still joinable ends the program.
    state_->stop = true;
    if (state_->worker.joinable()) state_->worker.join();
}

Result<std::unique_ptr<JpegRowStream>> JpegRowStream::start(std::span<const uint8_t> head, int fd,
                                                            std::function<void(uint32_t)> on_rows) {
    auto state = std::make_unique<State>();
    state->on_rows = std::move(on_rows);
    StreamDecoder& d = state->d;
    // The header is read on the calling thread, so a bad header or an oversized image is reported
    // here before any worker exists.
    if (auto st = open_stream(d, head, fd, 1); !st) return st.failure();
    const uint32_t width = d.cinfo.output_width, height = d.cinfo.output_height;
    try {
        // Its pages are taken only as rows are written into them.
        state->image = RgbImage::uninitialized(width, height);
        // State lives on the heap, so this pointer stays good when the unique_ptr is moved into
        // the JpegRowStream.
        State* s = state.get();
        state->worker = std::thread([s] { s->run(); });
    } catch (const std::bad_alloc&) {
        return Failure{"Insufficient memory"};
    } catch (const std::system_error& e) {
        return Failure{e.what()};
    }
    return std::unique_ptr<JpegRowStream>(new JpegRowStream(std::move(state)));
}

RgbImage& JpegRowStream::image() {
    return state_->image;
}

void JpegRowStream::wait_rows(uint32_t rows) {
    State& s = *state_;
    std::unique_lock lock(s.mutex);
    // Rows are published in steps, so a wait for 20 normally returns at 32. It also returns when
    // decoding ends short, so success has to be learnt from finish().
    s.changed.wait(lock, [&] { return s.ended || s.rows_done >= rows; });
}

Status JpegRowStream::finish() {
    State& s = *state_;
    // After the join nothing else writes `complete` or the decoder's error state, so both are read
    // without the mutex. A repeated call skips the join.
    if (s.worker.joinable()) s.worker.join();
    if (s.complete) return ok_status();
    return Failure{s.d.error()};
}

JpegSettings turbojpeg_settings(int quality) {
    JpegSettings s;
    s.quality = quality;
    s.fast_dct = quality < 96;
    return s;
}

Result<std::vector<uint8_t>> jpeg_encode_rows(const RgbView& rows, const JpegSettings& settings,
                                              size_t initial_capacity) {
    // Checked here because jpeg_set_quality would quietly clamp a value out of range.
    if (settings.quality < 1 || settings.quality > 100) {
        return Failure{"JPEG quality must be from 1 to 100"};
    }
    // An empty image is left to libjpeg, whose message names the fault.
    if (rows.width != 0 && rows.height != 0 &&
        (rows.data == nullptr || rows.pitch < rows.stride())) {
        return Failure{"Image buffer does not match its size"};
    }
    Encoder enc;
    try {
        // Only reserves; init_destination later turns the capacity into usable buffer.
        enc.out.reserve(initial_capacity);
    } catch (const std::bad_alloc&) {
        return Failure{"Insufficient memory"};
    }
    if (!run_encoder(enc, rows, settings)) return Failure{enc.err.message};
    return std::move(enc.out);
}

Result<std::vector<uint8_t>> jpeg_encode_baseline(const RgbImage& image, int quality,
                                                  size_t initial_capacity) {
    // The cast makes the whole product size_t, so large images do not wrap at 32 bits.
    if (image.samples.size() != size_t(image.width) * image.height * 3) {
        return Failure{"Image buffer does not match its size"};
    }
    JpegSettings settings;
    settings.quality = quality;
    return jpeg_encode_rows(image, settings, initial_capacity);
}

Result<DecodedImage> jpeg_load_codec(FILE* f) {
    JpegState s;
    if (!jpeg_start(s, f) || !jpeg_choose_output(s)) return Failure{s.error()};
    const uint32_t width = s.cinfo.output_width;
    const uint32_t height = s.cinfo.output_height;
    const bool grey = s.cinfo.out_color_space == JCS_GRAYSCALE;
    if (auto st = check_nonempty(width, height); !st) return st.failure();
    if (auto st = check_decode_limit(width, height, grey ? 1 : 3); !st) return st.failure();
    if (auto st = allocate(s.image, width, height, grey ? PixelLayout::Grey8 : PixelLayout::Rgb8);
        !st) {
        return st.failure();
    }
    // Sized before jpeg_decode_rows, which writes a full CMYK row here for each scanline.
    if (s.cinfo.out_color_space == JCS_CMYK) s.row.resize(size_t(width) * 4);
    if (!jpeg_decode_rows(s)) return Failure{s.error()};
    return std::move(s.image);
}

Result<ImageSize> jpeg_load_size(FILE* f) {
    JpegState s;
    if (!jpeg_start(s, f)) return Failure{s.error()};
    // The size as stored in the header; no pixels are decoded.
    return ImageSize{s.cinfo.image_width, s.cinfo.image_height};
}

Result<DecodedImage> jpeg_load_streaming(std::span<const uint8_t> head, int fd, int denominator) {
    // These are the scales at which an 8 x 8 block shrinks to a whole 8, 4, 2 or 1 pixels a side.
    if (denominator != 1 && denominator != 2 && denominator != 4 && denominator != 8) {
        return Failure{"Unsupported scaling factor"};
    }
    StreamDecoder d;
    if (auto st = open_stream(d, head, fd, denominator); !st) return st.failure();
    const uint32_t width = d.cinfo.output_width, height = d.cinfo.output_height;
    // The image has to exist before stream_rows, which decodes directly into its samples.
    if (auto st = allocate(d.image, width, height, PixelLayout::Rgb8); !st) return st.failure();
    if (!stream_rows(d)) return Failure{d.error()};
    return std::move(d.image);
}

}  // namespace tvq
