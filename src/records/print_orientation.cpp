/*
 * Pairs the PrintOrientation enumerators, in declaration order, with their JSON names.
 */
#include "records/print_orientation.h"

namespace tvq {

const json::PlainEnumDef& enum_def(json::Type<PrintOrientation>) {
    static const json::PlainEnumDef def{{"lengthwise", "crosswise"}};
    return def;
}

}  // namespace tvq
