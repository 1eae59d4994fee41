#pragma once

// JPEG in: TurboJPEG's decoder (whole file in memory, in bands on the pool where the file
// allows), the codec's own decoder streaming from a descriptor, and the band decoder behind
// the first. The codec's decoder from an open stream is the dispatch's (decoders.h).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "base/result.h"
#include "codecs/image_decode.h"
#include "utils/image.h"

namespace tvq {

// TurboJPEG: the header's pixel size, and a decode at 1/denominator scale (1, 2, 4 or 8)
// into ceil(W / d) x ceil(H / d) RGB 8-bit pixels. The error text is TurboJPEG's. The buffer
// is checked against the memory available before it is allocated.
Result<ImageSize> jpeg_load_header(std::span<const uint8_t> jpeg);
Result<DecodedImage> jpeg_load(std::span<const uint8_t> jpeg, int denominator = 1);

// Decodes a JPEG whose first bytes (`head`, the header at least) are at hand and whose rest is
// read from `fd` as the decoder goes, at 1/denominator (1, 2, 4 or 8) into RGB 8-bit, so the
// file is never held whole: TurboJPEG's pixels (the library's own decoder with TurboJPEG's
// settings). Like TurboJPEG it refuses CMYK and fails on the first warning (corrupt or cut-off
// data) and beyond 500 progressive scans; the caller then takes the codec's branch.
Result<DecodedImage> jpeg_load_streaming(std::span<const uint8_t> head, int fd, int denominator);

// The same decode at full size on a thread of its own, into an image allocated once the header
// is read, so that its rows can be taken while later ones are still being decoded and given
// back behind the reader: a large source is then never resident whole.
class JpegRowStream {
  public:
    // Reads the header and starts the decode. Fails as jpeg_load_streaming does before its
    // first row. `head` and the file behind `fd` must stay until the stream ends.
    // `on_rows`, when given, is called on the decode's thread with the count of rows decoded so
    // far, each time it grows by a few.
    static Result<std::unique_ptr<JpegRowStream>> start(
        std::span<const uint8_t> head, int fd, std::function<void(uint32_t rows)> on_rows = {});
    // Stops a decode still running and waits for it.
    ~JpegRowStream();
    JpegRowStream(const JpegRowStream&) = delete;
    JpegRowStream& operator=(const JpegRowStream&) = delete;

    RgbImage& image();
    // Returns once the first `rows` rows are decoded, or the decode has ended without them.
    void wait_rows(uint32_t rows);
    // Waits for the end: ok when every row came without a warning, else jpeg_load_streaming's
    // failure (its rows are then not the file's).
    Status finish();

    struct State;

  private:
    explicit JpegRowStream(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// A source read by read_source_file, as it is decoded: the file and the decode reading it
// (declared in this order, so that the decode ends first).
struct StreamedJpeg {
    std::unique_ptr<SourceFile> file;
    std::unique_ptr<JpegRowStream> rows;
};

// Starts the decode of a JPEG source whose rest is still to be read (not read whole). None when
// the source is no such file, `source` then untouched, or when the decode cannot start,
// `source` then closed: either way open_source_image(source) then decodes it whole as before.
std::optional<StreamedJpeg> stream_source_image(SourceFile& source,
                                                std::function<void(uint32_t rows)> on_rows = {});

// Decodes the JPEG at 1/denominator scale (1, 2, 4 or 8) into `out`, `width` x `height` RGB
// pixels without row padding (the scaled size of the frame, rounded up), band by band on the
// pool: the same pixels TurboJPEG's full decode gives. Only a single-scan sequential Huffman
// file of 8-bit samples, with one or three components, whose restart markers fall at MCU-row
// starts and are all present qualifies; for any other, for one too small to gain, and for a
// damaged band (an error or a warning), the answer is false and `out` must be decoded serially
// instead. `band_mcu_rows` (0: about two megapixels a band) sets the bands' height.
bool jpeg_load_in_bands(std::span<const uint8_t> jpeg, int denominator, uint8_t* out,
                        uint32_t width, uint32_t height, uint32_t band_mcu_rows = 0);

}  // namespace tvq
