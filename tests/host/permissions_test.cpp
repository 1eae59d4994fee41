/*
 * Checks two gates for requests from the page: which plugin commands a window may call, and which
 * addresses may be handed to the opener. Both are plain yes or no answers from strings, so the
 * tests are tables of input and expected result.
 */
#include "host/permissions.h"

#include <gtest/gtest.h>

namespace tvq::host {
namespace {

// A grant depends on the command and the window label together: the same key that passes for
// "main" fails for another label or an empty one.
TEST(PageGrant, ServicesThePageUsesAreGrantedInTheMainWindowOnly) {
    for (const char* key :
         {"plugin:dialog|open", "plugin:dialog|save", "plugin:dialog|message", "plugin:dialog|ask",
          "plugin:dialog|confirm", "plugin:opener|open_url", "plugin:window|is_fullscreen",
          "plugin:window|set_fullscreen", "plugin:window|set_theme", "plugin:event|listen",
          "plugin:event|unlisten", "plugin:fs|read_file", "plugin:app|version",
          "plugin:menu|set_checked"}) {
        EXPECT_TRUE(is_granted(key, "main")) << key;
        EXPECT_FALSE(is_granted(key, "other")) << key;
        EXPECT_FALSE(is_granted(key, "")) << key;
    }
}

// Grants are given per command, not per plugin: set_fullscreen is granted while set_size of the
// same plugin is not. The whole key has to match, so a trailing space, a capital letter, a missing
// command or an extra "|x" is refused.
TEST(PageGrant, EverythingElseIsRefused) {
    for (const char* key :
         {"plugin:window-state|save_window_state", "plugin:window-state|restore_state",
          "plugin:window-state|filename", "plugin:window|set_size", "plugin:window|close",
          "plugin:window|create", "plugin:window|set_position", "plugin:fs|write_file",
          "plugin:fs|remove", "plugin:dialog|pick", "plugin:opener|open_path",
          "plugin:shell|execute", "plugin:dialog", "plugin:|open", "dialog|open",
          "plugin:dialog|open ", "plugin:Dialog|open", "plugin:window|set_fullscreen|x", ""}) {
        EXPECT_FALSE(is_granted(key, "main")) << key;
    }
}

TEST(OpenerFilter, OnlyWebMailAndTelephoneAddresses) {
    struct Case {
        const char* url;
        bool allowed;
    };
    // The scheme must be written in lower case and end at its colon, so "HTTPS:" and "httpsx:"
    // both fail. A space or line break refuses the address wherever it stands, even behind an
    // allowed scheme.
    for (const Case& c : {
             Case{"https://tolvance.app/hilfe.html", true},
             Case{"http://example.com", true},
             Case{"mailto:info@example.com", true},
             Case{"tel:+491234", true},
             Case{"file:///etc/passwd", false},
             Case{"javascript:alert(1)", false},
             Case{"data:text/html,x", false},
             Case{"ftp://example.com", false},
             Case{"smb://server/share", false},
             Case{"tolvance://localhost/", false},
             Case{"HTTPS://example.com", false},
             Case{" https://example.com", false},
             Case{"https://example.com/a b", false},
             Case{"https://example.com/\n--help", false},
             Case{"httpsx://example.com", false},
             Case{"", false},
         }) {
        EXPECT_EQ(opener_allows(c.url), c.allowed) << c.url;
    }
}

}  // namespace
}  // namespace tvq::host
