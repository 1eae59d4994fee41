"""The collage maker in the real program: switch to the collage, lay out a 2 x 2 template, fill
its frames by dragging pictures from the image strip, move a frame with the mouse, and export
through the real save dialog; the file is checked by independent readers."""

import os
import re
import subprocess
import tempfile
import unittest

from harness import (WORK, Driver, Session, answer_save_dialog, run, shot,
                     visible_windows, wait_until)
from test_export import ExportPanel

driver = None

ELEMENT = "element-6066-11e4-a52e-4f735466cecf"


def setUpModule():
    global driver
    driver = Driver()


def tearDownModule():
    driver.close()


def photo(path, colour):
    subprocess.run(["convert", "-size", "1200x800", f"xc:{colour}", path], check=True)
    return path


class CollageJourney(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        folder = tempfile.mkdtemp(dir=WORK, prefix="collage-")
        cls.out = os.path.join(folder, "prints")
        os.makedirs(cls.out)
        colours = ["#d03030", "#30a040", "#3050d0", "#e0c020"]
        cls.photos = [photo(os.path.join(folder, f"photo{i + 1}.jpg"), c) for i, c in enumerate(colours)]
        cls.s = Session(driver, args=cls.photos)
        cls.panel = ExportPanel(cls.s)
        cls.page = cls.panel.page
        wait_until(lambda: cls.strip_count() == 4, timeout=30, what="four pictures in the image strip")

    @classmethod
    def tearDownClass(cls):
        cls.s.quit()

    @classmethod
    def strip_count(cls):
        return cls.s.script(
            "const s = document.querySelector('[data-testid=filmstrip]');"
            " return s ? s.querySelectorAll('img').length : 0")

    def element(self, css):
        found = self.s.call("POST", "/element", {"using": "css selector", "value": css})
        return next(iter(found.values()))

    def drag(self, source_css, dx=None, dy=None, target_css=None):
        """Presses the mouse on the middle of one element and lets it go on another (or by an offset)."""
        moves = [{"type": "pointerMove", "origin": {ELEMENT: self.element(source_css)}, "x": 0, "y": 0},
                 {"type": "pointerDown", "button": 0}]
        for step in range(1, 6):
            if target_css:
                moves.append({"type": "pointerMove", "duration": 30,
                              "origin": {ELEMENT: self.element(target_css)}, "x": 0, "y": 0})
            else:
                moves.append({"type": "pointerMove", "duration": 30, "origin": "pointer",
                              "x": dx * step // 5 - dx * (step - 1) // 5,
                              "y": dy * step // 5 - dy * (step - 1) // 5})
        moves.append({"type": "pointerUp", "button": 0})
        self.s.call("POST", "/actions", {"actions": [
            {"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": moves}]})
        self.s.call("DELETE", "/actions")

    def frames(self):
        return self.s.script(
            """return [...document.querySelectorAll('[data-collage-frame-id]')].map((f) => ({
                 id: f.getAttribute('data-collage-frame-id'), left: parseFloat(f.style.left),
                 top: parseFloat(f.style.top), filled: !!f.querySelector('img')}))""")

    def test_build_and_export_a_collage(self):
        self.page.click(self.page.button("Collage (⌘3)"))
        wait_until(lambda: self.s.script("return !!document.querySelector('[data-collage-canvas]')"),
                   what="the collage editor")
        self.page.click("//button[@data-template-id='grid-2x2']")
        frames = wait_until(lambda: len(self.frames()) == 4 and self.frames(), what="four frames")

        # Each picture of the strip dragged onto its frame.
        for path, frame in zip(self.photos, frames):
            self.drag(f"[data-testid='strip-image'][title='{path}']",
                      target_css=f"[data-collage-frame-id='{frame['id']}']")
        wait_until(lambda: all(f["filled"] for f in self.frames()), timeout=15,
                   what="every frame to show its picture")

        # The first frame moved by the mouse: 60 px right and 20 px down, off every snapping line.
        first = self.frames()[0]
        self.drag(f"[data-collage-frame-id='{first['id']}']", dx=61, dy=23)
        moved = wait_until(lambda: next(f for f in self.frames() if f["id"] == first["id"])
                           if next(f for f in self.frames() if f["id"] == first["id"])["left"] != first["left"]
                           else None, what="the frame to move")
        self.assertGreater(moved["left"], first["left"] + 40)
        self.assertGreater(moved["top"], first["top"] + 10)

        shot("page-collage-editor", settle=0)
        self.panel.choose_format("JPEG")
        target = os.path.join(self.out, "Sommer collage.jpg")
        before = visible_windows()
        self.page.click("//button[@data-testid='export-main']")
        answer_save_dialog(target, before)
        width, height, fmt, _size = self.panel.result(timeout=120)
        self.assertEqual(fmt, "jpeg")
        self.assertTrue(os.path.exists(target))
        self.assertEqual(run("identify", "-format", "%m %w %h", target), f"JPEG {width} {height}")
        dpi, unit = run("exiftool", "-s3", "-XResolution", "-ResolutionUnit", target).split()
        self.assertEqual(unit, "inches")
        config = self.s.invoke("load_settings")["canvasConfig"]
        self.assertEqual(int(dpi), config["outputDpi"])
        djpeg = subprocess.run(["djpeg", "-outfile", os.devnull, target], capture_output=True)
        self.assertEqual(djpeg.returncode, 0, djpeg.stderr)

        # The four colours are in the print: sample the middle of each quarter of the face.
        face = self.s.invoke("load_settings")["canvasConfig"]
        self.assertGreater(face["widthMm"], 0)
        for x, y, colour in [(0.3, 0.35, "d03030"), (0.75, 0.3, "30a040"), (0.3, 0.75, "3050d0"),
                             (0.75, 0.75, "e0c020")]:
            self.assertTrue(close(sample(target, int(width * x), int(height * y)), colour),
                            f"{sample(target, int(width * x), int(height * y))} at {x}, {y} is not {colour}")

        # The print has the first frame where the mouse left it: red just inside its new corner,
        # the white canvas where its corner was before the move.
        per_mm = self.s.script(
            "return parseFloat(document.querySelector('[data-collage-canvas]').style.width)") / face["widthMm"]
        dots = face["outputDpi"] / 25.4
        origin = face["backMarginMm"] + face["frameDepthMm"]  # the face's corner on the sheet, in mm

        def on_sheet(left_px, top_px):
            return (round((origin + left_px / per_mm + 3) * dots), round((origin + top_px / per_mm + 3) * dots))

        self.assertTrue(close(sample(target, *on_sheet(moved["left"], moved["top"])), "d03030"))
        self.assertTrue(close(sample(target, *on_sheet(first["left"], first["top"])), "ffffff"))


def sample(path, x, y):
    """The colour of one pixel of an image file as six hexadecimal digits (ImageMagick)."""
    return run("convert", path, "-format", f"%[hex:u.p{{{x},{y}}}]", "info:").strip()[:6]


def close(hex_a, hex_b, tolerance=40):
    a = [int(hex_a[i:i + 2], 16) for i in (0, 2, 4)]
    b = [int(hex_b[i:i + 2], 16) for i in (0, 2, 4)]
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


if __name__ == "__main__":
    unittest.main()
