#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tvq {

// A small EXIF/TIFF tag reader for the few fields the program reads. Every offset, count and
// size is checked against the data; directories are followed once each (loops end), and a
// broken field or directory is left out rather than failing the rest.

// Which directory a field came from: the TIFF directories of the primary image (0) and the
// thumbnail (1), and the Exif directory that each of them points to.
enum class ExifDir { Primary, Thumbnail, PrimaryExif, ThumbnailExif };

enum ExifType : uint16_t {
    kExifByte = 1,
    kExifAscii = 2,
    kExifShort = 3,
    kExifLong = 4,
    kExifRational = 5,
    kExifUndefined = 7,
};

namespace exif_tag {
inline constexpr uint16_t kImageDescription = 270;
inline constexpr uint16_t kXResolution = 282;
inline constexpr uint16_t kYResolution = 283;
inline constexpr uint16_t kResolutionUnit = 296;
inline constexpr uint16_t kJpegInterchangeFormat = 513;
inline constexpr uint16_t kJpegInterchangeFormatLength = 514;
inline constexpr uint16_t kExifIfdPointer = 34665;
inline constexpr uint16_t kUserComment = 37510;
inline constexpr uint16_t kColorSpace = 40961;
}  // namespace exif_tag

struct ExifField {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    ExifDir dir = ExifDir::Primary;
    bool big_endian = false;
    std::vector<uint8_t> bytes;  // count values of the type's size

    // The first value of a BYTE, SHORT or LONG field.
    std::optional<uint32_t> first_unsigned() const;
    // The first value of a RATIONAL field as (numerator, denominator).
    std::optional<std::pair<uint32_t, uint32_t>> first_rational() const;
    // The strings of an ASCII field: its bytes split at each NUL, a final NUL ending the last.
    std::vector<std::string> ascii_strings() const;
};

struct ExifData {
    std::vector<ExifField> fields;
    const ExifField* find(uint16_t tag, ExifDir dir) const;
};

// Parses a TIFF structure (the payload of a JPEG's Exif segment, a PNG eXIf chunk, a WebP
// EXIF chunk, or a TIFF file's start) held in memory. None when the header is not TIFF.
std::optional<ExifData> parse_exif(std::span<const uint8_t> tiff);

// Finds the EXIF data of a JPEG, TIFF, PNG or WebP file by its content and parses it. None
// when the file cannot be read, is of another kind, or carries no readable EXIF data. A
// TIFF file is read where its directories point, never whole.
std::optional<ExifData> read_exif_file(std::string_view path);

}  // namespace tvq
