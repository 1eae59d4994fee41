"""The page in the real program: language, settings, files named at launch, About, themes.

The program runs with a German desktop and data folders of its own, so what the page stores
(settings in the core, its language in the web view) is this test's alone.
"""

import os
import signal
import subprocess
import tempfile
import time
import unittest

from harness import (PROGRAM, WORK, Driver, Session, app_name_owned, core, focus_main_window,
                     german_desktop, shot, wait_until, xdotool)
from test_app import install_url_recorder, opened_urls

GUIDE = {"de": "https://tolvance.app/anleitung.html", "en": "https://tolvance.app/en/guide.html"}


class Page:
    """The page of one session, seen through WebDriver."""

    def __init__(self, session):
        self.s = session

    def text(self):
        return self.s.script("return document.body.textContent")

    def status(self):
        return self.s.script(
            "const b = document.querySelector('[data-testid=status-bar]'); return b ? b.textContent : ''")

    def theme(self):
        return self.s.script("return document.documentElement.getAttribute('data-theme')")

    def find(self, xpath):
        found = self.s.call("POST", "/element", {"using": "xpath", "value": xpath})
        return next(iter(found.values()))

    def click(self, xpath):
        self.s.call("POST", f"/element/{self.find(xpath)}/click", {})

    def button(self, text):
        return f"//button[normalize-space()='{text}' or @aria-label='{text}' or @title='{text}']"


class PageInGerman(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        home = tempfile.mkdtemp(dir=WORK, prefix="page-home-")
        cls.env = german_desktop(home)
        cls.photo = os.path.join(home, "Urlaub am See.jpg")
        subprocess.run(["convert", "-size", "3000x2000", "gradient:#3a6ea5-#e8c07d", cls.photo], check=True)
        # Settings the page must take from the core: the light theme and a recent file.
        settings = core(cls.env, "load_settings")
        settings["theme"] = "light"
        core(cls.env, "save_settings", {"settings": settings})
        core(cls.env, "add_recent_file", {"filePath": os.path.join(home, "older.jpg")})
        install_url_recorder(cls.env)
        cls.driver = Driver(env=cls.env)

    @classmethod
    def tearDownClass(cls):
        cls.driver.close()

    def shot(self, name):
        shot(f"page-{name}")

    def open_guide(self):
        """Help → User Guide from the keyboard; the core opens the guide of its menu language."""
        before = len(opened_urls())
        focus_main_window()
        for key, pause in [("F10", 0.2), ("Left", 0.2), ("Down", 0.1), ("Return", 0)]:
            xdotool("key", "--clearmodifiers", key)
            time.sleep(pause)
        wait_until(lambda: len(opened_urls()) > before, what="the user guide to open")
        return opened_urls()[-1]

    def open_settings(self, page):
        focus_main_window()
        xdotool("key", "--clearmodifiers", "ctrl+comma")  # the menu's "Einstellungen…"
        wait_until(lambda: page.s.script("return !!document.querySelector('[role=dialog]')"),
                   what="the settings dialog")

    def test_the_page_in_both_languages_and_themes(self):
        s = Session(self.driver, args=[self.photo])
        page = Page(s)
        try:
            # German from the desktop's language, the stored theme from the core.
            wait_until(lambda: "Öffnen" in page.text(), what="the German page")
            for text in ["Voreinstellungen", "Leinwandgrösse", "Einzelbild", "Mehrteilig"]:
                self.assertIn(text, page.text())
            wait_until(lambda: page.theme() == "light", what="the stored light theme")

            # The file named on the command line reaches the page through the pending files.
            wait_until(lambda: "Urlaub am See.jpg" in page.status(), timeout=20, what="the opened image")
            self.assertIn("3000 × 2000", page.status())
            self.assertEqual(s.invoke("take_pending_open_files"), [])
            recent = page.find("//button[@title='Zuletzt geöffnet']")
            self.assertTrue(s.call("GET", f"/element/{recent}/enabled"))
            self.shot("de-light")

            # The About dialog shows the program's version from the core.
            page.click(page.button("Info"))
            wait_until(lambda: "Version 26.0.7" in page.text(), what="the About dialog")
            self.shot("de-about")
            page.click(page.button("Close"))

            self.assertEqual(self.open_guide(), GUIDE["de"])

            self.open_settings(page)
            self.shot("de-settings")
            page.click(page.button("Dunkel"))
            self.assertIsNone(page.theme())
            page.click(page.button("Schliessen"))
            self.shot("de-dark")

            # English changes the page at once and relabels the native menu.
            self.open_settings(page)
            page.click(page.button("English"))
            wait_until(lambda: "Settings" in page.text(), what="the English settings dialog")
            page.click(page.button("Light"))
            page.click(page.button("Close"))
            wait_until(lambda: "Open" in page.text(), what="the English page")
            for text in ["Presets", "Canvas Size", "Single Image", "Multi-Panel"]:
                self.assertIn(text, page.text())
            self.assertEqual(s.script("return localStorage.getItem('tvq-language')"), "en")
            self.shot("en-light")
            self.assertEqual(self.open_guide(), GUIDE["en"])
            self.open_settings(page)
            page.click(page.button("Dark"))
            page.click(page.button("Close"))
            self.shot("en-dark")

            # The job settings come back to the core, one second after the last change.
            wait_until(lambda: core(self.env, "load_settings")["theme"] == "dark", timeout=15,
                       what="the saved theme")
        finally:
            s.quit()

        # A restart keeps the chosen language, even on a German desktop.
        s = Session(self.driver)
        page = Page(s)
        try:
            wait_until(lambda: "Open" in page.text(), what="the English page after a restart")
            self.assertIsNone(page.theme())
            self.assertEqual(self.open_guide(), GUIDE["en"])
        finally:
            s.quit()


def program_pid(home):
    """The process id of the program running with `home` as its HOME."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if os.readlink(f"/proc/{entry}/exe") != os.path.realpath(PROGRAM):
                continue
            with open(f"/proc/{entry}/environ", "rb") as f:
                if f"HOME={home}".encode() in f.read().split(b"\0"):
                    return int(entry)
        except OSError:
            continue
    return None


class SettingsAtTheEnd(unittest.TestCase):
    """A setting changed just before the program ends is kept, however it is ended."""

    @classmethod
    def setUpClass(cls):
        cls.home = tempfile.mkdtemp(dir=WORK, prefix="closing-home-")
        cls.env = german_desktop(cls.home)
        # A stored theme the page shows once it has taken the stored settings: a unit clicked
        # before they arrive is replaced by the stored one.
        settings = core(cls.env, "load_settings")
        settings["theme"] = "light"
        core(cls.env, "save_settings", {"settings": settings})
        cls.driver = Driver(env=cls.env)

    @classmethod
    def tearDownClass(cls):
        cls.driver.close()

    def quit_by_menu(self):
        # Datei → "Tolvance beenden", the menu's last entry.
        for key, pause in [("F10", 0.3), ("Up", 0.3), ("Return", 0)]:
            xdotool("key", "--clearmodifiers", key)
            time.sleep(pause)

    def test_a_unit_chosen_right_before_the_end_is_stored(self):
        ends = [
            ("the window closed", lambda: xdotool("key", "--clearmodifiers", "alt+F4")),
            ("Quit in the menu", self.quit_by_menu),
            ("a terminate signal", lambda: os.kill(program_pid(self.home), signal.SIGTERM)),
        ]
        for how, end in ends:
            with self.subTest(how):
                # Each time the unit not stored yet.
                units = "imperial" if core(self.env, "load_settings")["units"] == "metric" else "metric"
                button = {"imperial": "inch", "metric": "mm"}[units]
                s = Session(self.driver)
                page = Page(s)
                try:
                    wait_until(lambda: "Voreinstellungen" in page.text() and page.theme() == "light",
                               what="the page with the stored settings")
                    focus_main_window()
                    xdotool("key", "--clearmodifiers", "ctrl+comma")
                    wait_until(lambda: page.s.script("return !!document.querySelector('[role=dialog]')"),
                               what="the settings dialog")
                    def pressed(label):
                        return page.s.script(
                            "const b = [...document.querySelectorAll('[role=dialog] button')]"
                            ".find((e) => e.textContent.trim() === arguments[0]);"
                            "return !!b && b.getAttribute('aria-pressed') === 'true'", label)

                    # The dialog drawn with the stored unit: a click on a button drawn before is
                    # taken against the unit it showed.
                    stored = {"imperial": "mm", "metric": "inch"}[units]
                    wait_until(lambda: pressed(stored), what="the dialog with the stored unit")
                    page.click(page.button(button))
                    # A busy page may take the click after WebDriver has answered it.
                    wait_until(lambda: pressed(button), what="the chosen unit in the dialog")
                    # Within the second the page waits before it saves.
                    focus_main_window()
                    end()
                    wait_until(lambda: not app_name_owned(), timeout=15, what="the program to end")
                finally:
                    s.quit()
                self.assertEqual(core(self.env, "load_settings")["units"], units)


if __name__ == "__main__":
    unittest.main()
