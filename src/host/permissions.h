#pragma once

// What the page may ask of the program's own services (dialogs, opener, window, events).
// The core's commands are not subject to this grant.

#include <string>
#include <string_view>

namespace tvq::host {

// The label of the program's one window; the grant names windows by label.
inline constexpr std::string_view kMainWindowLabel = "main";

// Whether the page in the window with this label may call the service command with this key
// ("plugin:<service>|<command>", e.g. "plugin:dialog|open"). Everything not granted is
// refused, in every window but "main" everything.
bool is_granted(std::string_view command_key, std::string_view window_label);

// Whether the opener may open this address: it must begin with "http://", "https://",
// "mailto:" or "tel:" (exactly, as written) and contain no control characters or spaces.
bool opener_allows(std::string_view url);

// The refusal answered to the page for a command that is not granted.
std::string refusal_text(std::string_view command_key);

}  // namespace tvq::host
