"""The canvas area in the real program: open an image from the empty state through the real file
chooser, crop it in the source view with the real mouse (the quality check answers a new
resolution), judge the print in the print view with the loupe, and the settings dialog's
drop-down in both themes.

The program runs on an English desktop with data folders of its own. The mouse and keyboard are
the real ones (xdotool); the page is read through WebDriver; the previews it shows are decoded
by ImageMagick.
"""

import base64
import os
import subprocess
import tempfile
import time
import unittest

from harness import (WORK, Driver, Session, answer_open_dialog, core, count_page_events, desktop,
                     drag_pointer, focus_main_window, pointer_offset, settled, shot, visible_windows,
                     wait_for_page_events, wait_until, xdotool)
from test_job_settings import Page


def picture(data_url, path):
    """Writes an image data URL to a file and returns its size and the colour of pixel (3, 3)."""
    with open(path, "wb") as f:
        f.write(base64.b64decode(data_url.split(",", 1)[1]))
    out = subprocess.run(["convert", path, "-format", "%w %h %[pixel:p{3,3}]", "info:"],
                         check=True, capture_output=True, text=True).stdout.split()
    return int(out[0]), int(out[1]), out[2]


def relative(box, picture):
    """A box as fractions of the picture's rectangle."""
    return [(box[0] - picture[0]) / picture[2], (box[1] - picture[1]) / picture[3],
            box[2] / picture[2], box[3] / picture[3]]


class Canvas(Page):
    def box(self, css):
        """The element's rectangle in the page, or None."""
        return self.js(
            "const e = document.querySelector(arguments[0]);"
            "if (!e) return null; const r = e.getBoundingClientRect();"
            "return [r.left, r.top, r.width, r.height];", css)

    def src(self):
        return self.js("const i = document.querySelector('[data-testid=canvas-view] img');"
                       "return i && i.complete && getComputedStyle(i).opacity === '1' ? i.src : null")

    def picture(self):
        """Where the preview's pixels lie: the picture fitted into its element inside the padding."""
        return self.js(
            "const i = document.querySelector('[data-testid=canvas-view] img');"
            "if (!i || !i.naturalWidth) return null; const r = i.getBoundingClientRect();"
            "const w = r.width - 64, h = r.height - 64, a = i.naturalWidth / i.naturalHeight;"
            "const [pw, ph] = w / h > a ? [h * a, h] : [w, w / a];"
            "return [r.left + (r.width - pw) / 2, r.top + (r.height - ph) / 2, pw, ph];")

    def dpi(self):
        return self.text("[data-testid=crop-dpi]")

    def dark_scheme(self):
        return self.js("return matchMedia('(prefers-color-scheme: dark)').matches")


class CanvasAreaInTheWindow(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.home = tempfile.mkdtemp(dir=WORK, prefix="canvas-home-")
        cls.env = desktop(cls.home, "C.UTF-8", "en")
        cls.photo = os.path.join(cls.home, "Harbour.jpg")
        subprocess.run(["convert", "-seed", "7", "-size", "3000x2000", "plasma:#2a5d8f-#e9c27b",
                        "-blur", "0x2", cls.photo], check=True)
        # A profile, so that the drop-down's open list shows an entry besides the selected one.
        core(cls.env, "save_calibration_profile", {"profile": {
            "id": "", "name": "Cotton canvas", "factorLength": 1.0125, "factorWidth": 1.004,
            "testWidthMm": 500, "testLengthMm": 500, "defaultOrientation": None, "notes": "",
            "createdAt": ""}})
        cls.driver = Driver(env=cls.env)

    @classmethod
    def tearDownClass(cls):
        cls.driver.close()

    def shot(self, name, keep_pointer=False):
        shot(f"page-canvas-{name}", settle=2, focus=not keep_pointer)

    def test_crop_in_the_source_view_and_judge_the_print_with_the_loupe(self):
        s = Session(self.driver)
        page = Canvas(s)
        try:
            # The empty state in the page's language, and its button opens the real chooser.
            wait_until(lambda: page.text("[data-testid=empty-state]"), what="the empty state")
            self.assertEqual(page.text("[data-testid=empty-state]"),
                             "Drop image here orJPEG, PNG, TIFF, WebP or HEICOpen file")
            self.shot("empty")
            before = visible_windows()
            page.click_text("Open file")
            answer_open_dialog(self.photo, before)
            source = wait_until(page.src, timeout=30, what="the source preview")
            wait_until(lambda: page.box("[data-testid=crop-rect]"), what="the crop editor")
            self.assertIn("300x200mm", page.text("[data-testid=crop-size]"))
            first_dpi = wait_until(lambda: (lambda d: d if d not in ("", "0 DPI") else None)(page.dpi()),
                                   what="the first quality answer")

            offset = pointer_offset(s, "[data-testid=canvas-area]")
            full = page.box("[data-testid=crop-rect]")
            # Three wheel steps away from the user shrink the crop about its centre.
            focus_main_window()
            xdotool("mousemove", "--sync", str(round(full[0] + full[2] / 2 + offset[0])),
                    str(round(full[1] + full[3] / 2 + offset[1])))
            wheeled = count_page_events(s, "wheel")
            for _ in range(3):
                xdotool("click", "4")
                time.sleep(0.15)
            wait_for_page_events(s, "wheel", wheeled + 3, what="the three wheel steps")
            crop = lambda: page.box("[data-testid=crop-rect]")  # noqa: E731
            zoomed = settled(lambda: (lambda b: b if b and b[2] < full[2] * 0.85 else None)(crop()),
                             what="the smaller crop")
            wait_until(lambda: page.dpi() != first_dpi, what="the quality of the smaller crop")
            # An answer for each wheel step: the last one stands.
            zoomed_dpi = settled(page.dpi, interval=0.5, what="the quality of the smaller crop")

            # Moving the crop keeps its size; the corner drag makes it smaller still.
            cx, cy = zoomed[0] + zoomed[2] / 2, zoomed[1] + zoomed[3] / 2
            drag_pointer(s, offset, (cx, cy), (cx - 40, cy - 25))
            moved = settled(lambda: (lambda b: b if b and abs(b[0] - (zoomed[0] - 40)) < 2 else None)(crop()),
                            what="the moved crop")
            self.assertAlmostEqual(moved[2], zoomed[2], delta=1)
            self.assertAlmostEqual(moved[1], zoomed[1] - 25, delta=2)
            self.assertEqual(page.dpi(), zoomed_dpi)
            se = page.box("[data-testid=crop-handle-se]")
            drag_pointer(s, offset, (se[0] + 4, se[1] + 4), (se[0] + 4 - 120, se[1] + 4 - 80))
            resized = settled(lambda: (lambda b: b if b and b[2] < moved[2] - 100 else None)(crop()),
                              what="the resized crop")
            wait_until(lambda: page.dpi() != zoomed_dpi, what="the quality of the resized crop")
            resized_dpi = int(page.dpi().split()[0])
            on_picture = relative(resized, page.picture())
            self.assertLess(resized_dpi, int(zoomed_dpi.split()[0]))
            self.shot("source")

            # Ctrl+9: the print view shows the core's print preview, not the source.
            focus_main_window()
            xdotool("key", "--clearmodifiers", "ctrl+9")
            printed = wait_until(lambda: (lambda u: u if u and u != source else None)(page.src()),
                                 timeout=30, what="the print preview")
            sw, sh, source_corner = picture(source, os.path.join(WORK, "canvas-source.jpg"))
            pw, ph, print_corner = picture(printed, os.path.join(WORK, "canvas-print.jpg"))
            # The print preview is the whole print: the back margin around it is white paper.
            self.assertNotEqual(source_corner, print_corner)
            self.assertIn(print_corner, ("srgb(255,255,255)", "white", "gray(255)"))
            self.assertNotAlmostEqual(pw / ph, sw / sh, places=2)
            self.assertIsNone(page.box("[data-testid=crop-rect]"))

            page.click("[data-testid=toggle-highlight]")
            wait_until(lambda: page.box("[data-testid=visible-area]"), what="the visible area")

            # The loupe: a lens under the real pointer, filled by the core's sharper render.
            page.click("[data-testid=toggle-magnifier]")
            layer = wait_until(lambda: page.box("[data-testid=loupe-layer]"), what="the loupe layer")
            focus_main_window()
            for dx in (0, 10, 20):
                xdotool("mousemove", "--sync", str(round(layer[0] + layer[2] * 0.3 + dx + offset[0])),
                        str(round(layer[1] + layer[3] * 0.4 + offset[1])))
                time.sleep(0.1)
            wait_until(lambda: page.box("[data-testid=loupe-lens]"), what="the lens")
            sharp = wait_until(lambda: (lambda b: b if b and printed not in b else None)(page.js(
                "const l = document.querySelector('[data-testid=loupe-lens]');"
                "return l && l.style.backgroundImage")), timeout=60, what="the sharper render")
            sharp_url = sharp[len('url("'):-len('")')]
            lw, lh, _ = picture(sharp_url, os.path.join(WORK, "canvas-loupe.jpg"))
            self.assertGreaterEqual(max(lw, lh), 2500)
            self.assertAlmostEqual(lw / lh, pw / ph, places=2)
            self.assertEqual(page.text("[data-testid=loupe-zoom]"), "3.5×")
            xdotool("click", "4")
            wait_until(lambda: page.text("[data-testid=loupe-zoom]") == "4.2×", what="the zoom step")
            self.shot("print-loupe", keep_pointer=True)

            # Back in the source view the crop stands where it was left, and it stays on the same
            # pixels of the picture when a smaller window makes the picture smaller.
            focus_main_window()
            xdotool("key", "--clearmodifiers", "ctrl+8")
            back = wait_until(lambda: page.box("[data-testid=crop-rect]"), what="the crop again")
            self.assertEqual([round(v) for v in back], [round(v) for v in resized])
            shown = page.picture()
            xdotool("windowsize", focus_main_window(), "1100", "650")
            wait_until(lambda: (lambda p: p if p and p[2] < shown[2] - 50 else None)(page.picture()),
                       what="the smaller picture")
            # The crop follows the picture a little later: compare once both have settled (reads a
            # second apart, longer than a starved page's stall between two layouts).
            smaller, box = settled(lambda: (lambda p, b: (p, b) if p and b else None)(
                page.picture(), crop()), interval=1.0, what="the crop over the smaller picture")
            for got, want in zip(relative(box, smaller), on_picture):
                self.assertAlmostEqual(got, want, delta=0.01)
        finally:
            s.quit()

    def test_the_calibration_drop_down_follows_the_theme(self):
        s = Session(self.driver)
        page = Canvas(s)
        try:
            wait_until(lambda: page.text("[data-testid=empty-state]"), what="the page")
            for theme, dark in (("Dark", True), ("Light", False)):
                focus_main_window()
                xdotool("key", "--clearmodifiers", "ctrl+comma")
                wait_until(lambda: page.js("return !!document.querySelector('[role=dialog] select')"),
                           what="the settings dialog")
                page.click_text(theme)
                # The host was told: the web view's own scheme follows.
                wait_until(lambda: page.dark_scheme() == dark, what=f"the {theme.lower()} scheme")
                colours = page.js("const s = getComputedStyle(document.querySelector('[role=dialog] select'));"
                                  "return [s.backgroundColor, s.color]")
                self.assertEqual(colours, ["rgb(39, 42, 54)", "rgb(236, 237, 241)"] if dark
                                 else ["rgb(255, 255, 255)", "rgb(22, 24, 32)"])
                self.shot(f"settings-{theme.lower()}")
                # The open list is drawn by the host.
                ox, oy = pointer_offset(s, "[data-testid=canvas-area]")
                left, top, width, height = page.box("[role=dialog] select")
                xdotool("mousemove", "--sync", str(round(left + width / 2 + ox)), str(round(top + height / 2 + oy)))
                xdotool("click", "1")
                time.sleep(1)
                self.shot(f"settings-{theme.lower()}-list", keep_pointer=True)
                xdotool("key", "Escape")
                time.sleep(0.3)
                xdotool("key", "Escape")
                wait_until(lambda: not page.js("return !!document.querySelector('[role=dialog]')"),
                           what="the dialog closed")
        finally:
            s.quit()


if __name__ == "__main__":
    unittest.main()
