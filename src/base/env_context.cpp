/*
 * Looks up both home folders at construction and keeps each Result, so a failed lookup is returned
 * again on every call; without a sink, events are dropped and reported as delivered.
 */
#include "base/env_context.h"

#include <utility>

#include "utils/app_data.h"

namespace tvq {

EnvContext::EnvContext(EventSink sink)
    : data_home_(data_home_from_environment()),
      config_home_(config_home_from_environment()),
      sink_(std::move(sink)) {}

Result<std::filesystem::path> EnvContext::data_home() const {
    return data_home_;
}

Result<std::filesystem::path> EnvContext::config_home() const {
    return config_home_;
}

Status EnvContext::emit(std::string_view event, std::string_view payload_json) {
    if (!sink_) return ok_status();
    return sink_(event, payload_json);
}

}  // namespace tvq
