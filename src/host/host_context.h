#pragma once

#include <functional>
#include <string_view>

#include "base/env_context.h"

namespace tvq::host {

struct Host;

// The application context of the desktop program: folders from the environment, events
// carried to the page and menu requests carried to the main thread, from any thread.
class HostContext : public EnvContext {
  public:
    explicit HostContext(Host& host);

    void install_menu(std::string_view lang) override;
    void set_menu_check(std::string_view id, bool checked) override;

  private:
    Host& host_;
};

// Runs `work` on the main thread: at once when called there, else queued in order.
void run_on_main_thread(std::function<void()> work);
// Queues `work` for the main loop, also when called on the main thread.
void queue_on_main_thread(std::function<void()> work);

}  // namespace tvq::host
