#pragma once

#include <vector>

#include "commands/command_table.h"

namespace tvq {

// Each command family appends its commands to the table. Declare a family's registration
// function here and call it from command_table().

}  // namespace tvq
