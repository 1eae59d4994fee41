// The events the host itself sends the page, kept in tests/data/host_events.json for the page's
// tests to check against the payload types the page declares (see page_answers_test.cpp for
// the core's own events).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/host.h"
#include "host/menu_model.h"
#include "support/fake_context.h"
#include "support/page_calls.h"

namespace tvq::host {
namespace {

using nlohmann::json;

void collect_ids(const MenuEntry& entry, std::vector<std::string>& ids) {
    if (!entry.id.empty()) ids.push_back(entry.id);
    for (const MenuEntry& child : entry.entries) collect_ids(child, ids);
}

TEST(HostEvents, EveryEventThePageHearsFromTheHostIsSentAsKept) {
    tvq::testing::FakeContext ctx;
    Host h;
    h.ctx = &ctx;
    // Every item of the menu that asks the page, chosen as a user would (the full-screen and
    // help items are the program's own: they would change the screen or open a browser).
    std::vector<std::string> ids;
    for (const MenuEntry& submenu : menu_model_for_language("en").submenus) {
        collect_ids(submenu, ids);
    }
    for (const std::string& id : ids) {
        if (is_page_menu_action(id)) on_menu_event(h, id);
    }

    json events = json::object();
    for (const auto& [name, payload] : ctx.events()) events[name].push_back(json::parse(payload));

    DropState drop;
    drop.paths = std::vector<std::string>{"/photos/a.jpg", "/photos/b.tif"};
    drop.x = 120;
    drop.y = 45;
    for (const char* type : {"over", "drop", "leave"}) {
        events["tvq://drag-drop"].push_back(json::parse(drag_event_payload(drop, type, 2)));
    }
    tvq::testing::expect_as_kept("host_events.json", events);
}

}  // namespace
}  // namespace tvq::host
