/*
 * Assembles TIFF/EXIF blocks in memory and splices them into JPEG or PNG data. Entries are made
 * first, with numbers encoded in the builder's byte order, so they belong with a builder of the
 * same order; build() then lays out header, directories and trailer in one buffer and returns a
 * copy. Offsets inside count from the start of the block, so it can be inserted into an image
 * unchanged.
 */
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tvq::testing {

// Builds TIFF/EXIF structures for tests: directories of entries, little- or big-endian.
struct ExifEntry {
    uint16_t tag;
    uint16_t type;
    // Counts values, not bytes: a rational has count 1 and 8 bytes. It is written as given, while
    // the size of `value` decides where the bytes go.
    uint32_t count;
    std::vector<uint8_t> value;  // count values, already in the structure's byte order
};

class ExifBuilder {
  public:
    explicit ExifBuilder(bool big_endian = false) : big_(big_endian) {}

    std::vector<uint8_t> u16(uint16_t v) const {
        return big_ ? std::vector<uint8_t>{uint8_t(v >> 8), uint8_t(v)}
                    : std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8)};
    }
    std::vector<uint8_t> u32(uint32_t v) const {
        std::vector<uint8_t> b(4);
        // Byte i of the number, counted from the lowest, goes to place i or, for big-endian, to 3
        // - i: 0x01020304 becomes 04 03 02 01 or 01 02 03 04.
        for (int i = 0; i < 4; ++i) b[big_ ? 3 - i : i] = uint8_t(v >> (8 * i));
        return b;
    }
    ExifEntry rational(uint16_t tag, uint32_t num, uint32_t den) const {
        auto v = u32(num);
        auto d = u32(den);
        v.insert(v.end(), d.begin(), d.end());
        return {tag, 5, 1, v};
    }
    ExifEntry short_value(uint16_t tag, uint16_t v) const { return {tag, 3, 1, u16(v)}; }
    ExifEntry long_value(uint16_t tag, uint32_t v) const { return {tag, 4, 1, u32(v)}; }
    static ExifEntry ascii(uint16_t tag, const std::string& text) {
        std::vector<uint8_t> v(text.begin(), text.end());
        // The terminating zero is part of the count: "abc" takes 4 bytes and fits in the entry,
        // "abcd" takes 5 and is stored outside it.
        v.push_back(0);
        return {tag, 2, uint32_t(v.size()), v};
    }
    static ExifEntry undefined(uint16_t tag, const std::string& bytes) {
        return {tag, 7, uint32_t(bytes.size()), std::vector<uint8_t>(bytes.begin(), bytes.end())};
    }

    // IFD0 with `primary` (plus a pointer to an Exif IFD when `exif` is not empty), then IFD1
    // with `thumbnail` when it is not empty. `trailer` is appended after everything (e.g.
    // thumbnail bytes); its offset is trailer_offset() once built.
    std::vector<uint8_t> build(std::vector<ExifEntry> primary,
                               const std::vector<ExifEntry>& exif = {},
                               const std::vector<ExifEntry>& thumbnail = {},
                               const std::vector<uint8_t>& trailer = {}) {
        // Lets one builder be used again; trailer_offset() then speaks of the latest build.
        out_.clear();
        append(big_ ? std::vector<uint8_t>{'M', 'M', 0, 42}
                    : std::vector<uint8_t>{'I', 'I', 42, 0});
        // The header is 2 + 2 + 4 bytes long, so the first directory starts at offset 8.
        append(u32(8));
        // Added last, so its index is primary.size() - 1 when the pointer is patched. Its target
        // is unknown until IFD0 and its values are written.
        if (!exif.empty()) primary.push_back(long_value(34665, 0));  // patched below
        const size_t ifd0 = out_.size();
        const size_t next0 = write_ifd(primary);
        if (!exif.empty()) {
            const size_t at = out_.size();
            write_ifd(exif);
            patch_pointer(ifd0, primary.size() - 1, uint32_t(at));
        }
        if (!thumbnail.empty()) {
            const size_t at = out_.size();
            write_ifd(thumbnail);
            // Links IFD1 from IFD0. Without a thumbnail the field keeps its 0, which ends the
            // chain.
            patch(next0, u32(uint32_t(at)));
        }
        trailer_offset_ = out_.size();
        append(trailer);
        return out_;
    }
    size_t trailer_offset() const { return trailer_offset_; }

  private:
    void append(const std::vector<uint8_t>& b) { out_.insert(out_.end(), b.begin(), b.end()); }
    void patch(size_t at, const std::vector<uint8_t>& b) {
        std::memcpy(out_.data() + at, b.data(), b.size());
    }
    void patch_pointer(size_t ifd, size_t index, uint32_t value) {
        // Skips the 2-byte entry count, then 12 bytes per entry, then the 8 bytes of tag, type and
        // count. For index 1 in a directory at 8 that is 8 + 2 + 12 + 8 = 30.
        patch(ifd + 2 + index * 12 + 8, u32(value));
    }

    // Writes a directory with its out-of-line values after it; answers where its
    // next-directory offset sits.
    size_t write_ifd(const std::vector<ExifEntry>& entries) {
        const size_t start = out_.size();
        append(u16(uint16_t(entries.size())));
        // Where the out-of-line values will begin: after the count, the entries and the 4-byte
        // next offset. With 2 entries at offset 8 that is 8 + 2 + 24 + 4 = 38.
        size_t data = start + 2 + entries.size() * 12 + 4;
        std::vector<uint8_t> values;
        for (const auto& e : entries) {
            append(u16(e.tag));
            append(u16(e.type));
            append(u32(e.count));
            // Up to 4 bytes sit in the entry itself, filled up with zeros on the right in either
            // byte order.
            if (e.value.size() <= 4) {
                auto v = e.value;
                v.resize(4, 0);
                append(v);
            } else {
                // The values are appended only after the whole directory, so the offset is worked
                // out ahead and must be taken before this value is added.
                append(u32(uint32_t(data + values.size())));
                values.insert(values.end(), e.value.begin(), e.value.end());
                // Padding keeps later values, and the directory that follows, on even offsets as
                // TIFF requires.
                if (values.size() % 2) values.push_back(0);
            }
        }
        const size_t next = out_.size();
        append(u32(0));
        append(values);
        return next;
    }

    bool big_;
    std::vector<uint8_t> out_;
    size_t trailer_offset_ = 0;
};

// A JPEG with an APP1 Exif segment inserted right after its SOI marker.
inline std::vector<uint8_t> jpeg_with_exif(const std::vector<uint8_t>& jpeg,
                                           const std::vector<uint8_t>& tiff) {
    std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
    // The segment length counts its own 2 bytes and the 6 of the Exif header, but not the marker:
    // 100 bytes of TIFF give 108. It has 16 bits, so the TIFF data may be at most 65527 bytes.
    const size_t len = tiff.size() + 8;
    out.insert(out.end(), {0xFF, 0xE1, uint8_t(len >> 8), uint8_t(len), 'E', 'x', 'i', 'f', 0, 0});
    out.insert(out.end(), tiff.begin(), tiff.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

// A JPEG with a segment (marker, payload) inserted right after its SOI marker.
inline std::vector<uint8_t> jpeg_with_segment(const std::vector<uint8_t>& jpeg, uint8_t marker,
                                              const std::string& payload) {
    std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
    const size_t len = payload.size() + 2;
    out.insert(out.end(), {0xFF, marker, uint8_t(len >> 8), uint8_t(len)});
    out.insert(out.end(), payload.begin(), payload.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

// A PNG with an eXIf chunk inserted after its IHDR chunk.
inline std::vector<uint8_t> png_with_exif(const std::vector<uint8_t>& png,
                                          const std::vector<uint8_t>& tiff) {
    // 8 signature bytes plus an IHDR chunk of 4 + 4 + 13 + 4 make 33; the input must be at least
    // that long.
    std::vector<uint8_t> out(png.begin(), png.begin() + 33);  // signature + IHDR
    // The chunk length covers the data alone and is big-endian, whatever byte order the TIFF block
    // uses.
    std::vector<uint8_t> chunk = {uint8_t(tiff.size() >> 24),
                                  uint8_t(tiff.size() >> 16),
                                  uint8_t(tiff.size() >> 8),
                                  uint8_t(tiff.size()),
                                  'e',
                                  'X',
                                  'I',
                                  'f'};
    chunk.insert(chunk.end(), tiff.begin(), tiff.end());
    // A PNG checksum covers the chunk type and data but not the length, hence the 4 bytes skipped.
    const uint32_t crc = uint32_t(crc32(0, chunk.data() + 4, uInt(chunk.size() - 4)));
    chunk.insert(chunk.end(),
                 {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)});
    out.insert(out.end(), chunk.begin(), chunk.end());
    out.insert(out.end(), png.begin() + 33, png.end());
    return out;
}

}  // namespace tvq::testing
