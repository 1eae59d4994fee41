#include "processing/collage.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>
#include <numbers>
#include <numeric>
#include <span>
#include <thread>

#include "processing/resize.h"
#include "utils/base64.h"
#include "utils/memory_budget.h"
#include "utils/numbers.h"

namespace tvq {
namespace {

// Rows or columns handed to one task of the data-parallel pool.
constexpr size_t kLinesPerTask = 16;
// Item pictures read at once: decoders are single-threaded, the scaling after them is not.
constexpr size_t kMaxParallelReads = 4;

constexpr uint8_t kDefaultGrey = 230;

// "size of": rounded half away from zero, limited to 0..u32.
uint32_t size_of(double v) {
    return round_saturate<uint32_t>(v);
}

// "position of": rounded half away from zero as a signed 64-bit number (NaN 0).
int64_t position_of(double v) {
    return round_saturate<int64_t>(v);
}

// Sums that stay at the int64 limits instead of wrapping: far off the canvas either way.
int64_t sat_add(int64_t a, int64_t b) {
    int64_t r;
    if (!__builtin_add_overflow(a, b, &r)) return r;
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

// The half-open range [lo, hi) cut to [0, limit).
struct Span {
    int64_t begin = 0;
    int64_t end = 0;
    bool empty() const { return end <= begin; }
};
Span clip(int64_t lo, int64_t hi, uint32_t limit) {
    return {std::max<int64_t>(lo, 0), std::min<int64_t>(hi, limit)};
}

// Blends are computed in double, limited to 0..255 and truncated.
uint8_t blend(double top, double old, double alpha) {
    return saturate_cast<uint8_t>(top * alpha + old * (1.0 - alpha));
}

template <typename Body>
void for_lines(size_t count, Body&& body) {
    tbb::parallel_for(tbb::blocked_range<size_t>(0, count, kLinesPerTask),
                      [&](const tbb::blocked_range<size_t>& r) {
                          for (size_t i = r.begin(); i < r.end(); ++i) body(i);
                      });
}

std::optional<uint8_t> hex_digit(unsigned char c) {
    if (c >= '0' && c <= '9') return uint8_t(c - '0');
    if (c >= 'a' && c <= 'f') return uint8_t(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return uint8_t(c - 'A' + 10);
    return std::nullopt;
}

uint8_t hex_pair(char first, char second, uint8_t fallback) {
    const auto low = hex_digit(static_cast<unsigned char>(second));
    if (!low) return fallback;
    if (first == '+') return *low;
    const auto high = hex_digit(static_cast<unsigned char>(first));
    return high ? uint8_t(*high * 16 + *low) : fallback;
}

Rgb hex_bytes_color(std::string_view text, uint8_t grey) {
    while (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() < 6) return Rgb{grey, grey, grey};
    return Rgb{hex_pair(text[0], text[1], grey), hex_pair(text[2], text[3], grey),
               hex_pair(text[4], text[5], grey)};
}

// The picture of an item: its small preview when it decodes, else the file.
struct ItemSource {
    RgbImage picture;
    uint32_t full_width = 0;
    uint32_t full_height = 0;
    // The size the limit is measured against: the preview's own, or the full image's.
    uint32_t nominal_width = 0;
    uint32_t nominal_height = 0;
};

std::optional<RgbImage> decode_data_url(std::string_view url) {
    const size_t comma = url.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    auto bytes = base64_decode(url.substr(comma + 1));
    if (!bytes) return std::nullopt;
    auto decoded = decode_image_bytes(*bytes);
    if (!decoded || decoded->width == 0 || decoded->height == 0) return std::nullopt;
    return to_rgb(std::move(decoded).value());
}

std::optional<ItemSource> open_item_source(const CollageItem& item, const CollageArea& area,
                                           const CollageSourceOpener& sources) {
    if (!item.image_path) return std::nullopt;
    const std::string& path = *item.image_path;
    ItemSource s;
    if (item.source_preview) {
        if (auto preview = decode_data_url(*item.source_preview)) {
            s.picture = std::move(*preview);
            s.nominal_width = s.picture.width;
            s.nominal_height = s.picture.height;
            const auto full = sources.read_size(path);
            s.full_width = full ? full->width : s.picture.width;
            s.full_height = full ? full->height : s.picture.height;
            return s;
        }
    }
    auto opened = sources.open(path, area.source_limit.value_or(0));
    if (!opened || opened->picture.width == 0 || opened->picture.height == 0) return std::nullopt;
    s.picture = std::move(opened->picture);
    s.full_width = opened->full_width;
    s.full_height = opened->full_height;
    s.nominal_width = s.full_width;
    s.nominal_height = s.full_height;
    return s;
}

// Reduces a source beyond the limit to it on its long side (triangle filter); a reduced
// decode is brought to the size the whole image would have had.
void apply_source_limit(ItemSource& s, const std::optional<uint32_t>& limit) {
    uint32_t w = s.nominal_width, h = s.nominal_height;
    if (limit && (w > *limit || h > *limit)) {
        const double f = double(*limit) / double(std::max(w, h));
        w = std::max(1u, size_of(double(w) * f));
        h = std::max(1u, size_of(double(h) * f));
    }
    if (w != s.picture.width || h != s.picture.height) {
        s.picture = resample(s.picture, w, h, ResampleFilter::Triangle);
    }
}

struct Region {
    uint32_t left = 0, top = 0, width = 1, height = 1;
};

// The part of a src_w x src_h picture an item shows; its crop rectangle is in the pixels of the
// full_w x full_h image the picture may be a reduced copy of.
Region item_crop(const CollageItem& item, uint32_t src_w, uint32_t src_h, uint32_t full_w,
                 uint32_t full_h, uint32_t wpx, uint32_t hpx) {
    Region c;
    if (item.crop_rect) {
        const CropRect& r = *item.crop_rect;
        const double sx = full_w ? double(src_w) / double(full_w) : 1.0;
        const double sy = full_h ? double(src_h) / double(full_h) : 1.0;
        c.left = std::min(size_of(double(r.x) * sx), src_w - 1);
        c.top = std::min(size_of(double(r.y) * sy), src_h - 1);
        c.width = std::max(1u, std::min(size_of(double(r.width) * sx), src_w - c.left));
        c.height = std::max(1u, std::min(size_of(double(r.height) * sy), src_h - c.top));
        return c;
    }
    const double ratio = double(wpx) / double(hpx);
    if (double(src_w) / double(src_h) > ratio) {
        c.width = std::max(1u, std::min(size_of(ratio * src_h), src_w));
        c.height = src_h;
        c.left = (src_w - c.width) / 2;
    } else {
        c.height = std::max(1u, std::min(size_of(src_w / ratio), src_h));
        c.width = src_w;
        c.top = (src_h - c.height) / 2;
    }
    return c;
}

// The item's part of the picture at its frame's size (Lanczos3), read straight from the picture;
// `rows` where the picture's rows are still arriving.
RgbImage cut_and_scale(const RgbImage& picture, const Region& c, uint32_t wpx, uint32_t hpx,
                       const SourceRowHooks& rows = {}) {
    RgbImage out = RgbImage::uninitialized(wpx, hpx);
    resample_into(ImageTarget{out, 0, 0}, picture,
                  SourceRegion{double(c.left), double(c.top), double(c.width), double(c.height)},
                  wpx, hpx, ResampleFilter::Lanczos3, rows);
    return out;
}

// A frame on the canvas: px <= X < px + wpx, py <= Y < py + hpx.
struct Frame {
    int64_t x = 0;
    int64_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    bool contains(int64_t cx, int64_t cy) const {
        return cx >= x && cx < sat_add(x, width) && cy >= y && cy < sat_add(y, height);
    }
};

// One box-filter pass of radius r along `count` lines of `length` values, a line's values
// `step` apart and consecutive lines `pitch` apart, in 32-bit floats with a running sum.
void box_pass(const float* in, float* out, size_t count, size_t length, size_t step, size_t pitch,
              uint64_t r) {
    const float factor = 1.0f / float(2 * r + 1);
    for_lines(count, [&](size_t line) {
        const float* v = in + line * pitch;
        float* o = out + line * pitch;
        float sum = 0.0f;
        const uint64_t first_end = std::min<uint64_t>(r, length - 1);
        for (uint64_t k = 0; k <= first_end; ++k) sum += v[k * step];
        for (uint64_t i = 0; i < length; ++i) {
            o[i * step] = sum * factor;
            if (i + r + 1 < length) sum += v[(i + r + 1) * step];
            if (i >= r) sum -= v[(i - r) * step];
        }
    });
}

// The vertical pass over whole rows at once: the same sums per column, in the same order, as
// one column after the other, but reading memory row by row.
void box_pass_columns(const float* in, float* out, size_t width, size_t height, uint64_t r) {
    const float factor = 1.0f / float(2 * r + 1);
    constexpr size_t kBlock = 256;
    const size_t blocks = (width + kBlock - 1) / kBlock;
    for_lines(blocks, [&](size_t b) {
        const size_t c0 = b * kBlock, c1 = std::min(width, c0 + kBlock), n = c1 - c0;
        float sum[kBlock] = {};
        const uint64_t first_end = std::min<uint64_t>(r, height - 1);
        for (uint64_t k = 0; k <= first_end; ++k) {
            const float* row = in + k * width + c0;
            for (size_t c = 0; c < n; ++c) sum[c] += row[c];
        }
        for (uint64_t i = 0; i < height; ++i) {
            float* o = out + i * width + c0;
            for (size_t c = 0; c < n; ++c) o[c] = sum[c] * factor;
            if (i + r + 1 < height) {
                const float* add = in + (i + r + 1) * width + c0;
                for (size_t c = 0; c < n; ++c) sum[c] += add[c];
            }
            if (i >= r) {
                const float* sub = in + (i - r) * width + c0;
                for (size_t c = 0; c < n; ++c) sum[c] -= sub[c];
            }
        }
    });
}

uint64_t shadow_radius(const CollageShadow& shadow, double ppm) {
    return std::max<uint64_t>(1, round_saturate<uint32_t>(shadow.blur * ppm * 0.4));
}

void draw_shadow(RgbImage& canvas, const Frame& frame, const CollageShadow& shadow, double ppm) {
    const Rgb colour = collage::parse_hex_color(shadow.color);
    const int64_t sox = position_of(shadow.offset_x * ppm);
    const int64_t soy = position_of(shadow.offset_y * ppm);
    const uint64_t r = shadow_radius(shadow, ppm);
    const uint64_t margin = 3 * r + 2;
    const uint64_t mw = frame.width + 2 * margin, mh = frame.height + 2 * margin;

    std::vector<float> mask(mw * mh, 0.0f), spare(mw * mh);
    for (uint64_t k = 0; k < frame.height; ++k) {
        std::fill_n(mask.begin() + (margin + k) * mw + margin, frame.width, 0.4f);
    }
    for (int pass = 0; pass < 3; ++pass) {
        box_pass(mask.data(), spare.data(), mh, mw, 1, mw, r);
        box_pass_columns(spare.data(), mask.data(), mw, mh, r);
    }
    spare = {};

    // Mask cell (c, k) lies on canvas pixel (x0 + c, y0 + k).
    const int64_t x0 = sat_add(sat_add(frame.x, sox), -int64_t(margin));
    const int64_t y0 = sat_add(sat_add(frame.y, soy), -int64_t(margin));
    const Span rows = clip(y0, sat_add(y0, int64_t(mh)), canvas.height);
    const Span cols = clip(x0, sat_add(x0, int64_t(mw)), canvas.width);
    if (rows.empty() || cols.empty()) return;
    for_lines(size_t(rows.end - rows.begin), [&](size_t i) {
        const int64_t y = rows.begin + int64_t(i);
        const float* m_row = mask.data() + uint64_t(y - y0) * mw;
        uint8_t* row = canvas.row(uint32_t(y));
        for (int64_t x = cols.begin; x < cols.end; ++x) {
            const double m = m_row[x - x0];
            if (m < 0.005 || frame.contains(x, y)) continue;
            uint8_t* p = row + x * 3;
            p[0] = blend(colour.r, p[0], m);
            p[1] = blend(colour.g, p[1], m);
            p[2] = blend(colour.b, p[2], m);
        }
    });
}

void draw_border(RgbImage& canvas, const Frame& frame, const CollageBorder& border, double ppm) {
    const int64_t bw = position_of(border.width_mm * ppm);
    if (bw <= 0) return;
    const Rgb colour = collage::parse_hex_color(border.color);
    const int64_t right = sat_add(frame.x, frame.width), bottom = sat_add(frame.y, frame.height);
    const Span rows = clip(sat_add(frame.y, -bw), sat_add(bottom, bw), canvas.height);
    const Span cols = clip(sat_add(frame.x, -bw), sat_add(right, bw), canvas.width);
    if (rows.empty() || cols.empty()) return;
    const uint8_t rgb[3] = {colour.r, colour.g, colour.b};
    auto fill = [&](uint8_t* row, Span s) {
        for (int64_t x = s.begin; x < s.end; ++x) std::memcpy(row + x * 3, rgb, 3);
    };
    for (int64_t y = rows.begin; y < rows.end; ++y) {
        uint8_t* row = canvas.row(uint32_t(y));
        if (y < frame.y || y >= bottom) {
            fill(row, cols);
            continue;
        }
        fill(row, {cols.begin, std::min(cols.end, frame.x)});
        fill(row, {std::max(cols.begin, right), cols.end});
    }
}

void draw_unturned(RgbImage& canvas, const RgbImage& image, const Frame& frame, double alpha) {
    const Span rows = clip(frame.y, sat_add(frame.y, image.height), canvas.height);
    const Span cols = clip(frame.x, sat_add(frame.x, image.width), canvas.width);
    if (rows.empty() || cols.empty()) return;
    const size_t bytes = size_t(cols.end - cols.begin) * 3;
    for_lines(size_t(rows.end - rows.begin), [&](size_t i) {
        const int64_t y = rows.begin + int64_t(i);
        const uint8_t* src = image.at(uint32_t(cols.begin - frame.x), uint32_t(y - frame.y));
        uint8_t* dst = canvas.at(uint32_t(cols.begin), uint32_t(y));
        if (alpha >= 0.999) {
            std::memcpy(dst, src, bytes);
            return;
        }
        for (size_t k = 0; k < bytes; ++k) dst[k] = blend(src[k], dst[k], alpha);
    });
}

// Inverse mapping: each canvas pixel near the frame looks up where it falls in the unturned
// image and samples it bilinearly; pixels outside the image keep what lies below.
void draw_turned(RgbImage& canvas, const RgbImage& image, const Frame& frame, double degrees,
                 double alpha) {
    const double wpx = frame.width, hpx = frame.height;
    const double cx = double(frame.x) + wpx / 2, cy = double(frame.y) + hpx / 2;
    const double radians = degrees * std::numbers::pi / 180.0;
    const double cos_a = std::cos(radians), sin_a = std::sin(radians);
    const int64_t half = int64_t(uint64_t(std::ceil(std::sqrt(wpx * wpx + hpx * hpx))) / 2);
    const int64_t rcx = position_of(cx), rcy = position_of(cy);
    const Span rows = clip(sat_add(rcy, -half - 1), sat_add(rcy, half + 1), canvas.height);
    const Span cols = clip(sat_add(rcx, -half - 1), sat_add(rcx, half + 1), canvas.width);
    if (rows.empty() || cols.empty()) return;
    const uint32_t last_x = frame.width - 1, last_y = frame.height - 1;
    for_lines(size_t(rows.end - rows.begin), [&](size_t i) {
        const int64_t y = rows.begin + int64_t(i);
        const double dy = double(y) - cy;
        uint8_t* row = canvas.row(uint32_t(y));
        for (int64_t x = cols.begin; x < cols.end; ++x) {
            const double dx = double(x) - cx;
            const double u = dx * cos_a + dy * sin_a + wpx / 2;
            const double v = dy * cos_a - dx * sin_a + hpx / 2;
            if (!(u >= 0 && u < wpx && v >= 0 && v < hpx)) continue;
            const auto x0 = uint32_t(u), y0 = uint32_t(v);
            const uint32_t x1 = std::min(x0 + 1, last_x), y1 = std::min(y0 + 1, last_y);
            const double fx = u - x0, fy = v - y0;
            const uint8_t* p00 = image.at(x0, y0);
            const uint8_t* p10 = image.at(x1, y0);
            const uint8_t* p01 = image.at(x0, y1);
            const uint8_t* p11 = image.at(x1, y1);
            uint8_t* dst = row + x * 3;
            for (int ch = 0; ch < 3; ++ch) {
                const double s = p00[ch] * (1 - fx) * (1 - fy) + p10[ch] * fx * (1 - fy) +
                                 p01[ch] * (1 - fx) * fy + p11[ch] * fx * fy;
                const uint8_t value = round_saturate<uint8_t>(s);
                dst[ch] = alpha >= 0.999 ? value : blend(value, dst[ch], alpha);
            }
        }
    });
}

// The frame of an item in pixels, none when it has no pixel.
std::optional<Frame> item_frame(const CollageItem& item, double ppm) {
    const uint32_t wpx = size_of(item.width_mm * ppm), hpx = size_of(item.height_mm * ppm);
    if (wpx == 0 || hpx == 0) return std::nullopt;
    return Frame{position_of(item.x * ppm), position_of(item.y * ppm), wpx, hpx};
}

uint64_t rgb_bytes(uint64_t w, uint64_t h) {
    return image_bytes(w, h, 3);
}

// The items that show one picture: one file with one preview, read once for all of them.
std::vector<std::vector<size_t>> items_by_picture(const std::vector<const CollageItem*>& items) {
    std::vector<std::vector<size_t>> groups;
    for (size_t i = 0; i < items.size(); ++i) {
        auto same = std::find_if(groups.begin(), groups.end(), [&](const std::vector<size_t>& g) {
            return items[g[0]]->image_path == items[i]->image_path &&
                   items[g[0]]->source_preview == items[i]->source_preview;
        });
        if (same == groups.end()) {
            groups.push_back({i});
        } else {
            same->push_back(i);
        }
    }
    return groups;
}

// What reading a picture for its items holds for a while: its decoded source (at most the
// preview's reduced copy of it as well) and the items' pictures at their frames' sizes.
uint64_t group_transient_bytes(const std::vector<size_t>& group,
                               const std::vector<const CollageItem*>& items,
                               const std::vector<Frame>& frames, const CollageArea& area,
                               const CollageSourceOpener& sources) {
    uint64_t total = 0;
    if (const auto& path = items[group[0]]->image_path) {
        if (auto size = sources.read_size(*path)) {
            total = rgb_bytes(size->width, size->height);
            if (area.source_limit) {
                const uint64_t edge = *area.source_limit;
                total = std::min(total, image_bytes(edge, edge, 3 * 4));
            }
        }
    }
    for (size_t k : group) total = add_bytes(total, rgb_bytes(frames[k].width, frames[k].height));
    return total;
}

// The rows of a source still being decoded that no reader needs any more, given back to the
// system as the readers pass them and as the decode writes them (rows no reader needs at all
// are given back right behind the decode).
class SharedRowRelease {
  public:
    void decoded(uint32_t rows) {
        std::lock_guard lock(mutex_);
        decoded_ = std::max(decoded_, rows);
        release();
    }
    // The image and, per reader, the first row it reads.
    void attach(RgbImage& image, std::vector<uint32_t> first_rows) {
        std::lock_guard lock(mutex_);
        image_ = &image;
        released_ = image.samples.data();
        passed_ = std::move(first_rows);
        release();
    }
    void passed(size_t reader, uint32_t row) {
        std::lock_guard lock(mutex_);
        passed_[reader] = std::max(passed_[reader], row);
        release();
    }

  private:
    void release() {
        if (!image_ || passed_.empty()) return;
        const uint32_t low =
            std::min({*std::min_element(passed_.begin(), passed_.end()), decoded_, image_->height});
        uint8_t* until = image_->row(low);
        if (until > released_) released_ = discard_samples(released_, until);
    }

    std::mutex mutex_;
    RgbImage* image_ = nullptr;
    std::vector<uint32_t> passed_;
    uint32_t decoded_ = 0;
    uint8_t* released_ = nullptr;  // where the pages given back end
};

// Every item of the group from the JPEG at `path` read as it is decoded in full, each item
// resampled on a thread of its own while the rows arrive. False when the file is no JPEG read
// that way, or when its decode failed midway (the pictures are then not the file's).
bool read_group_streamed(const std::string& path, const std::vector<size_t>& group,
                         const std::vector<const CollageItem*>& items,
                         const std::vector<Frame>& frames, const CollageSourceOpener& sources,
                         std::vector<std::optional<RgbImage>>& images) {
    SharedRowRelease release;
    auto stream = sources.stream(path, [&](uint32_t rows) { release.decoded(rows); });
    if (!stream) return false;
    JpegRowStream& rows = *stream->rows;
    RgbImage& picture = rows.image();
    std::vector<Region> crops;
    std::vector<uint32_t> first_rows;
    for (size_t k : group) {
        crops.push_back(item_crop(*items[k], picture.width, picture.height, picture.width,
                                  picture.height, frames[k].width, frames[k].height));
        first_rows.push_back(crops.back().top);
    }
    release.attach(picture, std::move(first_rows));
    std::mutex failure_mutex;
    std::exception_ptr failure;
    auto read = [&](size_t j) {
        try {
            const Frame& frame = frames[group[j]];
            images[group[j]] =
                cut_and_scale(picture, crops[j], frame.width, frame.height,
                              SourceRowHooks{[&](uint32_t n) { rows.wait_rows(n); },
                                             [&, j](uint32_t row) { release.passed(j, row); }});
        } catch (...) {
            // Its rows are not held for it any more.
            release.passed(j, picture.height);
            std::lock_guard lock(failure_mutex);
            if (!failure) failure = std::current_exception();
        }
    };
    std::vector<std::thread> readers;
    for (size_t j = 1; j < group.size(); ++j) readers.emplace_back(read, j);
    read(0);
    for (auto& r : readers) r.join();
    const Status decoded = rows.finish();
    if (failure) std::rethrow_exception(failure);
    return decoded.ok();
}

// The pictures of one group of items: a print's JPEG read as it is decoded, anything else (a
// preview, another format, a JPEG that cannot be read so) decoded once, whole.
void read_group(const std::vector<size_t>& group, const std::vector<const CollageItem*>& items,
                const std::vector<Frame>& frames, const CollageArea& area,
                const CollageSourceOpener& sources, std::vector<std::optional<RgbImage>>& images) {
    const CollageItem& first = *items[group[0]];
    if (!area.source_limit && !first.source_preview && first.image_path && sources.stream &&
        read_group_streamed(*first.image_path, group, items, frames, sources, images)) {
        return;
    }
    auto source = open_item_source(first, area, sources);
    for (size_t k : group) images[k].reset();
    if (!source) return;
    apply_source_limit(*source, area.source_limit);
    const RgbImage& picture = source->picture;
    for (size_t k : group) {
        const Region crop = item_crop(*items[k], picture.width, picture.height, source->full_width,
                                      source->full_height, frames[k].width, frames[k].height);
        images[k] = cut_and_scale(picture, crop, frames[k].width, frames[k].height);
    }
}

// Every item's picture, each picture read once for all its items and the pictures read side by
// side: they do not depend on each other, only their drawing order does. A memory gate lets as
// many reads run at once as fit beside what the drawing already holds (one at a time at least).
std::vector<std::optional<RgbImage>> read_item_images(const std::vector<const CollageItem*>& items,
                                                      const std::vector<Frame>& frames,
                                                      const CollageArea& area,
                                                      const CollageSourceOpener& sources,
                                                      uint64_t held_bytes) {
    std::vector<std::optional<RgbImage>> images(items.size());
    const std::vector<std::vector<size_t>> groups = items_by_picture(items);
    const uint64_t available = available_memory_bytes();
    MemoryGate gate(available > held_bytes ? available - held_bytes : 0);
    const std::atomic<bool> never{false};
    std::atomic<size_t> next{0};
    std::mutex failure_mutex;
    std::exception_ptr failure;
    auto work = [&] {
        for (size_t g; (g = next.fetch_add(1)) < groups.size();) {
            try {
                const uint64_t bytes =
                    group_transient_bytes(groups[g], items, frames, area, sources);
                gate.acquire(bytes, never);
                MemoryReservation reserved(gate, bytes);
                read_group(groups[g], items, frames, area, sources, images);
            } catch (...) {
                std::lock_guard lock(failure_mutex);
                if (!failure) failure = std::current_exception();
                next = groups.size();
            }
        }
    };
    const size_t threads = std::min<size_t>(groups.size(), kMaxParallelReads);
    std::vector<std::thread> workers;
    for (size_t t = 1; t < threads; ++t) workers.emplace_back(work);
    work();
    for (auto& w : workers) w.join();
    if (failure) std::rethrow_exception(failure);
    return images;
}

void draw_item(RgbImage& canvas, const CollageItem& item, const Frame& frame, const RgbImage& image,
               double ppm) {
    const double angle = std::fmod(std::fmod(item.rotation, 360.0) + 360.0, 360.0);
    if (item.shadow) draw_shadow(canvas, frame, *item.shadow, ppm);
    if (item.border) draw_border(canvas, frame, *item.border, ppm);
    const double alpha = std::clamp(item.opacity, 0.0, 1.0);
    if (angle <= 0.1) {
        draw_unturned(canvas, image, frame, alpha);
    } else {
        draw_turned(canvas, image, frame, angle, alpha);
    }
}

void draw_background(RgbImage& canvas, const CollageSource& background, const CollageArea& area) {
    const CollageBackgroundFit fit =
        collage_background_fit(area, background.full_width, background.full_height);
    const CollageCanvasSize size = collage_canvas_size(area);
    const uint64_t w = std::min<uint64_t>(size.width, fit.scaled_width - fit.x0);
    const uint64_t h = std::min<uint64_t>(size.height, fit.scaled_height - fit.y0);
    if (w == 0 || h == 0) return;
    const RgbImage scaled = resample(background.picture, std::max(1u, fit.scaled_width),
                                     std::max(1u, fit.scaled_height), ResampleFilter::Triangle);
    const uint64_t cols = std::min<uint64_t>({w, canvas.width, scaled.width - fit.x0});
    const uint64_t rows = std::min<uint64_t>({h, canvas.height, scaled.height - fit.y0});
    for_lines(rows, [&](size_t y) {
        std::memcpy(canvas.row(uint32_t(y)), scaled.at(uint32_t(fit.x0), uint32_t(fit.y0 + y)),
                    cols * 3);
    });
}

}  // namespace

CollageCanvasSize collage_canvas_size(const CollageArea& area) {
    return {size_of(area.width_mm / 25.4 * area.dpi), size_of(area.height_mm / 25.4 * area.dpi)};
}

CollageBackgroundFit collage_background_fit(const CollageArea& area, uint32_t bw, uint32_t bh) {
    const CollageCanvasSize size = collage_canvas_size(area);
    const double W = size.width, H = size.height;
    const double by_width = W / bw, by_height = H / bh;
    const double ratio = std::isnan(by_height) ? by_width : std::max(by_width, by_height);
    const double s = std::max(area.scale, 1.0) * ratio;
    CollageBackgroundFit fit;
    fit.scaled_width = size_of(s * bw);
    fit.scaled_height = size_of(bh * s);
    const int64_t off_x = position_of((fit.scaled_width - W) * std::clamp(area.pos_x, 0.0, 1.0));
    const int64_t off_y = position_of((fit.scaled_height - H) * std::clamp(area.pos_y, 0.0, 1.0));
    fit.x0 = uint64_t(std::clamp<int64_t>(off_x, 0, fit.scaled_width));
    fit.y0 = uint64_t(std::clamp<int64_t>(off_y, 0, fit.scaled_height));
    return fit;
}

RgbImage render_collage(const std::vector<CollageItem>& items,
                        const std::optional<std::string>& background_color,
                        const CollageSource* background, const CollageArea& area,
                        const CollageSourceOpener& sources) {
    const CollageCanvasSize size = collage_canvas_size(area);
    RgbImage canvas = RgbImage::uninitialized(std::max(1u, size.width), std::max(1u, size.height));
    const Rgb colour = collage::parse_hex_color(background_color.value_or("#ffffff"));
    for (size_t i = 0; i + 2 < canvas.samples.size(); i += 3) {
        canvas.samples[i] = colour.r;
        canvas.samples[i + 1] = colour.g;
        canvas.samples[i + 2] = colour.b;
    }
    if (background && background->picture.width > 0 && background->picture.height > 0) {
        draw_background(canvas, *background, area);
    }

    std::vector<size_t> order(items.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return items[a].z_index < items[b].z_index; });
    const double ppm = area.dpi / 25.4;
    std::vector<const CollageItem*> drawn;
    std::vector<Frame> frames;
    uint64_t held = canvas.samples.size();
    for (size_t i : order) {
        // Items without a picture path or a pixel leave no trace, shadow and border included.
        const auto frame = item_frame(items[i], ppm);
        if (!frame || !items[i].image_path) continue;
        drawn.push_back(&items[i]);
        frames.push_back(*frame);
        held = add_bytes(held, rgb_bytes(frame->width, frame->height));
    }
    const auto images = read_item_images(drawn, frames, area, sources, held);
    for (size_t k = 0; k < drawn.size(); ++k) {
        if (images[k]) draw_item(canvas, *drawn[k], frames[k], *images[k], ppm);
    }
    return canvas;
}

uint64_t collage_render_bytes(const std::vector<CollageItem>& items, const CollageArea& area,
                              std::optional<ImageSize> background_size) {
    const CollageCanvasSize size = collage_canvas_size(area);
    uint64_t total = rgb_bytes(std::max(1u, size.width), std::max(1u, size.height));
    if (background_size && background_size->width > 0 && background_size->height > 0) {
        const auto fit =
            collage_background_fit(area, background_size->width, background_size->height);
        total = add_bytes(
            total, rgb_bytes(std::max(1u, fit.scaled_width), std::max(1u, fit.scaled_height)));
    }
    const double ppm = area.dpi / 25.4;
    // Every item's picture is held until it is drawn; the shadow masks of one at a time.
    uint64_t pictures = 0, largest_masks = 0;
    for (const CollageItem& item : items) {
        if (!item.image_path) continue;
        const uint64_t wpx = size_of(item.width_mm * ppm), hpx = size_of(item.height_mm * ppm);
        pictures = add_bytes(pictures, rgb_bytes(wpx, hpx));
        if (item.shadow) {
            const uint64_t margin = 2 * (3 * shadow_radius(*item.shadow, ppm) + 2);
            // Two float grids; products beyond 64 bits count as unreachable.
            const long double cells = (long double)(wpx + margin) * (long double)(hpx + margin);
            largest_masks = std::max<uint64_t>(
                largest_masks, cells * 8 > 1e18L ? UINT64_MAX / 4 : uint64_t(cells) * 8);
        }
    }
    return add_bytes(total, add_bytes(pictures, largest_masks));
}

namespace collage {

Rgb parse_hex_color(std::string_view text) {
    return hex_bytes_color(text, kDefaultGrey);
}

}  // namespace collage

}  // namespace tvq
