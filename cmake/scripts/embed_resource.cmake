# cmake -DINPUT=file -DOUTPUT=file.cpp -DSYMBOL=name -P embed_resource.cmake
file(READ ${INPUT} hex HEX)
file(SIZE ${INPUT} size)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)"
       "\\1\n" bytes "${bytes}")
# One extra zero keeps the array non-empty for an empty file; it is not part of the span.
file(WRITE ${OUTPUT}.tmp
"#include \"resources/${SYMBOL}.h\"

namespace tvq::resources {
namespace {
alignas(16) constexpr uint8_t kData[] = {
${bytes}0};
}  // namespace

std::span<const uint8_t> ${SYMBOL}() { return {kData, ${size}}; }
}  // namespace tvq::resources
")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
