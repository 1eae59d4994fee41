#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "core/app_context.h"

namespace tvq::host {

struct Host;

// The application context of the desktop program: folders from the environment, events
// carried to the page and menu requests carried to the main thread, from any thread.
class HostContext : public AppContext {
  public:
    explicit HostContext(Host& host);

    Result<std::filesystem::path> data_home() const override;
    Result<std::filesystem::path> config_home() const override;
    Status emit(std::string_view event, std::string_view payload_json) override;
    void install_menu(std::string_view lang) override;
    void set_menu_check(std::string_view id, bool checked) override;

  private:
    Host& host_;
    Result<std::filesystem::path> data_home_;
    Result<std::filesystem::path> config_home_;
};

// Runs `work` on the main thread: at once when called there, else queued in order.
void run_on_main_thread(std::function<void()> work);
// Queues `work` for the main loop, also when called on the main thread.
void queue_on_main_thread(std::function<void()> work);

}  // namespace tvq::host
