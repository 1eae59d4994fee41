"""The editors do what the user meant, with the real keyboard and mouse (xdotool) in the real
window: a key the page uses reaches the page before the native menu's shortcut of the same key,
removing every image is never one key press away, and undo goes by what the user did."""

import os
import subprocess
import tempfile
import time
import unittest

from harness import (WORK, Driver, Session, count_page_events, drag_pointer, element_box,
                     focus_main_window, pointer_offset, wait_for_page_events, wait_until, xdotool)
from test_page import Page

driver = None


def setUpModule():
    global driver
    driver = Driver()


def tearDownModule():
    driver.close()


def photo(path, size="1200x800", colour="#3a6ea5"):
    subprocess.run(["convert", "-size", size, f"xc:{colour}", path], check=True)
    return path


def key(name):
    xdotool("key", "--clearmodifiers", name)


class KeysOfTheCollageAndTheMenu(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        folder = tempfile.mkdtemp(dir=WORK, prefix="keys-")
        cls.photos = [photo(os.path.join(folder, f"bild{i}.jpg"), colour=c)
                      for i, c in enumerate(["#d03030", "#30a040"], start=1)]
        cls.s = Session(driver, args=cls.photos)
        cls.page = Page(cls.s)
        wait_until(lambda: cls.strip_count() == 2, timeout=30, what="two pictures in the image strip")

    @classmethod
    def tearDownClass(cls):
        cls.s.quit()

    @classmethod
    def strip_count(cls):
        return cls.s.script("return document.querySelectorAll('[data-testid=strip-image]').length")

    def frames(self):
        return self.s.script("return document.querySelectorAll('[data-collage-frame-id]').length")

    def confirming(self):
        return self.s.script("return !!document.querySelector('[aria-modal=true]')")

    def test_ctrl_d_duplicates_in_the_collage_and_asks_before_removing_every_image(self):
        focus_main_window()
        key("ctrl+3")
        wait_until(lambda: self.s.script("return !!document.querySelector('[data-collage-canvas]')"),
                   what="the collage editor")
        self.page.click("//button[@data-template-id='grid-2x2']")
        wait_until(lambda: self.frames() == 4, what="four frames")

        # A real click on the first frame, then Ctrl+D: the editor's duplicate, not the menu's
        # "Remove All Images".
        offset = pointer_offset(self.s, "[data-collage-canvas]")
        left, top, width, height = element_box(self.s, "[data-collage-frame-id]")
        xdotool("mousemove", "--sync", str(round(left + width / 2 + offset[0])),
                str(round(top + height / 2 + offset[1])))
        released = count_page_events(self.s, "pointerup")
        xdotool("click", "1")
        wait_for_page_events(self.s, "pointerup", released + 1, what="the frame to take the click")
        key("ctrl+d")
        wait_until(lambda: self.frames() == 5, what="the frame duplicated")
        time.sleep(0.5)
        self.assertEqual(self.strip_count(), 2)
        self.assertFalse(self.confirming())
        # The duplicate is one undo step of the collage.
        key("ctrl+z")
        wait_until(lambda: self.frames() == 4, what="the duplicate undone")

        # In single mode Ctrl+D is the menu's "Remove All Images": it asks first. Escape
        # keeps every image, Enter removes them.
        key("ctrl+1")
        wait_until(lambda: not self.s.script("return !!document.querySelector('[data-collage-canvas]')"),
                   what="the single image mode")
        start = len(self.s.events("menu-action"))
        key("ctrl+d")
        wait_until(self.confirming, what="the question before removing every image")
        self.assertEqual(self.s.events("menu-action")[start:], ["clear_all"])
        self.assertEqual(self.s.script(
            "return document.querySelector('[aria-modal=true]').getAttribute('aria-label')"),
            "Remove All Images")
        self.assertEqual(self.strip_count(), 2)
        key("Escape")
        wait_until(lambda: not self.confirming(), what="the question to close")
        self.assertEqual(self.strip_count(), 2)
        key("ctrl+d")
        wait_until(self.confirming, what="the question again")
        key("Return")
        wait_until(lambda: self.strip_count() == 0, what="the image strip emptied")


class PanelRectanglesUnderTheMouse(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        folder = tempfile.mkdtemp(dir=WORK, prefix="panel-clicks-")
        cls.s = Session(driver, args=[photo(os.path.join(folder, "Wand.jpg"), size="4800x1600")])
        cls.page = Page(cls.s)
        wait_until(lambda: "Wand.jpg" in cls.page.status(), timeout=30, what="the opened photo")

    @classmethod
    def tearDownClass(cls):
        cls.s.quit()

    def boxes(self):
        return [element_box(self.s, f"[data-testid=panel-rect-{i}]") for i in range(3)]

    def test_a_click_selects_and_a_drag_down_of_a_full_height_panel_moves_nothing(self):
        self.page.click("//header//button[normalize-space()='Multi-Panel']")
        self.page.click("//button[@data-testid='template-3-equal']")
        wait_until(lambda: all(self.boxes()), timeout=30, what="the three panel rectangles")
        before = self.boxes()
        # Neighbours share their overlap on screen (4 to 5 px, inside the snap distance); the
        # panels of a 3:1 photo fill its height.
        self.assertGreater(before[0][0] + before[0][2], before[1][0])
        self.assertGreater(before[1][0] + before[1][2], before[2][0])

        offset = pointer_offset(self.s, "[data-testid=canvas-area]")
        left, top, width, height = before[1]
        middle = (left + width / 2, top + height / 2)
        focus_main_window()
        xdotool("mousemove", "--sync", str(round(middle[0] + offset[0])), str(round(middle[1] + offset[1])))
        released = count_page_events(self.s, "pointerup")
        xdotool("click", "1")
        wait_for_page_events(self.s, "pointerup", released + 1, what="the click on the second panel")
        wait_until(lambda: element_box(self.s, "[data-testid=panel-rect-1] [data-testid=panel-handle-se]"),
                   what="the second panel active")
        self.assertEqual(self.boxes(), before)

        drag_pointer(self.s, offset, middle, (middle[0], middle[1] + 60))
        time.sleep(0.3)
        self.assertEqual(self.boxes(), before)

        # A drag sideways still moves it, by what the mouse moved.
        drag_pointer(self.s, offset, middle, (middle[0] - 40, middle[1]))
        moved = wait_until(lambda: (lambda b: b if b[1] != before[1] else None)(self.boxes()),
                           what="the second panel moved")
        self.assertAlmostEqual(moved[1][0], before[1][0] - 40, delta=1.5)
        self.assertEqual([moved[0], moved[2]], [before[0], before[2]])


class UndoByIntent(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        folder = tempfile.mkdtemp(dir=WORK, prefix="undo-intent-")
        # Small enough that a wider canvas adds a warning to the quality notes above the wrap.
        cls.s = Session(driver, args=[photo(os.path.join(folder, "Strand.jpg"))])
        cls.page = Page(cls.s)
        wait_until(lambda: cls.value("[data-testid=size-width]") == "300", timeout=30,
                   what="the photo's own size")

    @classmethod
    def tearDownClass(cls):
        cls.s.quit()

    @classmethod
    def value(cls, css):
        return cls.s.script("const e = document.querySelector(arguments[0]); return e ? e.value : null", css)

    def wrap(self):
        return self.s.script(
            "const b = [...document.querySelectorAll('button[aria-pressed=true]')]"
            ".find((b) => ['Mirror', 'Stretch'].includes(b.textContent)); return b ? b.textContent : null")

    def warnings(self):
        return self.s.script("return document.querySelectorAll('[data-testid=quality-warning]').length")

    def canvas(self):
        return self.value("[data-testid=size-width]"), self.wrap()

    def click_at(self, css):
        """A real click in the middle of the element, scrolled into the sidebar's view first."""
        self.s.script("document.querySelector(arguments[0]).scrollIntoView({block: 'center'})", css)
        left, top, width, height = element_box(self.s, css)
        xdotool("mousemove", "--sync", str(round(left + width / 2 + self.offset[0])),
                str(round(top + height / 2 + self.offset[1])))
        released = count_page_events(self.s, "pointerup")
        xdotool("click", "1")
        wait_for_page_events(self.s, "pointerup", released + 1, what=f"the click on {css}")

    def test_a_width_typed_and_a_wrap_clicked_straight_away_are_two_undo_steps(self):
        self.offset = pointer_offset(self.s, "[data-testid=canvas-area]")
        self.assertEqual(self.canvas(), ("300", "Mirror"))
        # The width typed, then the wrap clicked at once: the click's blur commits the width a
        # moment before the wrap changes.
        self.click_at("[data-testid=size-width]")
        wait_until(lambda: self.s.script("return document.activeElement.dataset.testid") == "size-width",
                   what="the focus in the width")
        xdotool("type", "--delay", "20", "450")
        self.s.script("[...document.querySelectorAll('button')].find((b) => b.textContent === 'Stretch')"
                      ".setAttribute('data-tvq-test', 'stretch')")
        warnings = self.warnings()
        self.click_at("[data-tvq-test=stretch]")
        # The width's commit during the press grows the notes above the button; the click still
        # lands on it.
        wait_until(lambda: self.canvas() == ("450", "Stretch"), what="the width and the wrap")
        wait_until(lambda: self.warnings() > warnings, what="the notes of the wider canvas")

        key("ctrl+z")
        wait_until(lambda: self.wrap() == "Mirror", what="the wrap undone")
        time.sleep(0.3)
        self.assertEqual(self.canvas(), ("450", "Mirror"))
        key("ctrl+z")
        wait_until(lambda: self.canvas() == ("300", "Mirror"), what="the width undone")
        key("ctrl+shift+z")
        wait_until(lambda: self.canvas() == ("450", "Mirror"), what="the width redone")
        key("ctrl+shift+z")
        wait_until(lambda: self.canvas() == ("450", "Stretch"), what="the wrap redone")

    def test_in_a_text_field_ctrl_z_and_ctrl_shift_z_undo_the_typing_not_the_canvas(self):
        self.offset = pointer_offset(self.s, "[data-testid=canvas-area]")
        # A canvas step that an undo out of sight would take back.
        other = "Mirror" if self.wrap() == "Stretch" else "Stretch"
        self.s.script(
            "[...document.querySelectorAll('button')].find((b) => b.textContent === arguments[0])"
            ".setAttribute('data-tvq-test', 'wrap')", other)
        self.click_at("[data-tvq-test=wrap]")
        wait_until(lambda: self.wrap() == other, what="the other wrap")
        canvas = self.canvas()

        self.page.click(self.page.button("Save"))
        wait_until(lambda: self.s.script("return document.activeElement.placeholder") == "My Preset",
                   what="the preset name field")
        xdotool("type", "--delay", "20", "Galerie")
        name = "input[placeholder='My Preset']"
        wait_until(lambda: self.value(name) == "Galerie", what="the typed name")
        key("ctrl+z")
        wait_until(lambda: self.value(name) != "Galerie", what="the typing undone in the field")
        key("ctrl+shift+z")
        wait_until(lambda: self.value(name) == "Galerie", what="the typing redone in the field")
        # With nothing left to undo in the field, further undos still leave the canvas alone
        # while the field has the focus.
        for _ in range(3):
            key("ctrl+z")
        wait_until(lambda: self.value(name) == "", what="the field emptied")
        time.sleep(0.5)
        self.assertEqual(self.canvas(), canvas)
        self.assertEqual(self.s.script("return document.activeElement.placeholder"), "My Preset")


if __name__ == "__main__":
    unittest.main()
