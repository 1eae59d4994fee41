#pragma once

namespace tvq {

// The program: builds the application context, the window with its menu and page, and runs
// the event loop. Returns the process's exit status (101 when start-up fails).
int run(int argc, char** argv);

}  // namespace tvq
