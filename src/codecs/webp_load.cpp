/*
 * Decodes WebP data into RGB or RGBA samples, or reads only the dimensions from a file's start.
 * webp_load takes the size and flags from the header, checks them against the limits, and only
 * then allocates the image and decodes into it. An animation goes through the demux library's
 * decoder and yields its first frame, while a still image is decoded directly into the sample
 * buffer. webp_load_file reads the file and passes its bytes to webp_load.
 */
#include <webp/decode.h>
#include <webp/demux.h>

#include <array>
#include <cstring>
#include <memory>

#include "codecs/decoders.h"
#include "utils/atomic_file.h"

namespace tvq {

using namespace decode_detail;

Result<DecodedImage> webp_load(std::span<const uint8_t> data) {
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data.data(), data.size(), &features) != VP8_STATUS_OK) {
        return Failure{"WebP decoding failed: invalid or truncated data"};
    }
    const uint32_t width = uint32_t(features.width);
    const uint32_t height = uint32_t(features.height);
    if (auto st = check_nonempty(width, height); !st) return st.failure();
    // The animation decoder delivers four channels per pixel, so an animation gets an RGBA buffer
    // even when it has no alpha.
    const bool alpha = features.has_alpha || features.has_animation;
    if (auto st = check_decode_limit(width, height, alpha ? 4 : 3); !st) return st.failure();
    DecodedImage img;
    if (auto st = allocate(img, width, height, alpha ? PixelLayout::Rgba8 : PixelLayout::Rgb8);
        !st) {
        return st.failure();
    }
    if (features.has_animation) {
        WebPData webp{data.data(), data.size()};
        WebPAnimDecoderOptions options;
        if (!WebPAnimDecoderOptionsInit(&options)) return Failure{"WebP decoding failed"};
        options.color_mode = MODE_RGBA;
        options.use_threads = 0;
        std::unique_ptr<WebPAnimDecoder, decltype(&WebPAnimDecoderDelete)> dec(
            WebPAnimDecoderNew(&webp, &options), &WebPAnimDecoderDelete);
        uint8_t* frame = nullptr;
        int timestamp = 0;
        WebPAnimInfo info;
        // The canvas must match the header's size, because the copy below takes its length from
        // `img`, not from the frame. WebPAnimDecoderGetNext is called once, so later frames are
        // ignored.
        if (!dec || !WebPAnimDecoderGetInfo(dec.get(), &info) || info.canvas_width != width ||
            info.canvas_height != height ||
            !WebPAnimDecoderGetNext(dec.get(), &frame, &timestamp)) {
            return Failure{"WebP decoding failed: invalid animation"};
        }
        // The frame's memory belongs to the decoder, which is freed on return, so the pixels have
        // to be copied out.
        std::memcpy(img.samples.data(), frame, img.samples.size());
        return img;
    }
    const int stride = int(width * (alpha ? 4 : 3));
    // Both functions write into the given buffer and return null when the data is bad or the
    // buffer is too small.
    const uint8_t* ok = alpha ? WebPDecodeRGBAInto(data.data(), data.size(), img.samples.data(),
                                                   img.samples.size(), stride)
                              : WebPDecodeRGBInto(data.data(), data.size(), img.samples.data(),
                                                  img.samples.size(), stride);
    if (!ok) return Failure{"WebP decoding failed: invalid or truncated data"};
    return img;
}

Result<DecodedImage> webp_load_file(std::string_view path) {
    auto bytes = read_file(std::string(path), kMaxImageFileBytes);
    if (!bytes) return bytes.failure();
    return webp_load({reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()});
}

Result<ImageSize> webp_load_size(FILE* f) {
    std::array<uint8_t, 64 * 1024> head;
    // Reads from the stream's current position and moves it. A file under 64 KiB gives a smaller
    // `n`, which is fine as long as it covers the header.
    const size_t n = std::fread(head.data(), 1, head.size(), f);
    int w = 0, h = 0;
    if (!WebPGetInfo(head.data(), n, &w, &h)) {
        return Failure{"WebP decoding failed: invalid or truncated header"};
    }
    return ImageSize{uint32_t(w), uint32_t(h)};
}

}  // namespace tvq
