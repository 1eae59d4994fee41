"""Exporting from the page in the real program: the export panel, the real save and folder
dialogs, and the written files checked by independent readers."""

import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

from harness import (WORK, Driver, Session, answer_folder_dialog, answer_save_dialog, cancel_dialog,
                     focus_main_window, run, settled, visible_windows, wait_until, xdotool)
from test_job_settings import Page as JobPage
from test_page import Page

driver = None


def setUpModule():
    global driver
    driver = Driver()


def tearDownModule():
    driver.close()


def size_text(count):
    """The panel's file-size text."""
    if count < 1024:
        return f"{count} B"
    if count < 1024 * 1024:
        return f"{count / 1024:.1f} KB"
    return f"{count / (1024 * 1024):.1f} MB"


def photo(path, width, height):
    subprocess.run(["convert", "-size", f"{width}x{height}", "gradient:#3a6ea5-#e8c07d",
                    "-density", "300", "-units", "PixelsPerInch", path], check=True)
    return path


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


class ExportPanel:
    """The export panel of one session."""

    def __init__(self, session):
        self.s = session
        self.page = Page(session)

    def text(self, test_id):
        return self.s.script(
            "const e = document.querySelector(`[data-testid='${arguments[0]}']`);"
            " return e ? e.textContent : null", test_id)

    def choose_format(self, label):
        self.page.click(f"//div[@data-testid='export-panel']//button[normalize-space()='{label}']")

    def start(self, test_id="export-main"):
        """Clicks an export button; answers the windows open before it, for the dialog it opens."""
        before = visible_windows()
        self.page.click(f"//button[@data-testid='{test_id}']")
        return before

    def result(self, timeout=90):
        text = wait_until(lambda: self.text("export-result") or self.message(), timeout=timeout,
                          what="the export to end")
        match = re.search(r"(\d+) x (\d+) px(\w+) -- (.+)$", text)
        if not match:
            raise AssertionError(f"no result in the panel: {text!r}")
        return int(match[1]), int(match[2]), match[3], match[4]

    def message(self):
        return self.text("export-message")


class SingleImage(unittest.TestCase):
    """One photo opened from the command line, its size chosen automatically."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(dir=WORK, prefix="export-")
        cls.out = os.path.join(cls.folder, "prints")
        os.makedirs(cls.out)
        cls.photo = photo(os.path.join(cls.folder, "Strand am Meer.jpg"), 3000, 2000)
        cls.s = Session(driver, args=[cls.photo])
        cls.panel = ExportPanel(cls.s)
        wait_until(lambda: "Strand am Meer.jpg" in cls.panel.page.status(), timeout=20,
                   what="the opened photo")

    @classmethod
    def tearDownClass(cls):
        cls.s.quit()

    def export_to(self, label, name):
        self.panel.choose_format(label)
        target = os.path.join(self.out, name)
        answer_save_dialog(target, self.panel.start())
        return target, self.panel.result()

    def test_jpeg_through_the_real_save_dialog(self):
        target, (width, height, fmt, size) = self.export_to("JPEG", "typed name.jpg")
        self.assertEqual(fmt, "JPEG")
        self.assertEqual(size, size_text(os.path.getsize(target)))
        self.assertEqual(run("identify", "-format", "%m %w %h", target), f"JPEG {width} {height}")
        # The print is larger than the photo: wrapped edges and the back margin at 300 dpi.
        self.assertGreater(width, 3000)
        # The resolution recorded: the photo's own over the print size, at most the chosen 300 dpi.
        dpi, unit = run("exiftool", "-s3", "-XResolution", "-ResolutionUnit", target).split()
        self.assertEqual(unit, "inches")
        self.assertTrue(72 <= int(dpi) <= 300, dpi)
        djpeg = subprocess.run(["djpeg", "-outfile", os.devnull, target], capture_output=True)
        self.assertEqual(djpeg.returncode, 0, djpeg.stderr)

    def test_tiff_and_pdf(self):
        target, (width, height, fmt, size) = self.export_to("TIFF", "print.tiff")
        self.assertEqual(fmt, "TIFF")
        self.assertEqual(size, size_text(os.path.getsize(target)))
        tiff = run("tiffinfo", target)
        self.assertIn(f"Image Width: {width} Image Length: {height}", tiff)
        self.assertIn("LZW", tiff)

        target, (width, height, fmt, size) = self.export_to("PDF", "print.pdf")
        self.assertEqual(fmt, "PDF")
        self.assertEqual(size, size_text(os.path.getsize(target)))
        self.assertRegex(run("pdfinfo", target), r"Pages:\s+1\n")
        images = run("pdfimages", "-list", target).splitlines()[2:]
        self.assertEqual(len(images), 1)
        self.assertEqual(images[0].split()[3:5], [str(width), str(height)])

    def test_ctrl_e_opens_the_save_dialog_and_cancelling_it_exports_nothing(self):
        before_files = sorted(os.listdir(self.out))
        last = self.panel.text("export-result")
        before = visible_windows()
        focus_main_window()
        xdotool("key", "--clearmodifiers", "ctrl+e")
        cancel_dialog(before)
        time.sleep(0.5)
        self.assertEqual(sorted(os.listdir(self.out)), before_files)
        self.assertEqual(self.panel.text("export-result"), last)
        self.assertIsNone(self.panel.text("export-cancel"))

    def test_ctrl_e_with_the_sidebar_hidden_exports_and_the_panel_shows_it_later(self):
        self.panel.choose_format("JPEG")
        target = os.path.join(self.out, "hidden sidebar.jpg")
        focus_main_window()
        xdotool("key", "--clearmodifiers", "ctrl+b")
        try:
            wait_until(lambda: self.panel.text("export-panel") is None, what="the sidebar to hide")
            before = visible_windows()
            xdotool("key", "--clearmodifiers", "ctrl+e")
            answer_save_dialog(target, before)
            wait_until(lambda: os.path.exists(target), timeout=90, what="the file")
        finally:
            focus_main_window()
            xdotool("key", "--clearmodifiers", "ctrl+b")
            wait_until(lambda: self.panel.text("export-panel") is not None, what="the sidebar to return")
        width, height, fmt, size = self.panel.result()
        self.assertEqual(fmt, "JPEG")
        self.assertEqual(size, size_text(os.path.getsize(target)))
        self.assertEqual(run("identify", "-format", "%m %w %h", target), f"JPEG {width} {height}")

    def test_a_folder_that_cannot_be_written_shows_the_error(self):
        # Nothing can create files in /proc, not even the superuser the tests may run as.
        self.panel.choose_format("JPEG")
        answer_save_dialog("/proc/tolvance-print.jpg", self.panel.start())
        message = wait_until(self.panel.message, timeout=60, what="the error line")
        self.assertTrue(message.startswith("Export failed: "), message)
        self.assertIsNone(self.panel.text("export-result"))
        self.assertFalse(os.path.exists("/proc/tolvance-print.jpg"))


class HeicPhoto(unittest.TestCase):
    """A phone's HEIC photo opened, set up and printed like any other."""

    def test_set_up_and_exported_through_the_save_dialog(self):
        folder = tempfile.mkdtemp(dir=WORK, prefix="heic-")
        png = photo(os.path.join(folder, "drawn.png"), 3000, 2000)
        heic = os.path.join(folder, "Hafen.heic")
        subprocess.run(["heif-enc", "-q", "90", "-o", heic, png], check=True, capture_output=True)
        original = read_bytes(heic)
        s = Session(driver, args=[heic])
        panel = ExportPanel(s)
        job = JobPage(s)
        try:
            wait_until(lambda: "Hafen.heic" in panel.page.status(), timeout=30, what="the opened photo")
            job.type_length("size-width", "450")
            wait_until(lambda: job.value("[data-testid=size-width]") == "450", what="the new width")
            panel.choose_format("JPEG")
            target = os.path.join(folder, "Hafen print.jpg")
            answer_save_dialog(target, panel.start())
            width, height, fmt, size = panel.result()
            self.assertEqual((fmt, size), ("JPEG", size_text(os.path.getsize(target))))
            self.assertEqual(run("identify", "-format", "%m %w %h", target), f"JPEG {width} {height}")
            dpi, unit = run("exiftool", "-s3", "-XResolution", "-ResolutionUnit", target).split()
            self.assertEqual(unit, "inches")
            # 3000 px over a 450 mm face and its wraps: below 300 dpi, the width grown with the face.
            self.assertTrue(72 <= int(dpi) < 169, dpi)
            self.assertGreater(width / height, 1.3)
            djpeg = subprocess.run(["djpeg", "-outfile", os.devnull, target], capture_output=True)
            self.assertEqual(djpeg.returncode, 0, djpeg.stderr)
            self.assertEqual(read_bytes(heic), original, "the photo is untouched")
        finally:
            s.quit()


class Batch(unittest.TestCase):
    def test_images_into_a_folder_each_on_the_canvas_it_shows(self):
        folder = tempfile.mkdtemp(dir=WORK, prefix="batch-")
        out = os.path.join(folder, "out folder")
        os.makedirs(out)
        # Opened together; only the first is ever shown. "vier" is a copy of "eins".
        photos = [photo(os.path.join(folder, f"{name}.jpg"), w, h)
                  for name, w, h in [("eins", 3000, 2000), ("zwei", 2000, 3000), ("drei", 2400, 2400),
                                     ("vier", 3000, 2000)]]
        s = Session(driver, args=photos)
        panel = ExportPanel(s)
        try:
            wait_until(lambda: panel.text("export-batch") == "Batch export (4 files)", timeout=30,
                       what="the four images in the strip")
            panel.choose_format("JPEG")
            answer_folder_dialog(out, panel.start("export-batch"))
            message = wait_until(panel.message, timeout=120, what="the batch to end")
            self.assertEqual(message, "4 of 4 exported successfully")
            written = sorted(os.listdir(out))
            self.assertEqual(len(written), 4, written)
            canvases = {}
            for name in written:
                match = re.fullmatch(r"(\w+)_canvas_(\d+)x(\d+)_mirror\.jpg", name)
                self.assertTrue(match, name)
                kind, width, height = run("identify", "-format", "%m %w %h", os.path.join(out, name)).split()
                self.assertEqual(kind, "JPEG")
                canvases[match[1]] = (int(match[2]), int(match[3]))
                # The print has the shape of its canvas.
                self.assertEqual(int(width) > int(height), canvases[match[1]][0] > canvases[match[1]][1], name)
            self.assertGreater(canvases["eins"][0], canvases["eins"][1])
            self.assertLess(canvases["zwei"][0], canvases["zwei"][1])
            self.assertEqual(canvases["drei"][0], canvases["drei"][1])
            self.assertEqual(canvases["vier"], canvases["eins"])
            # Each is the canvas the image shows when it is clicked.
            page = panel.page
            for stem, (w, h) in canvases.items():
                page.click(f"//*[@data-testid='strip-image'][@title='{os.path.join(folder, stem)}.jpg']")
                wait_until(lambda: stem in page.status(), what=f"{stem} shown")
                self.assertEqual(settled(lambda: canvas_size(s), what="its canvas"), [w, h], stem)
        finally:
            s.quit()


def canvas_size(session):
    """The canvas size in the sidebar's fields, in mm."""
    return session.script(
        "const v = (id) => document.querySelector(`[data-testid=${id}]`)?.value;"
        " return [v('size-width'), v('size-height')].map(Number)")


class MultiPanel(unittest.TestCase):
    """The panel's export of every panel of a layout (the collage export: test_collage.py)."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(dir=WORK, prefix="modes-")
        self.photo = photo(os.path.join(self.folder, "Berge.jpg"), 4500, 2000)
        self.s = Session(driver, args=[self.photo])
        self.panel = ExportPanel(self.s)
        wait_until(lambda: "Berge.jpg" in self.panel.page.status(), timeout=20, what="the opened photo")

    def tearDown(self):
        self.s.quit()

    def mode(self, label):
        self.panel.page.click(f"//button[normalize-space()='{label}']")

    def test_every_panel_into_a_folder(self):
        self.mode("Multi-Panel")
        label = wait_until(lambda: (lambda t: t if t and re.search(r"\((\d+)\)$", t) else None)(
            self.panel.text("export-main")), timeout=20, what="the panel arrangement")
        count = int(re.search(r"\((\d+)\)$", label)[1])
        self.assertGreaterEqual(count, 2)
        wait_until(lambda: self.s.script(
            "return !document.querySelector('[data-testid=export-main]').disabled"), what="the button")
        out = os.path.join(self.folder, "panels")
        os.makedirs(out)
        self.panel.choose_format("JPEG")
        answer_folder_dialog(out, self.panel.start())
        wait_until(lambda: len(os.listdir(out)) == count and self.panel.text("export-main") == label,
                   timeout=120, what="every panel written")
        self.assertIsNone(self.panel.message())
        for name in os.listdir(out):
            kind, width, height = run("identify", "-format", "%m %w %h", os.path.join(out, name)).split()
            self.assertEqual(kind, "JPEG", name)
            self.assertGreater(int(width), 0)


class Cancel(unittest.TestCase):
    def test_cancel_a_large_export_part_way(self):
        folder = tempfile.mkdtemp(dir=WORK, prefix="cancel-")
        # A large PNG decodes slowly: time to cancel before the file is written.
        big = os.path.join(folder, "gross.png")
        subprocess.run(["convert", "-size", "10000x7000", "gradient:#204060-#e0c090", "-depth", "8", big],
                       check=True)
        s = Session(driver, args=[big])
        panel = ExportPanel(s)
        try:
            wait_until(lambda: "gross.png" in panel.page.status(), timeout=60, what="the large image")
            panel.choose_format("TIFF")
            target = os.path.join(folder, "gross print.tiff")
            answer_save_dialog(target, panel.start())
            wait_until(lambda: panel.text("export-cancel"), timeout=30, what="the running export")
            focus_main_window()
            xdotool("key", "--clearmodifiers", "Escape")
            message = wait_until(panel.message, timeout=120, what="the export to stop")
            self.assertEqual(message, "Export cancelled")
            self.assertIsNone(panel.text("export-cancel"))
            self.assertEqual(sorted(os.listdir(folder)), ["gross.png"])
        finally:
            s.quit()
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    unittest.main()
