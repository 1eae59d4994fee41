"""A photographer upgrades with logos imported by an earlier version, whose list thumbnails showed
a transparent logo on the black its clear pixels hold: the logo settings show each on the white
it prints on, and the store keeps the new thumbnail with every setting of the profile."""

import base64
import json
import os
import subprocess
import tempfile
import unittest

from harness import APP_ID, WORK, Driver, Session, german_desktop, run, shot, wait_until
from test_page import Page

LOGO_ID = "logo-6f1c2d3e-4a5b-4c6d-8e7f-901a2b3c4d5e"


class AStoreOfAnEarlierVersion(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.home = tempfile.mkdtemp(dir=WORK, prefix="old-logos-")
        cls.env = german_desktop(cls.home)
        cls.photo = os.path.join(cls.home, "Hafen.jpg")
        subprocess.run(["convert", "-size", "3000x2000", "xc:#3a6ea5", cls.photo], check=True)
        cls.driver = Driver(env=cls.env)

    @classmethod
    def tearDownClass(cls):
        cls.driver.close()

    def write_old_store(self):
        """The logos folder as the earlier version left it: the image, and a profile whose
        thumbnail is the logo with its alpha dropped."""
        logos = os.path.join(self.env["XDG_DATA_HOME"], APP_ID, "logos")
        os.makedirs(logos)
        image = os.path.join(logos, LOGO_ID + ".png")
        # A black bar on a clear ground whose clear pixels hold black, as most files write them.
        subprocess.run(["convert", "-size", "400x200", "xc:#00000000", "-fill", "black", "-draw",
                        "rectangle 40,80 360,120", f"PNG32:{image}"], check=True)
        black = os.path.join(self.home, "old-thumbnail.jpg")
        subprocess.run(["convert", image, "-alpha", "off", "-resize", "128x64", "-quality", "80",
                        f"JPEG:{black}"], check=True)
        with open(black, "rb") as f:
            url = "data:image/jpeg;base64," + base64.b64encode(f.read()).decode()
        profile = {"id": LOGO_ID, "name": "Studio", "filePath": image, "thumbnailDataUrl": url,
                   "position": "bottomRight", "sizePercent": 45, "opacity": 70, "marginMm": 12.5}
        profiles = os.path.join(logos, "profiles.json")
        with open(profiles, "w") as f:
            json.dump([profile], f, indent=2)
        return profiles, profile

    def grey(self, jpeg, x, y):
        return int(run("convert", jpeg, "-format", f"%[fx:int(255*p{{{x},{y}}}.g)]", "info:"))

    def test_the_logo_settings_show_an_old_logo_on_white(self):
        profiles, old = self.write_old_store()
        self.assertLess(self.grey(os.path.join(self.home, "old-thumbnail.jpg"), 64, 8), 15,
                        "the earlier thumbnail is black where the logo is clear")
        s = Session(self.driver, args=[self.photo])
        self.addCleanup(s.quit)
        page = Page(s)
        # The sidebar grows sections for the photo when it arrives: a click before would land
        # on whichever section moved under it.
        wait_until(lambda: s.script("return document.querySelectorAll("
                                    "'[data-testid=filmstrip] [data-testid=strip-image]').length") == 1,
                   timeout=30, what="the photo in the strip")
        page.click("//button[normalize-space()='Logo & Rückseite']")
        url = wait_until(lambda: s.script(
            "const row = [...document.querySelectorAll('[data-testid=sidebar] button')]"
            ".find((b) => b.textContent === 'Studio'); const i = row && row.querySelector('img');"
            " return i && i.complete && i.naturalWidth > 0 && i.src"), timeout=20, what="the old logo in the list")
        thumbnail = os.path.join(self.home, "logo-thumbnail.jpg")
        with open(thumbnail, "wb") as f:
            f.write(base64.b64decode(url.split(",", 1)[1]))
        self.assertEqual(run("identify", "-format", "%w %h", thumbnail).split(), ["128", "64"])
        self.assertGreater(self.grey(thumbnail, 64, 8), 240, "the clear ground shows the white it prints on")
        self.assertLess(self.grey(thumbnail, 64, 32), 15, "the black bar stays black")
        s.script("document.querySelector('[data-testid=sidebar] img[src^=\"data:image/\"]')"
                 ".scrollIntoView({block: 'center'})")
        shot("old-logo-on-white")

        with open(profiles) as f:
            stored = json.load(f)
        self.assertEqual(stored, [dict(old, thumbnailDataUrl=url)], "the store keeps it, every setting as it was")
        self.assertTrue(os.path.exists(old["filePath"]))
        self.assertEqual(sorted(os.listdir(os.path.dirname(profiles))),
                         sorted([".profiles.json.lock", "profiles.json", LOGO_ID + ".png"]))


if __name__ == "__main__":
    unittest.main()
