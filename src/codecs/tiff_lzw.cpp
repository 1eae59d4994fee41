#include "codecs/tiff_lzw.h"

#include <array>
#include <cstring>
#include <memory>

namespace tvq {
namespace {

constexpr uint32_t kClear = 256;
constexpr uint32_t kEndOfInformation = 257;
constexpr uint32_t kFirstCode = 258;
constexpr uint32_t kTableFull = 4094;  // reset before a code would need 13 bits
constexpr int kMinBits = 9;

// Most-significant-bit-first code packer.
class BitWriter {
  public:
    explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}

    void put(uint32_t code, int bits) {
        acc_ = (acc_ << bits) | code;
        count_ += bits;
        while (count_ >= 8) {
            count_ -= 8;
            out_.push_back(uint8_t(acc_ >> count_));
        }
        acc_ &= (uint64_t{1} << count_) - 1;
    }

    void flush() {
        if (count_ > 0) out_.push_back(uint8_t(acc_ << (8 - count_)));
        count_ = 0;
        acc_ = 0;
    }

  private:
    std::vector<uint8_t>& out_;
    uint64_t acc_ = 0;
    int count_ = 0;
};

// The string table as an open-addressing hash from (prefix code, next byte) to code. Entries
// carry the generation they were made in, so a reset costs nothing.
class StringTable {
  public:
    static constexpr uint32_t kSlots = 1u << 14;  // four times the 4,096 codes: short probes

    StringTable() : slots_(std::make_unique<Slot[]>(kSlots)) {}

    void reset() { ++generation_; }

    // The code for (prefix, byte), or 0 when absent; `slot` receives where to insert it.
    uint32_t find(uint32_t key, uint32_t& slot) const {
        uint32_t i = (key * 2654435761u) >> (32 - 14);
        for (;;) {
            const Slot& s = slots_[i];
            if (s.generation != generation_) {
                slot = i;
                return 0;
            }
            if (s.key == key) return s.code;
            i = (i + 1) & (kSlots - 1);
        }
    }

    void insert(uint32_t slot, uint32_t key, uint32_t code) {
        slots_[slot] = {key, uint16_t(code), generation_};
    }

  private:
    struct Slot {
        uint32_t key = 0;
        uint16_t code = 0;
        uint32_t generation = 0;
    };
    std::unique_ptr<Slot[]> slots_;
    uint32_t generation_ = 1;
};

void lzw_encode(const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
    thread_local StringTable table;
    table.reset();
    BitWriter bits(out);
    int width = kMinBits;
    uint32_t max_code = (1u << width) - 1;
    uint32_t next_code = kFirstCode;

    bits.put(kClear, width);
    if (size == 0) {
        bits.put(kEndOfInformation, width);
        bits.flush();
        return;
    }
    uint32_t prefix = data[0];
    // After each new entry the code width may grow, or the table be cleared, exactly when a
    // TIFF decoder (which lags one entry behind) expects it.
    auto added = [&] {
        if (++next_code == kTableFull) {
            bits.put(kClear, width);
            table.reset();
            next_code = kFirstCode;
            width = kMinBits;
            max_code = (1u << width) - 1;
        } else if (next_code > max_code) {
            ++width;
            max_code = (1u << width) - 1;
        }
    };
    for (size_t i = 1; i < size; ++i) {
        const uint32_t byte = data[i];
        const uint32_t key = (prefix << 8) | byte;
        uint32_t slot = 0;
        if (const uint32_t code = table.find(key, slot)) {
            prefix = code;
            continue;
        }
        bits.put(prefix, width);
        table.insert(slot, key, next_code);
        prefix = byte;
        added();
    }
    bits.put(prefix, width);
    added();
    bits.put(kEndOfInformation, width);
    bits.flush();
}

}  // namespace

void encode_lzw_strip(const uint8_t* rows, uint32_t width, uint32_t row_count,
                      std::vector<uint8_t>& out) {
    const size_t stride = size_t(width) * 3;
    const size_t size = stride * row_count;
    thread_local std::vector<uint8_t> differenced;
    differenced.resize(size);
    for (uint32_t y = 0; y < row_count; ++y) {
        const uint8_t* in = rows + y * stride;
        uint8_t* d = differenced.data() + y * stride;
        const size_t n = std::min<size_t>(3, stride);
        std::memcpy(d, in, n);
        for (size_t i = 3; i < stride; ++i) d[i] = uint8_t(in[i] - in[i - 3]);
    }
    out.clear();
    // Differenced photographs rarely compress worse than 9/8 of their size.
    out.reserve(size + size / 8 + 16);
    lzw_encode(differenced.data(), size, out);
}

}  // namespace tvq
