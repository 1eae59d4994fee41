"""Hostile files in the real program: photos only the full JPEG decoder reads (a CMYK JPEG, a
JPEG cut off part way) show their thumbnails and a preview with the colour the print gets, and an
export aimed at a FIFO through the real save dialog is refused in the export panel.

The photos are made by ImageMagick, opened by naming them at launch, read back from the page
through WebDriver and compared by ImageMagick with a print the core writes on the same folders.
"""

import base64
import json
import os
import stat
import subprocess
import tempfile
import time
import unittest

from harness import (WORK, Driver, Session, core, german_desktop, type_into, visible_windows,
                     wait_for_new_window, wait_until)
from test_export import ExportPanel

ARGS = os.path.join(os.path.dirname(__file__), "..", "data", "page_command_args.json")


def mean_rgb(path):
    """The mean colour of an image file, 0..255 per channel, as ImageMagick reads it."""
    out = subprocess.run(
        ["convert", path, "-colorspace", "sRGB", "-format", "%[fx:255*mean.r] %[fx:255*mean.g] %[fx:255*mean.b]",
         "info:"],
        capture_output=True, text=True, check=True)
    return [float(v) for v in out.stdout.split()]


def recorded_args(command):
    with open(ARGS) as f:
        return next(args for name, args in json.load(f) if name == command)


class HostileFilesInTheWindow(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.home = tempfile.mkdtemp(dir=WORK, prefix="damaged-home-")
        cls.env = german_desktop(cls.home)
        cls.cmyk = os.path.join(cls.home, "Druckvorlage.jpg")
        subprocess.run(["convert", "-size", "900x600", "xc:cmyk(20%,60%,90%,5%)", "-colorspace", "CMYK",
                        cls.cmyk], check=True)
        cls.cut = os.path.join(cls.home, "Abgebrochen.jpg")
        subprocess.run(["convert", "-size", "900x600", "gradient:#3a6ea5-#e8c07d", "-quality", "92", cls.cut],
                       check=True)
        size = os.path.getsize(cls.cut)
        with open(cls.cut, "r+b") as f:
            f.truncate(size * 7 // 10)
        cls.driver = Driver(env=cls.env)

    @classmethod
    def tearDownClass(cls):
        cls.driver.close()

    def test_a_file_that_cannot_be_read_is_named_once_in_the_status_bar(self):
        broken = os.path.join(self.home, "kaputt.jpg")
        with open(broken, "wb") as f:
            f.write(b"\xff\xd8\xff\xe0 this is no picture" * 20)
        s = Session(self.driver, args=[broken])
        try:
            answer = s.post("load_image", {"path": broken})
            self.assertFalse(answer.get("ok"), answer)
            reason = answer["error"]
            status = lambda: s.script(  # noqa: E731
                "const b = document.querySelector('[data-testid=status-bar]'); return b ? b.textContent : ''")
            wait_until(lambda: reason in status(), timeout=20, what="the failed load in the status bar")
            # Both of the page's loads of the file have answered by now; the text stays single.
            wait_until(lambda: s.script(
                "return document.querySelectorAll('[data-testid=strip-image]').length") == 0,
                what="the file out of the strip")
            time.sleep(1)
            self.assertEqual(status().count(reason), 1, status())
        finally:
            s.quit()

    def test_thumbnails_and_preview_show_what_prints(self):
        s = Session(self.driver, args=[self.cmyk, self.cut])
        try:
            def strip_images():
                return s.script(
                    "return [...document.querySelectorAll('[data-testid=strip-image]')].map((e) => {"
                    " const img = e.querySelector('img');"
                    " return [e.textContent, img ? img.complete && img.naturalWidth : 0]; })")

            wait_until(lambda: [(name, width > 0) for name, width in strip_images()]
                       == [("Druckvorlage.jpg", True), ("Abgebrochen.jpg", True)],
                       timeout=40, what="both thumbnails in the strip")

            # The active (first) photo's source preview in the canvas area.
            def preview():
                return s.script(
                    "const img = document.querySelector('[data-testid=canvas-area] img');"
                    "return img && img.complete && img.naturalWidth > 0 && img.alt === 'Druckvorlage.jpg'"
                    " ? img.src : null")

            wait_until(lambda: preview() is not None, timeout=40, what="the CMYK photo's preview")
            url = preview()
            self.assertTrue(url.startswith("data:image/jpeg;base64,"), url[:40])
            shown = os.path.join(self.home, "preview.jpg")
            with open(shown, "wb") as f:
                f.write(base64.b64decode(url.split(",", 1)[1]))
        finally:
            s.quit()

        # The print of the face alone, written by the core on the same folders.
        args = recorded_args("export_canvas")
        printed = os.path.join(self.home, "Druck.jpg")
        args.update(imagePath=self.cmyk, outputPath=printed, crop=None, orientation="lengthwise",
                    backsideConfig=None, logoProfile=None)
        args["config"].update(frameDepthMm=0, overlapMm=0, backMarginMm=0, outputDpi=72)
        args["exportConfig"].update(includeMarkers=False)
        args["edgeLabelConfig"]["enabled"] = False
        args["markerConfig"]["showPrintDirection"] = False
        core(self.env, "export_canvas", args)
        for want, got in zip(mean_rgb(printed), mean_rgb(shown)):
            self.assertAlmostEqual(want, got, delta=4, msg=f"print {mean_rgb(printed)}, preview {mean_rgb(shown)}")

    def test_an_export_aimed_at_a_fifo_is_refused(self):
        target = os.path.join(self.home, "Drucker.jpg")
        os.mkfifo(target)
        s = Session(self.driver, args=[self.cut])
        try:
            panel = ExportPanel(s)
            wait_until(lambda: "Abgebrochen.jpg" in panel.page.status(), timeout=30, what="the opened photo")
            panel.choose_format("JPEG")
            before = panel.start()
            type_into(wait_for_new_window(before), "key:ctrl+a", target, "key:Return")
            # Return takes the completion the name field offers, then saves; the dialog asks
            # whether to replace the existing "file", and Return chooses its default, replacing.
            for _ in range(3):
                time.sleep(1)
                dialogs = [w for w in visible_windows() if w not in before]
                if not dialogs:
                    break
                type_into(dialogs[-1], "key:Return")
            message = wait_until(panel.message, timeout=60, what="the error line")
            self.assertEqual(message, f"Export fehlgeschlagen: Failed to write file: {target} is not a regular file")
            self.assertIsNone(panel.text("export-result"))
            self.assertTrue(stat.S_ISFIFO(os.stat(target).st_mode))
        finally:
            s.quit()


if __name__ == "__main__":
    unittest.main()
