"""The window at its opening size (1280 x 800) and at its smallest (1024 x 700), in German and in
English: the sidebar keeps room for its settings beside a full export panel, menus open inside
the window, the texts read in the page's language (singular for one, one plus per button, the
native menu's editing items too), a transparent logo shows as it prints, and the collage's image
strip stays when it is emptied. Each journey measures what it shows and leaves a screenshot."""

import base64
import os
import subprocess
import tempfile
import time
import unittest

from harness import (WORK, Driver, Session, core, desktop, element_box, focus_main_window,
                     german_desktop, run, settled, shot, wait_until, xdotool)
from test_page import Page

SIZES = [(1280, 800), (1024, 700)]
ELEMENT = "element-6066-11e4-a52e-4f735466cecf"

TEXTS = {
    "de": {
        "collage": "Collage (⌘3)", "multipanel": "Mehrteilig (⌘2)", "single": "Einzelbild (⌘1)",
        "delete_frame": "Rahmen löschen", "clear_all": "Alle Bilder entfernen", "remove": "Entfernen",
        "add_images": "+ Bilder hinzufügen", "add_logo": "+ Logo hinzufügen", "backside": "Logo & Rückseite",
        "add_panel": "+ Panel hinzufügen", "batch_one": "Batch-Export (1 Datei)",
        "batch_two": "Batch-Export (2 Dateien)",
        "roll_one": "Achtung: 1 Bild ist breiter als die Rollenbreite (35.0 cm).",
        "align_left": "Links ausrichten",
    },
    "en": {
        "collage": "Collage (⌘3)", "multipanel": "Multi-Panel (⌘2)", "single": "Single Image (⌘1)",
        "delete_frame": "Delete frame", "clear_all": "Remove All Images", "remove": "Remove",
        "add_images": "+ Add images", "add_logo": "+ Add logo", "backside": "Logo & Backside",
        "add_panel": "+ Add panel", "batch_one": "Batch export (1 file)",
        "batch_two": "Batch export (2 files)",
        "roll_one": "Caution: 1 image is wider than the roll (35.0 cm).",
        "align_left": "Align left",
    },
}


def photo(path, colour, size):
    subprocess.run(["convert", "-size", size, f"xc:{colour}", path], check=True)
    return path


def profile(env, **fields):
    record = {"id": "", "name": "Canvas", "factorLength": 1.0, "factorWidth": 1.0, "testWidthMm": 500,
              "testLengthMm": 500, "defaultOrientation": None, "notes": "", "createdAt": ""}
    record.update(fields)
    return core(env, "save_calibration_profile", {"profile": record})


class WindowFit:
    """The journeys; a subclass names the desktop's language."""

    LANG = "de"

    @classmethod
    def setUpClass(cls):
        cls.home = tempfile.mkdtemp(dir=WORK, prefix=f"fit-{cls.LANG}-")
        cls.env = german_desktop(cls.home) if cls.LANG == "de" else desktop(cls.home, "C.UTF-8", "en")
        cls.t = TEXTS[cls.LANG]
        cls.out = os.path.join(cls.home, "prints")
        os.makedirs(cls.out)
        # A photo and a panorama: the standard sizes chosen for them are 30 x 20 cm and
        # 90 x 30 cm, 40 cm across with their edges, wider than a roll of 35 cm.
        cls.small = photo(os.path.join(cls.home, "Hafen.jpg"), "#3a6ea5", "3000x2000")
        cls.large = photo(os.path.join(cls.home, "Gletscher.jpg"), "#c8d8e8", "6000x2000")
        # A black bar on a clear ground whose clear pixels hold black, as most files write them.
        cls.logo = os.path.join(cls.home, "Studio Logo.png")
        subprocess.run(["convert", "-size", "400x200", "xc:#00000000", "-fill", "black", "-draw",
                        "rectangle 40,80 360,120", f"PNG32:{cls.logo}"], check=True)
        cls.anisotropic = profile(cls.env, name="Baumwolle", factorLength=1.02, factorWidth=1.0,
                                  defaultOrientation="lengthwise")
        cls.isotropic = profile(cls.env, name="Leinen", rollWidthMm=350)
        cls.driver = Driver(env=cls.env)

    @classmethod
    def tearDownClass(cls):
        cls.driver.close()

    # ---- the session and the window ----

    def start(self, active_profile, *photos):
        settings = core(self.env, "load_settings")
        settings["activeCalibrationProfileId"] = active_profile["id"]
        core(self.env, "save_settings", {"settings": settings})
        s = Session(self.driver, args=list(photos))
        self.addCleanup(s.quit)
        page = Page(s)
        wait_until(lambda: self.t["single"] in [b for b in self.titles(s)], what="the page in its language")
        if photos:
            wait_until(lambda: self.strip_count(s) == len(photos), timeout=30, what="the photos in the strip")
        return s, page

    def titles(self, s):
        return s.script("return [...document.querySelectorAll('button[title]')].map((b) => b.title)")

    def strip_count(self, s):
        return s.script("const s = document.querySelector('[data-testid=filmstrip]');"
                        " return s ? s.querySelectorAll('[data-testid=strip-image]').length : -1")

    def resize(self, s, width, height):
        s.call("POST", "/window/rect", {"width": width, "height": height})
        wait_until(lambda: (lambda r: (r["width"], r["height"]) == (width, height))(s.window_rect()),
                   what=f"the window at {width} x {height}")
        # The web view takes the window's width (the menu bar takes some of its height).
        wait_until(lambda: s.script("return innerWidth") == width, what="the page at its new size")
        return s.script("return {width: innerWidth, height: innerHeight}")

    def shot(self, name, width, height):
        shot(f"fit-{self.LANG}-{name}-{width}x{height}", settle=1.0)

    def assert_inside(self, box, outer, what):
        left, top, width, height = box
        o_left, o_top, o_width, o_height = outer
        self.assertGreaterEqual(left, o_left - 0.5, what)
        self.assertGreaterEqual(top, o_top - 0.5, what)
        self.assertLessEqual(left + width, o_left + o_width + 0.5, what)
        self.assertLessEqual(top + height, o_top + o_height + 0.5, what)

    def assert_in_window(self, s, css, what):
        box = wait_until(lambda: element_box(s, css), what=what)
        view = s.script("return [0, 0, innerWidth, innerHeight]")
        self.assert_inside(box, view, f"{what}: {box} in {view}")
        return box

    def reachable(self, s, scroller_css):
        """Every field and button inside the scrolling element, scrolled to as a user would: the
        boxes that are then not whole inside the scroller's visible part."""
        return s.script(
            """
            const scroller = document.querySelector(arguments[0]);
            const cut = [];
            for (const e of scroller.querySelectorAll('input, select, button, textarea')) {
              if (!e.offsetParent) continue;
              e.scrollIntoView({block: 'nearest', inline: 'nearest'});
              const r = e.getBoundingClientRect(), v = scroller.getBoundingClientRect();
              const right = v.left + scroller.clientLeft + scroller.clientWidth;
              const bottom = v.top + scroller.clientTop + scroller.clientHeight;
              if (r.left < v.left - 0.5 || r.top < v.top - 0.5 || r.right > right + 0.5
                  || r.bottom > bottom + 0.5 || r.width < 1)
                cut.push([e.getAttribute('data-testid') || e.getAttribute('aria-label')
                          || e.textContent.trim().slice(0, 30), r.left, r.top, r.width, r.height]);
            }
            scroller.scrollTop = 0;
            return cut;
            """, scroller_css)

    def right_click(self, s, x, y):
        """A press and release of the right button at page point (x, y)."""
        s.call("POST", "/actions", {"actions": [{"type": "pointer", "id": "mouse", "parameters": {
            "pointerType": "mouse"}, "actions": [
                {"type": "pointerMove", "origin": "viewport", "x": round(x), "y": round(y)},
                {"type": "pointerDown", "button": 2}, {"type": "pointerUp", "button": 2}]}]})
        s.call("DELETE", "/actions")

    def answer_dialogs_in_the_page(self, s, path):
        """The file choosers answered with `path` in the page: these journeys are about the
        window's layout, the real choosers have their own."""
        s.script("window.__tvqDialogStub = {open: () => arguments[0], save: () => arguments[0]}", path)

    def menu_items(self, s):
        return s.script("const m = document.querySelector('[role=menu]');"
                        " return m ? [...m.querySelectorAll('[role=menuitem]')].map((e) => e.textContent) : null")

    def assert_menu_inside(self, s, what):
        """The open menu is whole inside the window; its last entry is reached by scrolling it."""
        wait_until(lambda: self.menu_items(s), what=what)
        box = self.assert_in_window(s, "[role=menu]", what)
        last = s.script("const m = document.querySelector('[role=menu]');"
                        " const items = m.querySelectorAll('[role=menuitem]'); const e = items[items.length - 1];"
                        " e.scrollIntoView({block: 'nearest'}); const r = e.getBoundingClientRect();"
                        " return [r.left, r.top, r.width, r.height];")
        self.assert_inside(last, box, f"{what}: its last entry {last} in {box}")
        return box

    def close_menu(self, s):
        s.script("document.querySelector('[data-testid=status-bar]')"
                 ".dispatchEvent(new PointerEvent('pointerdown', {bubbles: true}))")
        wait_until(lambda: self.menu_items(s) is None, what="the menu to close")

    # ---- the journeys ----

    def test_sidebar_keeps_room_beside_a_full_export_panel(self):
        s, page = self.start(self.anisotropic, self.small, self.large)
        wait_until(lambda: element_box(s, "[data-testid=orientation-pill]"), what="the orientation pill")
        page.click("//div[@data-testid='export-panel']//button[normalize-space()='JPEG']")
        target = os.path.join(self.out, "Hafen.jpg")
        self.answer_dialogs_in_the_page(s, target)
        page.click("//button[@data-testid='export-main']")
        wait_until(lambda: element_box(s, "[data-testid=export-result]"), timeout=120, what="the result line")
        self.assertTrue(os.path.exists(target))
        # Every section opened, the longest sidebar there is.
        s.script("document.querySelectorAll('[data-testid=sidebar-settings] button[aria-expanded=false]')"
                 ".forEach((b) => b.click())")
        wait_until(lambda: s.script("return document.querySelectorAll("
                                    "'[data-testid=sidebar-settings] button[aria-expanded=false]').length") == 0,
                   what="every section open")
        for width, height in SIZES:
            view = self.resize(s, width, height)
            sidebar = element_box(s, "[data-testid=sidebar]")
            settings = element_box(s, "[data-testid=sidebar-settings]")
            panel = element_box(s, "[data-testid=sidebar-export]")
            self.shot("sidebar", width, height)
            where = f"at {width} x {height}: sidebar {sidebar}, settings {settings}, export {panel}"
            # The settings keep the larger share, the export panel stays compact.
            self.assertGreater(settings[3], 1.5 * panel[3], where)
            self.assertLessEqual(panel[3], 0.4 * sidebar[3], where)
            self.assert_inside(sidebar, [0, 0, view["width"], view["height"]], where)
            # Every field of the open sections and of the export panel is reached by scrolling
            # and then shown whole; the size fields keep a usable width.
            self.assertEqual(self.reachable(s, "[data-testid=sidebar-settings]"), [], where)
            self.assertEqual(self.reachable(s, "[data-testid=sidebar-export]"), [], where)
            for field in ("size-width", "size-height"):
                s.script(f"document.querySelector('[data-testid={field}]').scrollIntoView({{block: 'nearest'}})")
                box = element_box(s, f"[data-testid={field}]")
                self.assertGreaterEqual(box[2], 80, f"{field} {box} {where}")
                self.assert_inside(box, settings, f"{field} {box} {where}")
            for test_id in ("export-main", "export-batch", "orientation-pill", "export-result"):
                s.script(f"document.querySelector('[data-testid={test_id}]').scrollIntoView({{block: 'nearest'}})")
                self.assert_inside(element_box(s, f"[data-testid={test_id}]"), panel, f"{test_id} {where}")

    def test_menus_open_inside_the_window(self):
        s, page = self.start(self.isotropic, self.small, self.large)
        page.click(page.button(self.t["collage"]))
        frames = "[data-collage-frame-id]"
        wait_until(lambda: s.script(f"return document.querySelectorAll('{frames}').length") == 4,
                   what="the collage's four frames")
        for width, height in SIZES:
            self.resize(s, width, height)
            # Every frame selected, then the menu opened low on a bottom frame: the long menu of
            # a selection (aligning, distributing, ...) flips up, or scrolls where it is taller.
            focus_main_window()
            s.script("document.activeElement && document.activeElement.blur()")
            xdotool("key", "--clearmodifiers", "ctrl+a")
            bottom = settled(lambda: s.script(f"""return [...document.querySelectorAll('{frames}')]
                .map((f) => f.getBoundingClientRect()).sort((a, b) => b.bottom - a.bottom || b.right - a.right)
                .map((r) => [r.left, r.top, r.width, r.height])[0]"""), what="the frames at the new size")
            self.right_click(s, bottom[0] + bottom[2] - 6, bottom[1] + bottom[3] - 6)
            wait_until(lambda: self.t["delete_frame"] in (self.menu_items(s) or []), what="the frame menu")
            # The menu of a selection of several frames, with its rows of aligning buttons.
            self.assertIn(self.t["align_left"], s.script(
                "return [...document.querySelectorAll('[role=menu] button[title]')].map((b) => b.title)"))
            self.assert_menu_inside(s, f"the frame menu at {width} x {height}")
            self.shot("frame-menu", width, height)
            self.close_menu(s)

            # A template's menu at the template strip, at the window's right edge.
            self.right_click(s, *settled(lambda: s.script("""const b = document.querySelector(
                'button[data-template-id]').getBoundingClientRect(); return [b.right - 4, b.top + 8]"""),
                what="the templates at the new size"))
            self.assert_menu_inside(s, f"the template menu at {width} x {height}")
            self.shot("template-menu", width, height)
            self.close_menu(s)

        page.click(page.button(self.t["multipanel"]))
        wait_until(lambda: element_box(s, "[data-testid^=panel-rect-]"), timeout=30, what="the panels")
        for width, height in SIZES:
            self.resize(s, width, height)
            panels = settled(lambda: s.script("""return [...document.querySelectorAll('[data-testid^=panel-rect-]')]
                .map((e) => e.getBoundingClientRect()).sort((a, b) => b.right - a.right)
                .map((r) => [r.left, r.top, r.width, r.height])[0]"""), what="the panels at the new size")
            self.right_click(s, panels[0] + panels[2] - 3, panels[1] + panels[3] / 2)
            self.assert_menu_inside(s, f"the panel menu at {width} x {height}")
            self.shot("panel-menu", width, height)
            self.close_menu(s)

    def test_texts_in_the_pages_language(self):
        s, page = self.start(self.isotropic, self.small, self.large)
        batch = "return document.querySelector('[data-testid=export-batch]').textContent"
        self.assertEqual(wait_until(lambda: s.script(batch), what="the batch button"), self.t["batch_two"])
        # The panorama opened gets its own size, wider than the roll.
        page.click("(//div[@data-testid='strip-image'])[2]")
        wait_until(lambda: s.script("return document.querySelector('[data-testid=size-width]').value") == "900",
                   what="the panorama's own size")
        # One image chosen for the batch: one file.
        self.ctrl_click(s, page.find("(//div[@data-testid='strip-image'])[1]"))
        wait_until(lambda: s.script(batch) == self.t["batch_one"], what="the batch button for one file")
        for width, height in SIZES:
            self.resize(s, width, height)
            # Of the two images one is wider than the roll: the warning speaks of one.
            warning = wait_until(lambda: s.script(
                "const w = document.querySelector('[data-testid=roll-width-warning]');"
                " return w && w.textContent"), what="the roll-width warning")
            self.assertEqual(warning.replace("⚠", "").strip(), self.t["roll_one"])
            self.assert_in_window(s, "[data-testid=roll-width-warning]", "the warning")
            self.assertEqual(s.script(batch), self.t["batch_one"])
            self.shot("texts", width, height)

        page.click(page.button(self.t["multipanel"]))
        add = wait_until(lambda: element_box(s, "[data-testid=panel-add]"), what="the add-panel button")
        self.assertGreater(add[2], 0)
        self.assertEqual(s.script("return document.querySelector('[data-testid=panel-add]').textContent"),
                         self.t["add_panel"])
        self.assertEqual(s.script("return document.querySelector('[data-testid=panel-add]')"
                                  ".querySelectorAll('svg, img').length"), 0)
        s.script("document.querySelector('[data-testid=panel-add]').scrollIntoView({block: 'center'})")
        self.shot("add-panel", *SIZES[-1])

        # The native menu's editing items in the menu's language, also once the page chose the
        # other language than the desktop's.
        self.open_edit_menu()
        self.shot("edit-menu", *SIZES[-1])
        xdotool("key", "Escape")
        xdotool("key", "Escape")
        other = {"de": ("Einstellungen", "English", "Close"), "en": ("Settings", "Deutsch", "Schliessen")}
        title, language, close = other[self.LANG]
        # The next session of this desktop starts in its own language again.
        self.addCleanup(s.script, "localStorage.setItem('tvq-language', arguments[0])", self.LANG)
        focus_main_window()
        xdotool("key", "--clearmodifiers", "ctrl+comma")
        wait_until(lambda: s.script("return !!document.querySelector('[role=dialog]')"), what="the settings")
        page.click(page.button(language))
        page.click(page.button(close))
        wait_until(lambda: not s.script("return !!document.querySelector('[role=dialog]')"),
                   what="the settings to close")
        time.sleep(0.5)
        self.open_edit_menu()
        self.shot("edit-menu-switched", *SIZES[-1])
        xdotool("key", "Escape")
        xdotool("key", "Escape")

    def ctrl_click(self, s, element):
        """A click with Control held, as a user adds an image to the selection."""
        key = [{"type": "keyDown", "value": "\ue009"}] + [{"type": "pause", "duration": 0}] * 3 + [
            {"type": "keyUp", "value": "\ue009"}]
        pointer = [{"type": "pause", "duration": 0},
                   {"type": "pointerMove", "origin": {ELEMENT: element}, "x": 0, "y": 0},
                   {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0},
                   {"type": "pause", "duration": 0}]
        s.call("POST", "/actions", {"actions": [
            {"type": "key", "id": "keyboard", "actions": key},
            {"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": pointer}]})
        s.call("DELETE", "/actions")

    def open_edit_menu(self):
        focus_main_window()
        for key, pause in [("F10", 0.3), ("Right", 0.3)]:
            xdotool("key", "--clearmodifiers", key)
            time.sleep(pause)

    def test_a_transparent_logo_shows_as_it_prints(self):
        s, page = self.start(self.isotropic, self.small)
        page.click(f"//button[normalize-space()='{self.t['backside']}']")
        self.answer_dialogs_in_the_page(s, self.logo)
        page.click(f"//button[normalize-space()='{self.t['add_logo']}']")
        url = wait_until(lambda: s.script("const i = document.querySelector('img[src^=\"data:image/\"]');"
                                          " return i && i.closest('[data-testid=sidebar]') && i.src"),
                         timeout=20, what="the logo in the list")
        thumbnail = os.path.join(self.home, "logo-thumbnail.jpg")
        with open(thumbnail, "wb") as f:
            f.write(base64.b64decode(url.split(",", 1)[1]))
        width, height = map(int, run("identify", "-format", "%w %h", thumbnail).split())
        self.assertEqual((width, height), (128, 64))

        def grey(x, y):
            return int(run("convert", thumbnail, "-format", f"%[fx:int(255*p{{{x},{y}}}.g)]", "info:"))

        self.assertGreater(grey(64, 8), 240, "the clear ground shows the white it prints on")
        self.assertLess(grey(64, 32), 15, "the black bar stays black")
        for width, height in SIZES:
            self.resize(s, width, height)
            s.script("document.querySelector('[data-testid=sidebar] img[src^=\"data:image/\"]')"
                     ".scrollIntoView({block: 'center'})")
            self.shot("logo", width, height)

    def test_the_collage_strip_stays_when_emptied(self):
        s, page = self.start(self.isotropic, self.small, self.large)
        page.click(page.button(self.t["collage"]))
        wait_until(lambda: s.script("return !!document.querySelector('[data-collage-canvas]')"),
                   what="the collage editor")
        page.click(f"//button[normalize-space()='{self.t['clear_all']}']")
        page.click(f"//div[@role='dialog']//button[normalize-space()='{self.t['remove']}']")
        wait_until(lambda: self.strip_count(s) == 0, what="the emptied strip")
        for width, height in SIZES:
            self.resize(s, width, height)
            self.assert_in_window(s, "[data-testid=filmstrip]", "the strip")
            add = self.assert_in_window(s, "[data-testid=filmstrip] button", "its add button")
            self.assertEqual(s.script("return document.querySelector('[data-testid=filmstrip] button').textContent"),
                             self.t["add_images"])
            self.assertGreater(add[2] * add[3], 0)
            self.shot("empty-strip", width, height)
        self.answer_dialogs_in_the_page(s, [self.large])
        page.click(f"//div[@data-testid='filmstrip']//button[normalize-space()='{self.t['add_images']}']")
        wait_until(lambda: self.strip_count(s) == 1, timeout=30, what="the picture back in the strip")
        self.shot("strip-again", *SIZES[-1])


class InGerman(WindowFit, unittest.TestCase):
    LANG = "de"


class InEnglish(WindowFit, unittest.TestCase):
    LANG = "en"


if __name__ == "__main__":
    unittest.main()
