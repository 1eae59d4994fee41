"""The single-image job in the real program: the image strip, the canvas sections, undo, presets
across a restart, and each image keeping its own settings.

The program runs on a German desktop with data folders of its own; what is typed goes through the
real keyboard (xdotool), the page is read through WebDriver, and the stored settings and presets
through the core's own command line on the same folders.
"""

import os
import subprocess
import tempfile
import time
import unittest

from harness import WORK, Driver, Session, core, focus_main_window, german_desktop, shot, wait_until, xdotool


class Page:
    def __init__(self, session):
        self.s = session

    def js(self, source, *args):
        return self.s.script(source, *args)

    def element(self, css):
        found = self.s.call("POST", "/element", {"using": "css selector", "value": css})
        return next(iter(found.values()))

    def click(self, css):
        self.s.call("POST", f"/element/{self.element(css)}/click", {})

    def click_text(self, text, tag="button"):
        found = self.s.call("POST", "/element", {"using": "xpath", "value": f"//{tag}[normalize-space()='{text}']"})
        self.s.call("POST", f"/element/{next(iter(found.values()))}/click", {})

    def value(self, css):
        return self.js("const e = document.querySelector(arguments[0]); return e ? e.value : null", css)

    def text(self, css):
        return self.js("const e = document.querySelector(arguments[0]); return e ? e.textContent : ''", css)

    def strip(self):
        """The file names in the image strip, and which one is active."""
        return self.js(
            "return [...document.querySelectorAll('[data-testid=strip-image]')].map("
            "(e) => [e.textContent, e.getAttribute('aria-current') === 'true'])"
        )

    def type_keys(self, css, text):
        """Key presses into an element, as the keyboard sends them."""
        self.s.call("POST", f"/element/{self.element(css)}/value", {"text": text})

    def type_length(self, testid, text):
        """Clicks the field (which selects its text), types over it and presses Enter."""
        self.click(f"[data-testid={testid}]")
        wait_until(lambda: self.js("return document.activeElement.dataset.testid") == testid,
                   what=f"the focus in {testid}")
        self.type_keys(f"[data-testid={testid}]", text + "\ue007")

    def pressed(self, text):
        return self.js(
            "return [...document.querySelectorAll('button[aria-pressed=true]')].map((b) => b.textContent)"
        ).count(text) > 0


class JobSettingsInTheWindow(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        home = tempfile.mkdtemp(dir=WORK, prefix="job-home-")
        cls.env = german_desktop(home)
        cls.photos = []
        for name, size, colours in [
            ("Strand.jpg", "3000x2000", "#3a6ea5-#e8c07d"),
            ("Turm.jpg", "2000x3000", "#204020-#c0e0a0"),
            ("Wiese.png", "2400x1600", "#603020-#f0d090"),
        ]:
            path = os.path.join(home, name)
            subprocess.run(["convert", "-size", size, f"gradient:{colours}", path], check=True)
            cls.photos.append(path)
        cls.driver = Driver(env=cls.env)

    @classmethod
    def tearDownClass(cls):
        cls.driver.close()

    def shot(self, name):
        shot(f"page-job-{name}", settle=3)

    def start(self):
        s = Session(self.driver, args=self.photos)
        page = Page(s)
        wait_until(lambda: [name for name, _ in page.strip()] == ["Strand.jpg", "Turm.jpg", "Wiese.png"],
                   timeout=30, what="three images in the strip")
        wait_until(lambda: page.value("[data-testid=size-width]") == "300", what="the first image's size")
        return s, page

    def test_the_job_from_opening_to_a_preset_after_a_restart(self):
        s, page = self.start()
        try:
            self.assertEqual([active for _, active in page.strip()], [True, False, False])
            # A 3:2 image without resolution gets 30 × 20 cm.
            self.assertEqual(page.value("[data-testid=size-height]"), "200")

            # The canvas size and the wrap are changed in the sections.
            focus_main_window()
            page.type_length("size-width", "450")
            wait_until(lambda: page.value("[data-testid=size-width]") == "450", what="the new width")
            self.assertIn("Bedruckt500 × 250 mm", page.text("[data-testid=size-dimensions]"))
            time.sleep(0.5)  # a step of its own, not folded into the width
            page.click_text("Dehnung")
            wait_until(lambda: page.pressed("Dehnung"), what="the stretch wrap")
            self.shot("sections")

            # Undo takes back one step at a time: the wrap, then the size.
            page.click("[data-testid=canvas-area]")
            xdotool("key", "--clearmodifiers", "ctrl+z")
            wait_until(lambda: page.pressed("Spiegelung"), what="the mirror wrap back")
            self.assertEqual(page.value("[data-testid=size-width]"), "450")
            xdotool("key", "--clearmodifiers", "ctrl+z")
            wait_until(lambda: page.value("[data-testid=size-width]") == "300", what="the width back")
            xdotool("key", "--clearmodifiers", "ctrl+shift+z")
            wait_until(lambda: page.value("[data-testid=size-width]") == "450", what="the width redone")

            # The settings are saved as a preset.
            page.click_text("Speichern")
            wait_until(lambda: page.js("return document.activeElement.placeholder") == "Meine Voreinstellung",
                       what="the preset name field")
            page.type_keys("input[placeholder='Meine Voreinstellung']", "Galerie breit")
            page.click_text("Voreinstellung speichern")
            wait_until(lambda: any(p["name"] == "Galerie breit" for p in core(self.env, "list_presets")),
                       what="the stored preset")
            stored = next(p for p in core(self.env, "list_presets") if p["name"] == "Galerie breit")
            self.assertEqual((stored["widthMm"], stored["heightMm"]), (450, 200))
            self.assertFalse(stored["isBuiltIn"])
        finally:
            s.quit()

        # After a restart the preset is offered and applied.
        s, page = self.start()
        try:
            option = page.js(
                "return [...document.querySelectorAll('optgroup[label=Eigene] option')].map((o) => o.value)")
            self.assertEqual(option, [stored["id"]])
            page.js(
                "const select = document.querySelector('select[aria-label=Voreinstellung]');"
                "select.focus();")
            focus_main_window()
            # Down from "— Eigene Einstellungen —" through the built-ins to the user preset.
            presets = core(self.env, "list_presets")
            for _ in range(len(presets)):
                xdotool("key", "Down")
                time.sleep(0.1)
            wait_until(lambda: page.value("[data-testid=size-width]") == "450", what="the preset's width")
            self.assertEqual(page.value("[data-testid=size-height]"), "200")
            self.shot("preset")
        finally:
            s.quit()

    def test_each_image_keeps_its_own_size(self):
        s, page = self.start()
        try:
            focus_main_window()
            page.type_length("size-width", "600")
            wait_until(lambda: page.value("[data-testid=size-width]") == "600", what="the first image's width")
            first_quality = page.text("[data-testid=quality-dpi]")

            page.js("document.querySelectorAll('[data-testid=strip-image]')[1].click()")
            wait_until(lambda: page.strip()[1][1], what="the portrait image active")
            # Never edited: the standard size that fits a portrait 2:3 image.
            wait_until(lambda: (page.value("[data-testid=size-width]"), page.value("[data-testid=size-height]"))
                       == ("200", "300"), what="the portrait image's own size")
            page.type_length("size-height", "900")
            wait_until(lambda: page.value("[data-testid=size-height]") == "900", what="the portrait height")

            page.js("document.querySelectorAll('[data-testid=strip-image]')[0].click()")
            wait_until(lambda: (page.value("[data-testid=size-width]"), page.value("[data-testid=size-height]"))
                       == ("600", "200"), what="the first image's size back")
            wait_until(lambda: page.text("[data-testid=quality-dpi]") == first_quality, what="its quality back")

            page.js("document.querySelectorAll('[data-testid=strip-image]')[1].click()")
            wait_until(lambda: page.value("[data-testid=size-height]") == "900", what="the portrait's size back")
            self.shot("strip")

            # Switching is no edit: undo on the portrait only takes back its own height.
            page.click("[data-testid=canvas-area]")
            xdotool("key", "--clearmodifiers", "ctrl+z")
            wait_until(lambda: page.value("[data-testid=size-height]") == "300", what="the portrait height undone")
            self.assertEqual(page.value("[data-testid=size-width]"), "200")
        finally:
            s.quit()


if __name__ == "__main__":
    unittest.main()
