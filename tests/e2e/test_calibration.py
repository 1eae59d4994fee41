"""Material calibration in the real program: the wizard saves the test sheet through the real
save chooser, takes the measured lengths, stores and activates the profile, and the next print
export from the export panel is larger by the measured factors."""

import json
import os
import re
import subprocess
import tempfile
import unittest

from harness import (WORK, Driver, Session, answer_save_dialog, core, focus_main_window, german_desktop, shot,
                     visible_windows, wait_until)
from test_export import ExportPanel
from test_page import Page

# The 30 x 30 cm test measured 297 mm long and 294 mm wide after drying.
NOMINAL_MM = 300
MEASURED_LENGTH_MM = 297
MEASURED_WIDTH_MM = 294


def exif(path):
    out = subprocess.run(["exiftool", "-j", "-n", path], capture_output=True, text=True, check=True)
    return json.loads(out.stdout)[0]


def identify(path):
    out = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True, check=True)
    return tuple(int(v) for v in out.stdout.split())


class CalibrationJourney(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.home = tempfile.mkdtemp(dir=WORK, prefix="calibration-home-")
        cls.env = german_desktop(cls.home)
        cls.photo = os.path.join(cls.home, "Strand.jpg")
        subprocess.run(["convert", "-size", "2400x3600", "gradient:#3a6ea5-#e8c07d", cls.photo], check=True)
        cls.driver = Driver(env=cls.env)

    @classmethod
    def tearDownClass(cls):
        cls.driver.close()

    def shot(self, name):
        shot(f"page-calibration-{name}")

    def export(self, panel, name, orientation=None, fmt="JPEG"):
        """A print from the export panel through the real save dialog; with `orientation`, the
        orientation question that a direction-dependent calibration asks is answered so."""
        output = os.path.join(self.home, name)
        panel.choose_format(fmt)
        answer_save_dialog(output, panel.start())
        if orientation:
            card = f"//button[@data-testid='orientation-{orientation}']"
            wait_until(lambda: panel.s.script(
                "return !!document.querySelector(`[data-testid='orientation-${arguments[0]}']`)", orientation),
                what="the orientation question")
            panel.page.click(card)
            panel.page.click(panel.page.button("Export starten"))
        width, height, written, _size = panel.result()
        self.assertEqual(written, fmt)
        if fmt == "JPEG":
            self.assertEqual(identify(output), (width, height))
        return width, height

    def type_into(self, page, test_id, text):
        element = page.find(f"//*[@data-testid='{test_id}']")
        page.s.call("POST", f"/element/{element}/clear", {})
        page.s.call("POST", f"/element/{element}/value", {"text": text})

    def test_calibrate_a_material_and_export_larger(self):
        s = Session(self.driver, args=[self.photo])
        page = Page(s)
        panel = ExportPanel(s)
        try:
            wait_until(lambda: "Strand.jpg" in page.status(), timeout=20, what="the opened photo")
            plain = self.export(panel, "before.jpg")

            focus_main_window()
            subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+comma"], check=True)
            wait_until(lambda: "Verwalten…" in page.text(), what="the settings dialog")
            page.click(page.button("Verwalten…"))
            wait_until(lambda: "Keine Kompensation ✓" in page.text(), what="the calibration list")

            # Step 1: the 30 x 30 cm sheet in the realistic variant (the default).
            page.click(page.button("+ Neues Profil"))
            page.click(page.button("30 × 30 cm"))
            page.click(page.button("Weiter"))
            self.shot("wizard-step2")

            # Step 2: the test sheet through the real save chooser.
            sheet = os.path.join(self.home, "Testbild Baumwolle.jpg")
            before = visible_windows()
            page.click(page.button("Testbild speichern…"))
            answer_save_dialog(sheet, before)
            wait_until(lambda: os.path.exists(sheet) and "Wird exportiert…" not in page.text(),
                       timeout=30, what="the test sheet")
            info = exif(sheet)
            self.assertEqual((info["ImageWidth"], info["ImageHeight"]), (1772, 1772))
            self.assertEqual((info["XResolution"], info["YResolution"], info["ResolutionUnit"]), (150, 150, 1))
            self.assertEqual(info["ProfileDescription"], "sRGB IEC61966-2.1")
            self.assertEqual(identify(sheet), (1772, 1772))

            # Steps 3 and 4: the measured lengths.
            page.click(page.button("Weiter"))
            page.click(page.button("Weiter"))
            self.type_into(page, "calibration-measured-length", str(MEASURED_LENGTH_MM))
            self.type_into(page, "calibration-measured-width", str(MEASURED_WIDTH_MM))
            self.type_into(page, "calibration-profile-name", "Baumwolle matt")
            wait_until(lambda: "Länge +1.01 % · Breite +2.04 %" in page.text(), what="the live factors")
            self.shot("wizard-step4")
            page.click(page.button("Profil speichern"))
            wait_until(lambda: "Baumwolle matt ✓" in page.text(), what="the new active profile")
            self.shot("list")

            profiles = core(self.env, "list_calibration_profiles")
            self.assertEqual(len(profiles), 1)
            profile = profiles[0]
            self.assertEqual(profile["name"], "Baumwolle matt")
            self.assertEqual(profile["factorLength"], NOMINAL_MM / MEASURED_LENGTH_MM)
            self.assertEqual(profile["factorWidth"], NOMINAL_MM / MEASURED_WIDTH_MM)
            self.assertEqual((profile["testLengthMm"], profile["testWidthMm"]), (300, 300))
            # The choice is stored with the settings (after their debounce).
            wait_until(lambda: core(self.env, "load_settings").get("activeCalibrationProfileId") == profile["id"],
                       what="the active profile in the settings")

            # The next export, printed lengthwise: across the roll wider by the width factor,
            # along it longer by the length factor (the borders grow by their mean).
            dialogs = "return document.querySelectorAll('[role=dialog]').length"
            focus_main_window()
            subprocess.run(["xdotool", "key", "--clearmodifiers", "Escape"], check=True)
            wait_until(lambda: s.script(dialogs) == 1, what="the manager to close")
            subprocess.run(["xdotool", "key", "--clearmodifiers", "Escape"], check=True)
            wait_until(lambda: s.script(dialogs) == 0, what="the settings to close")
            calibrated = self.export(panel, "after.jpg", orientation="lengthwise")
            self.assertGreater(calibrated[0], plain[0])
            self.assertGreater(calibrated[1], plain[1])
            self.assertAlmostEqual(calibrated[0] / plain[0], profile["factorWidth"], delta=0.004)
            self.assertAlmostEqual(calibrated[1] / plain[1], profile["factorLength"], delta=0.004)
            # The PDF's page is that larger print too (at the JPEG's resolution), not the
            # nominal size that would print it back uncalibrated.
            dpi = exif(os.path.join(self.home, "after.jpg"))["XResolution"]
            self.assertEqual(self.export(panel, "after.pdf", orientation="lengthwise", fmt="PDF"), calibrated)
            pdf_info = subprocess.run(["pdfinfo", os.path.join(self.home, "after.pdf")], capture_output=True,
                                  text=True, check=True).stdout
            size = re.search(r"Page size:\s+([\d.]+) x ([\d.]+) pts", pdf_info)
            self.assertAlmostEqual(float(size[1]), calibrated[0] * 72 / dpi, delta=0.01)
            self.assertAlmostEqual(float(size[2]), calibrated[1] * 72 / dpi, delta=0.01)

            # Deleting asks first in the page's own dialog: Escape takes the question back and
            # leaves the manager open; confirming deletes, and the active profile then leaves no
            # compensation behind.
            focus_main_window()
            subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+comma"], check=True)
            wait_until(lambda: "Verwalten…" in page.text(), what="the settings dialog")
            page.click(page.button("Verwalten…"))
            wait_until(lambda: "Baumwolle matt ✓" in page.text(), what="the calibration list")
            question = "Profil «Baumwolle matt» löschen?"
            page.click(page.button("Löschen"))
            wait_until(lambda: s.script(dialogs) == 3 and question in page.text(), what="the delete question")
            self.shot("delete-question")
            focus_main_window()
            subprocess.run(["xdotool", "key", "--clearmodifiers", "Escape"], check=True)
            wait_until(lambda: question not in page.text(), what="the question to be taken back")
            self.assertEqual(s.script(dialogs), 2)
            self.assertEqual(len(core(self.env, "list_calibration_profiles")), 1)
            page.click(page.button("Löschen"))
            wait_until(lambda: question in page.text(), what="the delete question")
            page.click(f"//p[normalize-space()='{question}']/ancestor::div[@role='dialog'][1]"
                       "//button[normalize-space()='Löschen']")
            wait_until(lambda: "Keine Kompensation ✓" in page.text(), what="the profile to be deleted")
            self.assertNotIn(question, page.text())
            self.assertEqual(core(self.env, "list_calibration_profiles"), [])
        finally:
            s.quit()


if __name__ == "__main__":
    unittest.main()
