/*
 * Finds the EXIF block in an image file and turns its TIFF directories into a flat list of fields.
 * read_exif_file picks a container walker by the leading bytes; the JPEG, PNG and WebP walkers
 * copy the block into memory and go through parse_exif, while a TIFF file is read in place through
 * a FileSource. Both ways meet in parse_source, which checks the header and has one Parser follow
 * the directories. That Parser carries the visited offsets and the running byte total along, so
 * the loop check and the size cap cover the whole block.
 */
#include "utils/exif.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>

#include "utils/atomic_file.h"

namespace tvq {
namespace {

// Values larger than this are left out: no field the program reads comes near it.
constexpr uint64_t kMaxFieldBytes = uint64_t(1) << 20;
// EXIF blocks embedded in other files are read into memory up to this size.
constexpr uint64_t kMaxEmbeddedBytes = uint64_t(16) << 20;
// All values kept from one block together: thousands of entries may all point at one large
// value, which would otherwise be copied once per entry.
constexpr uint64_t kMaxTotalFieldBytes = uint64_t(16) << 20;

// Bytes per value of a TIFF field type. Unknown types give 0, which makes directory() skip the
// entry, since its length cannot be worked out.
size_t type_size(uint16_t type) {
    switch (type) {
        case 1:
        case 2:
        case 6:
        case 7:
            return 1;  // BYTE, ASCII, SBYTE, UNDEFINED
        case 3:
        case 8:
            return 2;  // SHORT, SSHORT
        case 4:
        case 9:
        case 11:
            return 4;  // LONG, SLONG, FLOAT
        case 5:
        case 10:
        case 12:
            return 8;  // RATIONAL, SRATIONAL, DOUBLE
        default:
            return 0;
    }
}

// Random access to the TIFF structure: bytes in memory, or a file read where needed.
class Source {
  public:
    virtual ~Source() = default;
    virtual uint64_t size() const = 0;
    // Reads exactly n bytes at offset; false when they are not all there.
    virtual bool read(uint64_t offset, size_t n, uint8_t* out) = 0;
};

// Borrows the bytes, so the memory behind the span has to outlive the source.
class MemorySource : public Source {
  public:
    explicit MemorySource(std::span<const uint8_t> data) : data_(data) {}
    uint64_t size() const override { return data_.size(); }
    bool read(uint64_t offset, size_t n, uint8_t* out) override {
        // Comparing n with what is left after offset, rather than adding the two, keeps a huge
        // offset or length from wrapping round and passing the check.
        if (offset > data_.size() || n > data_.size() - offset) return false;
        if (n > 0) std::memcpy(out, data_.data() + offset, n);
        return true;
    }

  private:
    std::span<const uint8_t> data_;
};

// Borrows the stream without closing it and moves its position on each read. Offsets count from
// base, where the TIFF header lies, and are checked against size before base is added.
class FileSource : public Source {
  public:
    FileSource(FILE* f, uint64_t base, uint64_t size) : f_(f), base_(base), size_(size) {}
    uint64_t size() const override { return size_; }
    bool read(uint64_t offset, size_t n, uint8_t* out) override {
        if (offset > size_ || n > size_ - offset) return false;
        if (fseeko(f_, off_t(base_ + offset), SEEK_SET) != 0) return false;
        return std::fread(out, 1, n, f_) == n;
    }

  private:
    FILE* f_;
    uint64_t base_;
    uint64_t size_;
};

class Parser {
  public:
    Parser(Source& src, bool big_endian) : src_(src), big_(big_endian) {}

    bool u16(uint64_t at, uint16_t& v) {
        uint8_t b[2];
        if (!src_.read(at, 2, b)) return false;
        v = big_ ? uint16_t(b[0] << 8 | b[1]) : uint16_t(b[1] << 8 | b[0]);
        return true;
    }
    bool u32(uint64_t at, uint32_t& v) {
        uint8_t b[4];
        if (!src_.read(at, 4, b)) return false;
        v = big_ ? uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]
                 : uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0];
        return true;
    }

    // Reads one directory's fields into `out`; answers the offset of the next directory.
    uint32_t directory(uint32_t offset, ExifDir dir, ExifData& out) {
        // Offset 0 stands for "no next directory", so the chain ends here. A directory that two
        // pointers share is listed once, under whichever reached it first.
        if (!visited_.insert(offset).second) return 0;  // a loop: this directory was read
        uint16_t count = 0;
        if (!u16(offset, count)) return 0;
        for (uint32_t i = 0; i < count; ++i) {
            // Entries of 12 bytes follow the 2-byte count: with the directory at 8, entry 1 starts
            // at 8 + 2 + 12 = 22. The sum is made in 64 bits, as an offset near the 32-bit limit
            // would otherwise wrap to the start of the data.
            const uint64_t entry = uint64_t(offset) + 2 + uint64_t(i) * 12;
            ExifField f;
            f.dir = dir;
            f.big_endian = big_;
            if (!u16(entry, f.tag) || !u16(entry + 2, f.type) || !u32(entry + 4, f.count)) {
                return 0;  // the directory runs past the data
            }
            const size_t unit = type_size(f.type);
            if (unit == 0) continue;
            const uint64_t bytes = uint64_t(f.count) * unit;
            // The subtraction cannot go below zero, because kept_bytes_ grows only by amounts that
            // passed this test. An oversized field is passed over and the entries after it are
            // still read.
            if (bytes > kMaxFieldBytes || bytes > kMaxTotalFieldBytes - kept_bytes_) continue;
            uint64_t at = entry + 8;
            // A value of up to 4 bytes sits in the entry itself, a longer one at the offset stored
            // there. Two SHORTs (4 bytes) are read in place; one RATIONAL (8 bytes) is looked up
            // elsewhere.
            if (bytes > 4) {
                uint32_t value_offset = 0;
                if (!u32(entry + 8, value_offset)) continue;
                at = value_offset;
            }
            f.bytes.resize(size_t(bytes));
            if (!src_.read(at, size_t(bytes), f.bytes.data())) continue;
            // Counted only once the value has been read, so broken entries do not use up the
            // total.
            kept_bytes_ += bytes;
            out.fields.push_back(std::move(f));
        }
        uint32_t next = 0;
        if (!u32(uint64_t(offset) + 2 + uint64_t(count) * 12, next)) return 0;
        return next;
    }

  private:
    Source& src_;
    bool big_;
    std::set<uint32_t> visited_;
    uint64_t kept_bytes_ = 0;
};

// Checks the 8-byte header (byte order, the number 42, the first directory's offset), then reads
// at most two chained directories and the Exif directories they point to. Past a valid header the
// result is never nullopt, though its field list may be empty.
std::optional<ExifData> parse_source(Source& src) {
    uint8_t head[8];
    if (!src.read(0, 8, head)) return std::nullopt;
    bool big;
    if (head[0] == 'I' && head[1] == 'I' && head[2] == 42 && head[3] == 0) {
        big = false;
    } else if (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && head[3] == 42) {
        big = true;
    } else {
        return std::nullopt;
    }
    Parser p(src, big);
    uint32_t ifd0 = 0;
    p.u32(4, ifd0);
    ExifData data;
    const uint32_t ifd1 = p.directory(ifd0, ExifDir::Primary, data);
    if (ifd1 != 0) p.directory(ifd1, ExifDir::Thumbnail, data);
    // The Exif directories that the two image directories point to.
    const size_t tiff_fields = data.fields.size();
    // The bound is taken beforehand because directory() appends to the same list, and pointers
    // inside the Exif directories are not to be followed. Appending can also move the fields in
    // memory, so f must not be used after the call to directory().
    for (size_t i = 0; i < tiff_fields; ++i) {
        const ExifField& f = data.fields[i];
        if (f.tag != exif_tag::kExifIfdPointer) continue;
        const auto pointer = f.first_unsigned();
        if (!pointer) continue;
        const ExifDir dir =
            f.dir == ExifDir::Primary ? ExifDir::PrimaryExif : ExifDir::ThumbnailExif;
        p.directory(*pointer, dir, data);
    }
    return data;
}

// ---- Finding the block inside a file

uint32_t be32(const uint8_t* b) {
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}
uint32_t le32(const uint8_t* b) {
    return uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0];
}

bool read_exact(FILE* f, void* out, size_t n) {
    return std::fread(out, 1, n, f) == n;
}

std::optional<ExifData> parse_bytes(std::vector<uint8_t> bytes) {
    // Some writers keep the "Exif\0\0" prefix of the JPEG segment in PNG and WebP chunks.
    std::span<const uint8_t> data(bytes);
    if (data.size() >= 6 && std::memcmp(data.data(), "Exif\0\0", 6) == 0) data = data.subspan(6);
    return parse_exif(data);
}

// Walks the segments from the current position, which must be just behind the start-of-image
// marker, and stops at the first Exif segment.
std::optional<ExifData> from_jpeg(FILE* f) {
    for (;;) {
        uint8_t m[2];
        if (!read_exact(f, m, 2) || m[0] != 0xFF) return std::nullopt;
        if (m[1] == 0xFF) {  // fill byte: the marker follows
            // Stepping back one byte lets the second 0xFF open the next marker: FF FF E1 is read
            // as FF FF, then as FF E1.
            if (std::fseek(f, -1, SEEK_CUR) != 0) return std::nullopt;
            continue;
        }
        if (m[1] == 0xD9 || m[1] == 0xDA) return std::nullopt;  // end of image, start of scan
        if (m[1] == 0x01 || (m[1] >= 0xD0 && m[1] <= 0xD7)) continue;  // no length
        uint8_t l[2];
        if (!read_exact(f, l, 2)) return std::nullopt;
        // The stored length includes its own two bytes: 00 10 means 16, so 14 bytes of payload
        // follow.
        const size_t length = size_t(l[0]) << 8 | l[1];
        if (length < 2) return std::nullopt;
        const size_t payload = length - 2;
        if (m[1] == 0xE1 && payload >= 6) {
            std::vector<uint8_t> bytes(payload);
            if (!read_exact(f, bytes.data(), payload)) return std::nullopt;
            if (std::memcmp(bytes.data(), "Exif\0\0", 6) == 0) {
                return parse_exif(std::span<const uint8_t>(bytes).subspan(6));
            }
            // Another kind of APP1 segment, such as XMP. Its payload is already consumed, so the
            // stream stands at the next marker.
            continue;
        }
        if (std::fseek(f, long(payload), SEEK_CUR) != 0) return std::nullopt;
    }
}

std::optional<ExifData> from_png(FILE* f) {
    // Chunks begin after the 8-byte signature.
    if (std::fseek(f, 8, SEEK_SET) != 0) return std::nullopt;
    for (;;) {
        uint8_t h[8];
        if (!read_exact(f, h, 8)) return std::nullopt;
        const uint32_t length = be32(h);
        if (std::memcmp(h + 4, "eXIf", 4) == 0) {
            // The length comes from the file, so it is tested before it decides the size of an
            // allocation.
            if (length > kMaxEmbeddedBytes) return std::nullopt;
            std::vector<uint8_t> bytes(length);
            if (!read_exact(f, bytes.data(), length)) return std::nullopt;
            return parse_bytes(std::move(bytes));
        }
        if (std::memcmp(h + 4, "IEND", 4) == 0) return std::nullopt;
        if (fseeko(f, off_t(length) + 4, SEEK_CUR) != 0) return std::nullopt;  // data + CRC
    }
}

std::optional<ExifData> from_webp(FILE* f) {
    // Chunks begin after "RIFF", a 4-byte size and "WEBP".
    if (std::fseek(f, 12, SEEK_SET) != 0) return std::nullopt;
    for (;;) {
        uint8_t h[8];
        if (!read_exact(f, h, 8)) return std::nullopt;
        const uint32_t length = le32(h + 4);
        if (std::memcmp(h, "EXIF", 4) == 0) {
            if (length > kMaxEmbeddedBytes) return std::nullopt;
            std::vector<uint8_t> bytes(length);
            if (!read_exact(f, bytes.data(), length)) return std::nullopt;
            return parse_bytes(std::move(bytes));
        }
        // RIFF pads chunks to an even length: one of 5 bytes takes up 6. Without the extra byte
        // each later chunk header would be read from the wrong place. The loop ends when no full
        // header is left.
        if (fseeko(f, off_t(length) + (length & 1), SEEK_CUR) != 0) return std::nullopt;
    }
}

}  // namespace

// Relies on bytes holding count values of the type's size, as directory() fills it; the check for
// a zero count is what permits reading b[0] and beyond.
std::optional<uint32_t> ExifField::first_unsigned() const {
    if (count == 0) return std::nullopt;
    const uint8_t* b = bytes.data();
    switch (type) {
        case kExifByte:
            return b[0];
        case kExifShort:
            return big_endian ? uint32_t(b[0] << 8 | b[1]) : uint32_t(b[1] << 8 | b[0]);
        case kExifLong:
            return big_endian ? be32(b) : le32(b);
        default:
            return std::nullopt;
    }
}

std::optional<std::pair<uint32_t, uint32_t>> ExifField::first_rational() const {
    if (type != kExifRational || count == 0) return std::nullopt;
    const uint8_t* b = bytes.data();
    return big_endian ? std::pair(be32(b), be32(b + 4)) : std::pair(le32(b), le32(b + 4));
}

// "a\0b" gives "a" and "b", and "a\0" gives just "a", but "a\0\0" gives "a" and an empty string.
// Text after the last NUL is kept as a string of its own.
std::vector<std::string> ExifField::ascii_strings() const {
    std::vector<std::string> out;
    if (type != kExifAscii) return out;
    size_t begin = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == 0) {
            out.emplace_back(reinterpret_cast<const char*>(bytes.data()) + begin, i - begin);
            begin = i + 1;
        }
    }
    if (begin < bytes.size()) {
        out.emplace_back(reinterpret_cast<const char*>(bytes.data()) + begin, bytes.size() - begin);
    }
    return out;
}

// Where a tag is repeated in a directory the first one wins. The pointer leads into fields and
// lasts only until that list changes.
const ExifField* ExifData::find(uint16_t tag, ExifDir dir) const {
    for (const auto& f : fields) {
        if (f.tag == tag && f.dir == dir) return &f;
    }
    return nullptr;
}

std::optional<ExifData> parse_exif(std::span<const uint8_t> tiff) {
    MemorySource src(tiff);
    return parse_source(src);
}

std::optional<ExifData> read_exif_file(std::string_view path) {
    auto f = open_regular_stream(std::string(path), kMaxImageFileBytes);
    if (!f) return std::nullopt;
    FILE* raw = f->get();
    uint8_t head[12];
    const size_t n = std::fread(head, 1, sizeof head, raw);
    if (n >= 2 && head[0] == 0xFF && head[1] == 0xD8) {
        // Twelve bytes were read to tell the formats apart; from_jpeg needs the stream right after
        // the 2-byte start marker.
        std::fseek(raw, 2, SEEK_SET);
        return from_jpeg(raw);
    }
    if (n >= 8 && std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0) return from_png(raw);
    if (n >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WEBP", 4) == 0) {
        return from_webp(raw);
    }
    if (n >= 4 && (std::memcmp(head, "II*\0", 4) == 0 || std::memcmp(head, "MM\0*", 4) == 0)) {
        struct stat st {};
        // The file's size becomes the bound that FileSource checks every offset against.
        if (fstat(fileno(raw), &st) != 0) return std::nullopt;
        FileSource src(raw, 0, uint64_t(st.st_size));
        return parse_source(src);
    }
    return std::nullopt;
}

}  // namespace tvq
