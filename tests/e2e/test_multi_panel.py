"""A multi-panel set from the page in the real program: multi-panel mode, a three-panel
template, the assembly view, every panel exported into a folder chosen in the real folder
dialog, the files checked by independent readers (identify, exiftool, djpeg), and a panel's
source rectangle resized with the real mouse."""

import base64
import os
import subprocess
import tempfile
import unittest

from harness import (WORK, Driver, Session, answer_folder_dialog, core, drag_pointer, element_box,
                     focus_main_window, german_desktop, pointer_offset, run, settled, visible_windows,
                     wait_until, xdotool)
from test_page import Page

driver = None


def setUpModule():
    global driver
    driver = Driver()


def tearDownModule():
    driver.close()


# Three bands, one per panel of a row of three squares: red, green, blue.
BANDS = [(200, 40, 40), (40, 200, 40), (40, 40, 200)]


def banded_photo(path):
    colours = [f"xc:rgb({r},{g},{b})" for r, g, b in BANDS]
    subprocess.run(["convert", "-size", "1600x1600", *colours, "+append", "-density", "300",
                    "-units", "PixelsPerInch", "-quality", "95", path], check=True)
    return path


def pixel(path, x, y):
    text = run("convert", path, "-format", f"%[fx:int(255*p{{{x},{y}}}.r)],"
               f"%[fx:int(255*p{{{x},{y}}}.g)],%[fx:int(255*p{{{x},{y}}}.b)]", "info:")
    return tuple(int(v) for v in text.split(","))


class MultiPanelJourney(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(dir=WORK, prefix="panels-")
        cls.out = os.path.join(cls.folder, "panel prints")
        os.makedirs(cls.out)
        cls.photo = banded_photo(os.path.join(cls.folder, "Wand.jpg"))
        cls.s = Session(driver, args=[cls.photo])
        cls.page = Page(cls.s)
        wait_until(lambda: "Wand.jpg" in cls.page.status(), timeout=30, what="the opened photo")

    @classmethod
    def tearDownClass(cls):
        cls.s.quit()

    def shown_picture(self):
        return self.s.script(
            "const i = document.querySelector('[data-testid=canvas-area] img'); return i ? i.src : null")

    def test_lay_out_preview_and_export_three_panels(self):
        # Multi-panel mode, then the template of three equal squares.
        self.page.click("//header//button[normalize-space()='Multi-Panel' or normalize-space()='Mehrteilig']")
        self.page.click("//button[@data-testid='template-3-equal']")
        rows = wait_until(lambda: self.s.script(
            "return document.querySelectorAll('[data-testid^=panel-row-]').length") == 3,
            what="three panel rows")
        self.assertTrue(rows)
        # The source view shows the three panels' rectangles from the core's arrangement.
        wait_until(lambda: self.s.script(
            "return document.querySelectorAll('[data-testid^=panel-rect-]').length") == 3,
            timeout=30, what="the panel rectangles over the source view")

        # The assembly view: the wall picture from the core, 1200 px on its long edge.
        source = self.shown_picture()
        self.page.click("//button[normalize-space()='Assembly' or normalize-space()='Montage']")
        shown = wait_until(lambda: (lambda u: u if u and u != source else None)(self.shown_picture()),
                           timeout=30, what="the assembly view")
        prefix = "data:image/jpeg;base64,"
        self.assertTrue(shown.startswith(prefix), shown[:40])
        wall = os.path.join(self.folder, "wall.jpg")
        with open(wall, "wb") as f:
            f.write(base64.b64decode(shown[len(prefix):]))
        kind, width, height = run("identify", "-format", "%m %w %h", wall).split()
        self.assertEqual(kind, "JPEG")
        self.assertEqual(max(int(width), int(height)), 1200)
        # Three faces side by side on the grey wall, in the photo's colours.
        w, h = int(width), int(height)
        for k, colour in enumerate(BANDS):
            got = pixel(wall, int(w * (0.5 + (k - 1) * 0.28)), h // 2)
            for a, b in zip(got, colour):
                self.assertLess(abs(a - b), 40, (k, got))
        self.assertLess(abs(pixel(wall, 3, 3)[0] - 230), 12)

        # Every panel as JPEG into a folder chosen in the real folder dialog.
        self.page.click("//div[@data-testid='export-panel']//button[normalize-space()='JPEG']")
        before = visible_windows()
        self.page.click("//button[@data-testid='export-main']")
        answer_folder_dialog(self.out, before)
        names = [f"Wand_400x400mm_teil{k}von3.jpg" for k in (1, 2, 3)]
        try:
            wait_until(lambda: sorted(os.listdir(self.out)) == names, timeout=120,
                       what="the three panel files")
        except AssertionError:
            raise AssertionError(f"in the folder: {sorted(os.listdir(self.out))}") from None
        wait_until(lambda: self.s.script(
            "const b = document.querySelector('[data-testid=export-main]'); return b && !b.disabled"),
            timeout=60, what="the export to end")
        progress = self.s.events("multi-panel-export-progress")
        self.assertEqual(sorted(p["panel"] for p in progress), [1, 2, 3])
        self.assertTrue(all(p["total"] == 3 for p in progress))
        sizes = set()
        for k, name in enumerate(names):
            path = os.path.join(self.out, name)
            kind, width, height = run("identify", "-format", "%m %w %h", path).split()
            self.assertEqual(kind, "JPEG")
            sizes.add((width, height))
            self.assertEqual(subprocess.run(["djpeg", "-outfile", os.devnull, path]).returncode, 0)
            dpi, unit = run("exiftool", "-s3", "-XResolution", "-ResolutionUnit", path).split()
            self.assertEqual(unit, "inches")
            self.assertTrue(72 <= int(dpi) <= 300, dpi)
            # The face in the middle shows this panel's band of the photo.
            got = pixel(path, int(width) // 2, int(height) // 2)
            for a, b in zip(got, BANDS[k]):
                self.assertLess(abs(a - b), 30, (name, got))
        self.assertEqual(len(sizes), 1, sizes)

        # A second export into the same folder replaces the first set as a whole: the same
        # three names, each a new file, and nothing else (no temporary) beside them.
        first = {name: os.stat(os.path.join(self.out, name)).st_ino for name in names}
        before = visible_windows()
        self.page.click("//button[@data-testid='export-main']")
        answer_folder_dialog(self.out, before)
        wait_until(lambda: all(os.stat(os.path.join(self.out, name)).st_ino != first[name]
                               for name in names), timeout=120, what="the second set in place")
        wait_until(lambda: self.s.script(
            "const b = document.querySelector('[data-testid=export-main]'); return b && !b.disabled"),
            timeout=60, what="the second export to end")
        self.assertEqual(sorted(os.listdir(self.out)), names)
        for name in names:
            self.assertEqual(subprocess.run(["djpeg", "-outfile", os.devnull,
                                             os.path.join(self.out, name)]).returncode, 0)

        # Back in the source view, the real mouse picks the second panel and pulls its right
        # edge in by a quarter: its print width follows (400 -> 300 mm), its height stays, and
        # the one drag is one undo step.
        self.page.click("//button[normalize-space()='Source Image' or normalize-space()='Quellbild']")
        second = wait_until(lambda: element_box(self.s, "[data-testid=panel-rect-1]"), timeout=30,
                            what="the panel rectangles again")
        offset = pointer_offset(self.s, "[data-testid=canvas-area]")
        left, top, width, height = second
        focus_main_window()
        xdotool("mousemove", "--sync", str(round(left + width / 2 + offset[0])),
                str(round(top + height / 2 + offset[1])))
        xdotool("click", "1")
        edge = wait_until(lambda: element_box(self.s, "[data-testid=panel-rect-1] [data-testid=panel-handle-e]"),
                          what="the active panel's edge handles")
        ex, ey = edge[0] + edge[2] / 2, edge[1] + edge[3] / 2
        drag_pointer(self.s, offset, (ex, ey), (ex - width / 4, ey))

        def size(i):
            return self.s.script(
                "const [w, h] = ['width', 'height'].map((d) =>"
                " document.querySelector(`input[data-testid=panel-${d}-${arguments[0]}]`));"
                "return w && h ? [Number(w.value), Number(h.value)] : null", i)

        resized = settled(lambda: (lambda v: v if v and v[0] != 400 else None)(size(1)),
                          what="the second panel's new print width")
        self.assertTrue(290 <= resized[0] <= 310, resized)
        self.assertEqual(resized[1], 400)
        self.assertEqual([size(0), size(2)], [[400, 400], [400, 400]])
        xdotool("key", "--clearmodifiers", "ctrl+z")
        wait_until(lambda: size(1) == [400, 400], what="the resize undone")



def ppm_pixels(path):
    """The picture of a print file as ImageMagick reads it: width, height and RGB bytes."""
    data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], capture_output=True,
                          check=True).stdout
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[at + 1:]


def box_of(width, height, rgb, keep, region):
    """The box (left, top, right, bottom; right and bottom past) of the pixels in `region`
    that `keep` accepts, or None."""
    left, top, right, bottom = region
    found = None
    for y in range(top, bottom):
        row = y * width * 3
        for x in range(left, right):
            i = row + 3 * x
            if keep(rgb[i], rgb[i + 1], rgb[i + 2]):
                found = (x, y, x + 1, y + 1) if found is None else (
                    min(found[0], x), min(found[1], y), max(found[2], x + 1), max(found[3], y + 1))
    return found


class CrosswisePanels(unittest.TestCase):
    """Panels printed across the roll under a calibration that depends on the direction: the
    quarter turn brings the panel diagram to the corner of the print-direction marker."""

    def test_the_diagram_and_the_print_direction_marker_lie_apart(self):
        home = tempfile.mkdtemp(dir=WORK, prefix="crosswise-home-")
        env = german_desktop(home)
        profile = core(env, "save_calibration_profile", {"profile": {
            "id": "", "name": "Leinwand", "factorLength": 1.02, "factorWidth": 0.98,
            "testWidthMm": 300, "testLengthMm": 300, "defaultOrientation": None, "notes": "",
            "createdAt": ""}})
        settings = core(env, "load_settings")
        settings["activeCalibrationProfileId"] = profile["id"]
        core(env, "save_settings", {"settings": settings})
        photo = banded_photo(os.path.join(home, "Wand.jpg"))
        out = os.path.join(home, "quer")
        os.makedirs(out)
        crosswise_driver = Driver(env=env)
        s = Session(crosswise_driver, args=[photo])
        page = Page(s)
        try:
            wait_until(lambda: "Wand.jpg" in page.status(), timeout=30, what="the opened photo")
            page.click("//header//button[normalize-space()='Mehrteilig']")
            page.click("//button[@data-testid='template-3-equal']")
            wait_until(lambda: s.script(
                "return document.querySelectorAll('[data-testid^=panel-rect-]').length") == 3,
                timeout=30, what="the panel rectangles")
            wait_until(lambda: s.script(
                "const b = document.querySelector('[data-testid=export-main]'); return b && !b.disabled"),
                what="the export button")
            page.click("//div[@data-testid='export-panel']//button[normalize-space()='JPEG']")
            before = visible_windows()
            page.click("//button[@data-testid='export-main']")
            answer_folder_dialog(out, before)
            wait_until(lambda: s.script(
                "return !!document.querySelector(\"[data-testid='orientation-crosswise']\")"),
                what="the orientation question")
            page.click("//button[@data-testid='orientation-crosswise']")
            page.click(page.button("Export starten"))
            first = os.path.join(out, "Wand_400x400mm_teil1von3.jpg")
            wait_until(lambda: len(os.listdir(out)) == 3, timeout=120, what="the three panel files")
            wait_until(lambda: s.script(
                "const b = document.querySelector('[data-testid=export-main]'); return b && !b.disabled"),
                timeout=60, what="the export to end")
        finally:
            s.quit()
            crosswise_driver.close()

        width, height, rgb = ppm_pixels(first)
        # The bottom-left quarter inside the cut lines along the sheet's edges.
        corner = (8, height // 2, width // 2, height - 8)
        # The marker: black line art and grey factors (dark and without colour, unlike the
        # picture's edges); the first panel's box of the diagram in sand, nearest the marker.
        marker = box_of(width, height, rgb,
                        lambda r, g, b: max(r, g, b) < 110 and max(r, g, b) - min(r, g, b) < 30,
                        corner)
        sand = box_of(width, height, rgb,
                      lambda r, g, b: abs(r - 196) < 30 and abs(g - 154) < 30 and abs(b - 92) < 30,
                      corner)
        self.assertIsNotNone(marker, "the print-direction marker")
        self.assertIsNotNone(sand, "the panel diagram")
        apart = (sand[2] <= marker[0] or marker[2] <= sand[0] or sand[3] <= marker[1]
                 or marker[3] <= sand[1])
        self.assertTrue(apart, f"diagram {sand}, marker {marker}")


if __name__ == "__main__":
    unittest.main()
