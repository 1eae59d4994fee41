#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "base/app_context.h"
#include "base/result.h"

namespace tvq {

// The application context of a real run: data and config homes from the process environment
// (XDG_DATA_HOME, XDG_CONFIG_HOME, HOME), read once when it is made, and events handed to a
// sink. The desktop host derives from it to add its window, page and menu; the command-line
// driver uses it as it is.
class EnvContext : public AppContext {
  public:
    // Delivers one event with its compact JSON payload; called from any thread.
    using EventSink = std::function<Status(std::string_view event, std::string_view payload)>;

    explicit EnvContext(EventSink sink);

    Result<std::filesystem::path> data_home() const override;
    Result<std::filesystem::path> config_home() const override;
    Status emit(std::string_view event, std::string_view payload_json) override;

  private:
    Result<std::filesystem::path> data_home_;
    Result<std::filesystem::path> config_home_;
    EventSink sink_;
};

}  // namespace tvq
