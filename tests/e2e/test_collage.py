"""The collage maker in the real program: switch to the collage, lay out a 2 x 2 template, fill
its frames by dragging pictures from the image strip, move a frame with the mouse, and export
through the real save dialog; the file is checked by independent readers."""

import os
import re
import subprocess
import tempfile
import time
import unittest

from harness import (WORK, Driver, Session, answer_open_dialog, answer_save_dialog, cancel_dialog,
                     count_page_events, element_box, focus_main_window, pointer_offset, run, settled, shot,
                     visible_windows, wait_for_page_events, wait_until, xdotool)
from test_export import ExportPanel

driver = None

ELEMENT = "element-6066-11e4-a52e-4f735466cecf"


def setUpModule():
    global driver
    driver = Driver()


def tearDownModule():
    driver.close()


def strip_count(session):
    return session.script(
        "const s = document.querySelector('[data-testid=filmstrip]');"
        " return s ? s.querySelectorAll('img').length : 0")


def photo(path, colour):
    subprocess.run(["convert", "-size", "1200x800", f"xc:{colour}", path], check=True)
    return path


class CollagePage:
    """The collage editor and image strip of the session `self.s`."""

    def strip_count(self):
        return strip_count(self.s)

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


class CollageJourney(CollagePage, unittest.TestCase):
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
        wait_until(lambda: strip_count(cls.s) == 4, timeout=30, what="four pictures in the image strip")

    @classmethod
    def tearDownClass(cls):
        cls.s.quit()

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


def halves(path, width, height, left, right):
    """A large photo: its left half one colour, its right half another."""
    subprocess.run(["convert", "-size", f"{width}x{height}", f"xc:{left}", "-fill", right, "-draw",
                    f"rectangle {width // 2},0 {width},{height}", "-quality", "92", path], check=True)
    return path


class LargePhotoCollage(CollagePage, unittest.TestCase):
    """A collage of two large photos, each in two frames, exported through the real save dialog:
    every frame shows its whole picture, both halves where they belong."""

    @classmethod
    def setUpClass(cls):
        folder = tempfile.mkdtemp(dir=WORK, prefix="collage-large-")
        cls.out = os.path.join(folder, "prints")
        os.makedirs(cls.out)
        cls.photos = [halves(os.path.join(folder, "wide1.jpg"), 9000, 6000, "#d03030", "#3050d0"),
                      halves(os.path.join(folder, "wide2.jpg"), 9000, 6000, "#30a040", "#e0c020")]
        cls.s = Session(driver, args=cls.photos)
        cls.panel = ExportPanel(cls.s)
        cls.page = cls.panel.page
        wait_until(lambda: strip_count(cls.s) == 2, timeout=60, what="two pictures in the image strip")

    @classmethod
    def tearDownClass(cls):
        cls.s.quit()

    def test_export_a_collage_of_large_photos(self):
        self.page.click(self.page.button("Collage (⌘3)"))
        wait_until(lambda: self.s.script("return !!document.querySelector('[data-collage-canvas]')"),
                   what="the collage editor")
        self.page.click("//button[@data-template-id='grid-2x2']")
        frames = wait_until(lambda: len(self.frames()) == 4 and self.frames(), what="four frames")
        # The first photo in the top frames, the second in the bottom ones.
        for path, frame in zip([self.photos[0], self.photos[0], self.photos[1], self.photos[1]], frames):
            self.drag(f"[data-testid='strip-image'][title='{path}']",
                      target_css=f"[data-collage-frame-id='{frame['id']}']")
        wait_until(lambda: all(f["filled"] for f in self.frames()), timeout=30,
                   what="every frame to show its picture")

        self.panel.choose_format("JPEG")
        target = os.path.join(self.out, "Large collage.jpg")
        before = visible_windows()
        self.page.click("//button[@data-testid='export-main']")
        answer_save_dialog(target, before)
        width, height, fmt, _size = self.panel.result(timeout=240)
        self.assertEqual(fmt, "jpeg")
        self.assertEqual(run("identify", "-format", "%m %w %h", target), f"JPEG {width} {height}")
        djpeg = subprocess.run(["djpeg", "-outfile", os.devnull, target], capture_output=True)
        self.assertEqual(djpeg.returncode, 0, djpeg.stderr)

        # Each frame's left and right halves, sampled at fractions of the face on the sheet.
        face = self.s.invoke("load_settings")["canvasConfig"]
        dots = face["outputDpi"] / 25.4
        origin = face["backMarginMm"] + face["frameDepthMm"]  # the face's corner on the sheet, in mm

        def at(fx, fy):
            return (round((origin + fx * face["widthMm"]) * dots),
                    round((origin + fy * face["heightMm"]) * dots))

        for fx, fy, colour in [(0.12, 0.25, "d03030"), (0.38, 0.25, "3050d0"),
                               (0.62, 0.25, "d03030"), (0.88, 0.25, "3050d0"),
                               (0.12, 0.75, "30a040"), (0.38, 0.75, "e0c020"),
                               (0.62, 0.75, "30a040"), (0.88, 0.75, "e0c020")]:
            found = sample(target, *at(fx, fy))
            self.assertTrue(close(found, colour), f"{found} at {fx}, {fy} of the face is not {colour}")


class CollageAndSingleMode(CollagePage, unittest.TestCase):
    """What collage mode leaves behind: the single mode as it was, frames that refer only to
    images still in the strip, drags that Escape cancels, and templates that keep the layout."""

    def setUp(self):
        folder = tempfile.mkdtemp(dir=WORK, prefix="collage-modes-")
        self.out = folder
        self.photos = [photo(os.path.join(folder, f"bild{i + 1}.jpg"), c)
                       for i, c in enumerate(["#d03030", "#30a040"])]
        self.s = Session(driver, args=self.photos)
        self.panel = ExportPanel(self.s)
        self.page = self.panel.page
        wait_until(lambda: self.strip_count() == 2, timeout=30, what="two pictures in the strip")

    def tearDown(self):
        self.s.quit()

    def canvas_size(self):
        return self.s.script(
            "const v = (id) => document.querySelector(`[data-testid=${id}]`)?.value;"
            " return [v('size-width'), v('size-height')].map(Number)")

    def type_size(self, testid, text):
        css = f"[data-testid={testid}]"
        self.s.call("POST", f"/element/{self.element(css)}/click", {})
        wait_until(lambda: self.s.script("return document.activeElement.dataset.testid") == testid,
                   what=f"the focus in {testid}")
        self.s.call("POST", f"/element/{self.element(css)}/value", {"text": text + "\ue007"})

    def collage_mode(self):
        self.page.click(self.page.button("Collage (⌘3)"))
        return wait_until(lambda: len(self.frames()) == 4 and self.frames(), what="four frames")

    def frame(self, frame_id):
        return next(f for f in self.frames() if f["id"] == frame_id)

    def test_single_mode_comes_back_as_it_was_with_its_own_export_panel(self):
        single = settled(self.canvas_size, what="the image's canvas")
        frames = self.collage_mode()
        # A click on a frame makes it the active one; the strip gives up its active image.
        frame = self.element(f"[data-collage-frame-id='{frames[0]['id']}']")
        self.s.call("POST", f"/element/{frame}/click", {})
        self.type_size("size-width", "500")
        self.type_size("size-height", "200")
        wait_until(lambda: self.canvas_size() == [500, 200], what="the collage's canvas")
        self.panel.choose_format("JPEG")
        answer_save_dialog(os.path.join(self.out, "collage.jpg"), self.panel.start())
        width, _height, _fmt, _size = self.panel.result(timeout=120)
        self.assertGreater(width, 0)

        self.page.click(self.page.button("Single Image (⌘1)"))
        self.assertEqual(settled(self.canvas_size, what="the canvas in single mode"), single)
        self.assertIn("bild1.jpg", self.page.status())
        self.assertIsNone(self.panel.text("export-result"))
        # Back in the collage, its canvas and its result are there again.
        self.page.click(self.page.button("Collage (⌘3)"))
        self.assertEqual(settled(self.canvas_size, what="the collage's canvas"), [500, 200])
        self.assertIsNotNone(self.panel.text("export-result"))

    def cut_lines(self):
        return self.s.script(
            "const box = [...document.querySelectorAll('label')]"
            ".find((l) => l.textContent.trim() === 'Cut Lines')?.querySelector('input');"
            " return box ? box.checked : null")

    def test_an_image_opened_in_collage_mode_shows_single_modes_settings_once_back(self):
        single = settled(self.canvas_size, what="the image's canvas")
        self.page.click("//button[@aria-expanded='false'][normalize-space()='Markers']")
        self.assertTrue(wait_until(lambda: self.cut_lines() is not None, what="the markers") and self.cut_lines())
        self.collage_mode()
        # The collage's own canvas and print aids.
        self.type_size("size-width", "500")
        self.type_size("size-height", "200")
        self.page.click("//label[normalize-space()='Cut Lines']/input")
        wait_until(lambda: self.cut_lines() is False, what="the collage without cut lines")
        # A photo of the first one's shape, opened through the real dialog while the collage is shown.
        third = photo(os.path.join(self.out, "bild3.jpg"), "#3050d0")
        before = visible_windows()
        self.page.click("//button[normalize-space()='+ Add images']")
        answer_open_dialog(third, before)
        wait_until(lambda: self.strip_count() == 3, timeout=30, what="the third picture in the strip")

        self.page.click(self.page.button("Single Image (⌘1)"))
        self.page.click(f"//*[@data-testid='strip-image'][@title='{third}']")
        wait_until(lambda: "bild3.jpg" in self.page.status(), what="the third picture shown")
        self.assertEqual(settled(self.canvas_size, what="its canvas"), single)
        self.assertTrue(self.cut_lines())
        # The collage keeps its own.
        self.page.click(self.page.button("Collage (⌘3)"))
        self.assertEqual(settled(self.canvas_size, what="the collage's canvas"), [500, 200])
        self.assertIs(self.cut_lines(), False)

    def test_undo_after_a_picture_left_the_strip_gives_an_empty_frame(self):
        frames = self.collage_mode()
        first = frames[0]
        placed = self.layout_mm()[0]
        self.drag(f"[data-testid='strip-image'][title='{self.photos[0]}']",
                          target_css=f"[data-collage-frame-id='{first['id']}']")
        wait_until(lambda: self.frame(first["id"])["filled"], what="the frame to show its picture")
        time.sleep(0.5)  # the move is an undo step of its own
        self.drag(f"[data-collage-frame-id='{first['id']}']", dx=61, dy=23)
        wait_until(lambda: self.frame(first["id"])["left"] != first["left"], what="the frame to move")
        # The strip's remove button shows under the real pointer.
        offset = pointer_offset(self.s, "[data-testid=collage-work-area]")
        self.point_at(offset, f"[data-testid='strip-image'][title='{self.photos[0]}']")
        remove = "button[aria-label='Remove: bild1.jpg']"
        wait_until(lambda: (element_box(self.s, remove) or [0, 0, 0])[2] > 0, what="the remove button")
        self.point_at(offset, remove)
        xdotool("click", "1")
        wait_until(lambda: self.strip_count() == 1, what="the picture to leave the strip")
        focus_main_window()
        xdotool("key", "--clearmodifiers", "ctrl+z")
        # In mm: the strip's change may have changed the editor's scale.
        wait_until(lambda: near(self.layout_mm()[0], placed), what="the move undone")
        self.assertFalse(self.frame(first["id"])["filled"])

        # An empty frame asks for a picture on a double-click (the real file dialog).
        before = visible_windows()
        self.point_at(offset, f"[data-collage-frame-id='{first['id']}']")
        xdotool("click", "--repeat", "2", "--delay", "80", "1")
        cancel_dialog(before)

    def test_escape_cancels_a_frame_drag(self):
        frames = self.collage_mode()
        first = frames[0]
        offset = pointer_offset(self.s, "[data-testid=collage-work-area]")
        left, top, width, height = element_box(self.s, f"[data-collage-frame-id='{first['id']}']")
        x0, y0 = round(left + width / 2 + offset[0]), round(top + height / 2 + offset[1])
        moves = count_page_events(self.s, "pointermove")
        xdotool("mousemove", "--sync", str(x0), str(y0))
        xdotool("mousedown", "1")
        for step in range(1, 7):
            xdotool("mousemove", "--sync", str(x0 + 11 * step), str(y0 + 5 * step))
            time.sleep(0.03)
        wait_for_page_events(self.s, "pointermove", moves + 1, what="the drag")
        wait_until(lambda: self.frame(first["id"])["left"] != first["left"], what="the frame to follow")
        xdotool("key", "Escape")
        wait_until(lambda: self.frame(first["id"])["left"] == first["left"], what="the frame back")
        released = count_page_events(self.s, "pointerup")
        xdotool("mousemove", "--sync", str(x0 + 90), str(y0 + 40))
        xdotool("mouseup", "1")
        wait_for_page_events(self.s, "pointerup", released + 1, what="the release")
        self.assertEqual(self.frame(first["id"]), first)
        # No step was left: Ctrl+Z has nothing of the drag to take back.
        focus_main_window()
        xdotool("key", "--clearmodifiers", "ctrl+z")
        time.sleep(0.5)
        self.assertEqual(self.frame(first["id"]), first)

    def point_at(self, offset, css):
        """The real pointer to the middle of an element; `offset` from pointer_offset."""
        left, top, width, height = element_box(self.s, css)
        xdotool("mousemove", "--sync", str(round(left + width / 2 + offset[0])),
                str(round(top + height / 2 + offset[1])))

    def layout_mm(self):
        """Where the frames are on the face, in mm (the editor's scale follows the window)."""
        per_mm = self.s.script(
            "return parseFloat(document.querySelector('[data-collage-canvas]').style.width)") / self.canvas_size()[0]
        return [(round(f["left"] / per_mm, 3), round(f["top"] / per_mm, 3)) for f in self.frames()]

    def test_a_layout_saved_as_a_template_comes_back_unchanged(self):
        self.collage_mode()
        padding = "input[aria-label='Padding']"
        self.s.call("POST", f"/element/{self.element(padding)}/clear", {})
        self.s.call("POST", f"/element/{self.element(padding)}/value", {"text": "15\ue007"})
        try:
            self.page.click("//button[@data-template-id='grid-2x2']")
            layout = settled(lambda: self.layout_mm()[0] == (15, 15) and self.layout_mm(), what="the padded grid")
            for _ in range(2):
                count = self.s.script("return document.querySelectorAll('[data-template-id]').length")
                self.page.click("//button[@aria-label='Save as template']")
                wait_until(lambda: self.s.script("return document.querySelectorAll('[data-template-id]').length") == count + 1,
                           what="the new template")
                self.page.click("(//button[starts-with(@data-template-id, 'user-')])[last()]")
                again = settled(self.layout_mm, what="the layout again")
                for (x, y), (x0, y0) in zip(again, layout):
                    self.assertAlmostEqual(x, x0, places=2)
                    self.assertAlmostEqual(y, y0, places=2)
        finally:
            # The padding is a setting the next tests would find.
            self.s.call("POST", f"/element/{self.element(padding)}/clear", {})
            self.s.call("POST", f"/element/{self.element(padding)}/value", {"text": "0"})
            time.sleep(1.5)


def near(a, b, tolerance=0.05):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def sample(path, x, y):
    """The colour of one pixel of an image file as six hexadecimal digits (ImageMagick)."""
    return run("convert", path, "-format", f"%[hex:u.p{{{x},{y}}}]", "info:").strip()[:6]


def close(hex_a, hex_b, tolerance=40):
    a = [int(hex_a[i:i + 2], 16) for i in (0, 2, 4)]
    b = [int(hex_b[i:i + 2], 16) for i in (0, 2, 4)]
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


if __name__ == "__main__":
    unittest.main()
