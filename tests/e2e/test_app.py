import json
import os
import subprocess
import time
import unittest

from harness import (PROGRAM, WORK, Driver, Session, answer_folder_dialog, answer_save_dialog,
                     cancel_dialog, focus_main_window, shot, visible_windows, wait_until, xdotool)

driver = None
OPENED_URLS = os.path.join(WORK, "opened-urls")
CONFIG_DIR = os.path.join(os.environ["XDG_CONFIG_HOME"], "com.tolvance.desktop")
RUN_SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "run")


def install_url_recorder(env=os.environ):
    """The desktop's handler for web and mail addresses: a program that records them."""
    apps = os.path.join(env["XDG_DATA_HOME"], "applications")
    os.makedirs(apps, exist_ok=True)
    recorder = os.path.join(WORK, "record-url")
    with open(recorder, "w") as f:
        f.write(f'#!/bin/sh\nprintf "%s\\n" "$@" >> "{OPENED_URLS}"\n')
    os.chmod(recorder, 0o755)
    schemes = ["http", "https", "mailto", "tel"]
    with open(os.path.join(apps, "tvq-url-recorder.desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=URL recorder\n"
                f"Exec={recorder} %u\nNoDisplay=true\n"
                f"MimeType={';'.join('x-scheme-handler/' + s for s in schemes)};\n")
    with open(os.path.join(env["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\n")
        for s in schemes:
            f.write(f"x-scheme-handler/{s}=tvq-url-recorder.desktop\n")


def opened_urls():
    try:
        with open(OPENED_URLS) as f:
            return f.read().split()
    except FileNotFoundError:
        return []


def setUpModule():
    global driver
    install_url_recorder()
    driver = Driver()


def tearDownModule():
    driver.close()


class PageAndProgram(unittest.TestCase):
    """One running program for the tests that do not restart it."""

    @classmethod
    def setUpClass(cls):
        cls.s = Session(driver)

    @classmethod
    def tearDownClass(cls):
        shot("page-window", settle=0.3)
        cls.s.quit()

    def test_ping_and_app_info_from_the_page(self):
        self.assertEqual(self.s.invoke("ping"), "pong")
        self.assertEqual(self.s.invoke("ping", [1, 2]), "pong")
        self.assertEqual(self.s.invoke("get_app_info"),
                         {"version": "26.0.7", "buildNumber": 559, "buildDate": "2026-12-17"})

    def test_page_is_served_from_the_program(self):
        page = self.s.script(
            "return {url: location.href, title: document.title, lang: document.documentElement.lang,"
            " root: !!document.getElementById('root'), body: document.body.innerText}")
        self.assertEqual(page["url"], "tolvance://localhost/index.html")
        self.assertEqual(page["title"], "Tolvance")
        self.assertEqual(page["lang"], "de")
        self.assertTrue(page["root"])
        self.assertIn("Tolvance", page["body"])
        # The page's own script bundle ran and talks to the program.
        wait_until(lambda: "pong" in self.s.script("return document.body.innerText")
                   or self.s.script("return !!window.__tvqReceive"), what="the page script")

    def test_unknown_commands_and_bad_messages_are_answered_with_errors(self):
        self.assertEqual(self.s.post("x"), {"ok": False, "error": "Command x not found"})
        self.assertEqual(self.s.post("Ping")["error"], "Command Ping not found")
        self.assertFalse(self.s.post("ping", token=False)["ok"])
        bad = self.s.async_script(
            "window.webkit.messageHandlers.tvq.postMessage(42).then(done, (e) => done(String(e)))")
        self.assertFalse(bad["ok"])
        bad = self.s.async_script(
            "window.webkit.messageHandlers.tvq.postMessage({args: {}, token: window.__tvqToken})"
            ".then(done, (e) => done(String(e)))")
        self.assertIn("Malformed", bad["error"])
        for cmd in ["plugin:window-state|save_window_state", "plugin:window|set_size",
                    "plugin:fs|write_file", "plugin:shell|execute"]:
            answer = self.s.post(cmd)
            self.assertFalse(answer["ok"], cmd)
            self.assertIn("not allowed", answer["error"], cmd)
        self.assertEqual(self.s.post("plugin:fs|read_file", {"path": "/etc/passwd"}),
                         {"ok": False, "error": "forbidden path"})

    def test_opener_refuses_everything_but_web_mail_and_telephone(self):
        for url in ["file:///etc/passwd", "javascript:alert(1)", "data:text/html,x",
                    "smb://host/share", "https://example.com/a b"]:
            answer = self.s.post("plugin:opener|open_url", {"url": url})
            self.assertFalse(answer["ok"], url)
        before = len(opened_urls())
        self.assertTrue(self.s.post("plugin:opener|open_url", {"url": "mailto:a@example.com"})["ok"])
        wait_until(lambda: len(opened_urls()) > before, what="the mail link to open")
        self.assertEqual(opened_urls()[-1], "mailto:a@example.com")

    def test_inline_script_is_blocked_by_the_content_security_policy(self):
        result = self.s.async_script(
            """
            const violations = [];
            const style = document.createElement('div');
            const finish = () => done({ran: !!window.__inlineRan, violations,
                                       color: getComputedStyle(style).color});
            // The violation is reported asynchronously; a busy machine may take a while.
            const fallback = setTimeout(finish, 10000);
            document.addEventListener('securitypolicyviolation', (e) => {
                violations.push(e.effectiveDirective);
                clearTimeout(fallback);
                finish();
            });
            const s = document.createElement('script');
            s.textContent = 'window.__inlineRan = true;';
            document.body.appendChild(s);
            style.style.color = 'rgb(1, 2, 3)';
            document.body.appendChild(style);
            """)
        self.assertFalse(result["ran"])
        self.assertTrue(any(v.startswith("script-src") for v in result["violations"]), result)
        self.assertEqual(result["color"], "rgb(1, 2, 3)")

    def test_navigation_stays_on_the_program_and_opens_no_windows(self):
        before = len(opened_urls())
        opened = self.s.script("return window.open('https://example.com/x') === null")
        self.assertTrue(opened)
        self.s.script("location.href = 'file:///etc/passwd'")
        time.sleep(0.3)
        # A page asset is the program's own, but showing it would replace the page.
        self.s.script("location.href = '/logo-32.png'")
        time.sleep(0.3)
        self.assertEqual(self.s.script("return location.origin + location.pathname"),
                         "tolvance://localhost/index.html")
        handles = self.s.call("GET", "/window/handles")
        self.assertEqual(len(handles), 1)
        # The outside link went to the desktop's handler instead.
        wait_until(lambda: len(opened_urls()) > before, what="the link to open outside")
        self.assertEqual(opened_urls()[-1], "https://example.com/x")
        self.s.install_event_recorder()

    def test_menu_accelerators_arrive_as_menu_action(self):
        focus_main_window()
        start = len(self.s.events("menu-action"))
        xdotool("key", "--clearmodifiers", "ctrl+e")
        wait_until(lambda: len(self.s.events("menu-action")) > start, what="menu-action")
        self.assertEqual(self.s.events("menu-action")[start:], ["export"])

    def test_backspace_reaches_a_focused_text_field_first(self):
        focus_main_window()
        self.s.script(
            "const i = document.createElement('input'); i.id = 'tvq-test-input';"
            "i.value = 'abc'; document.body.appendChild(i); i.focus();"
            "i.setSelectionRange(3, 3);")
        start = len(self.s.events("menu-action"))
        xdotool("key", "--clearmodifiers", "BackSpace")
        wait_until(lambda: self.s.script(
            "return document.getElementById('tvq-test-input').value") == "ab",
            what="the text field to take Backspace")
        time.sleep(0.3)
        self.assertEqual(self.s.events("menu-action")[start:], [])
        # Without a text field in focus, Backspace is the menu's "remove image".
        self.s.script("const i = document.getElementById('tvq-test-input'); i.blur(); i.remove();"
                      "document.body.focus();")
        xdotool("key", "--clearmodifiers", "BackSpace")
        wait_until(lambda: self.s.events("menu-action")[start:] == ["remove_image"],
                   what="remove_image")

    def test_fullscreen_from_the_page_and_from_the_menu(self):
        focus_main_window()
        self.assertFalse(self.s.invoke("plugin:window|is_fullscreen", {"label": "main"}))
        self.s.invoke("plugin:window|set_fullscreen", {"label": "main", "value": True})
        wait_until(lambda: self.s.invoke("plugin:window|is_fullscreen"), what="full screen")
        xdotool("key", "--clearmodifiers", "ctrl+shift+f")  # the menu's "Vollbild"
        wait_until(lambda: not self.s.invoke("plugin:window|is_fullscreen"),
                   what="leaving full screen")
        xdotool("key", "--clearmodifiers", "ctrl+shift+f")
        wait_until(lambda: self.s.invoke("plugin:window|is_fullscreen"), what="full screen again")
        self.s.invoke("plugin:window|set_fullscreen", {"value": False})
        wait_until(lambda: not self.s.invoke("plugin:window|is_fullscreen"), what="windowed")
        self.assertNotIn("fullscreen", self.s.events("menu-action"))

    def test_help_guide_follows_the_menu_language(self):
        focus_main_window()
        # Help is the last menu: F10 opens the first, Left wraps to the last, Down selects its
        # first entry, the user guide.
        for lang, page in [("de", "/anleitung.html"), ("en", "/en/guide.html"),
                           ("fr", "/en/guide.html")]:
            self.assertIsNone(self.s.invoke("set_menu_language", {"lang": lang}))
            before = len(opened_urls())
            focus_main_window()
            xdotool("key", "--clearmodifiers", "F10")
            time.sleep(0.2)
            xdotool("key", "Left")
            time.sleep(0.2)
            xdotool("key", "Down")
            time.sleep(0.1)
            xdotool("key", "Return")
            wait_until(lambda: len(opened_urls()) > before, what=f"the guide ({lang})")
            self.assertEqual(opened_urls()[-1], "https://tolvance.app" + page, lang)
        self.s.invoke("set_menu_language", {"lang": "de"})

    def test_the_real_file_chooser_opens_and_cancels(self):
        focus_main_window()
        self.s.script(
            "window.__chooser = 'waiting';"
            "window.webkit.messageHandlers.tvq.postMessage({cmd: 'plugin:dialog|open',"
            " args: {options: {title: 'Bilder wählen', multiple: true,"
            " filters: [{name: 'Images', extensions: ['jpg', 'png']}]}},"
            " token: window.__tvqToken}).then((a) => window.__chooser = a);")
        wid = wait_until(lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", "Bilder wählen"],
            capture_output=True, text=True).stdout.split(), what="the file chooser")[0]
        shot("page-chooser", settle=0, focus=False)
        xdotool("windowactivate", "--sync", wid)
        xdotool("key", "Escape")
        answer = wait_until(lambda: (lambda a: a if a != "waiting" else None)(
            self.s.script("return window.__chooser")), what="the chooser's answer")
        self.assertEqual(answer, {"ok": True, "value": None})

    def test_the_real_save_and_folder_dialogs_answer_the_typed_path(self):
        focus_main_window()
        folder = os.path.join(WORK, "chosen folder")
        os.makedirs(folder, exist_ok=True)

        def ask(cmd, options):
            self.s.script(
                "window.__chooser = 'waiting';"
                "window.webkit.messageHandlers.tvq.postMessage({cmd: arguments[0],"
                " args: {options: arguments[1]}, token: window.__tvqToken})"
                ".then((a) => window.__chooser = a);", cmd, options)

        def answer():
            return wait_until(lambda: (lambda a: a if a != "waiting" else None)(
                self.s.script("return window.__chooser")), what="the dialog's answer")

        before = visible_windows()
        ask("plugin:dialog|save", {"defaultPath": os.path.join(folder, "proposed.jpg"),
                                   "filters": [{"name": "JPEG", "extensions": ["jpg", "jpeg"]}]})
        answer_save_dialog(os.path.join(folder, "typed.jpg"), before)
        self.assertEqual(answer(), {"ok": True, "value": os.path.join(folder, "typed.jpg")})

        before = visible_windows()
        ask("plugin:dialog|open", {"directory": True, "multiple": False, "title": "Zielordner",
                                   "defaultPath": WORK})
        answer_folder_dialog(folder, before)
        self.assertEqual(answer(), {"ok": True, "value": folder})

        before = visible_windows()
        ask("plugin:dialog|save", {"defaultPath": os.path.join(folder, "proposed.jpg")})
        cancel_dialog(before)
        self.assertEqual(answer(), {"ok": True, "value": None})


class OpenFiles(unittest.TestCase):
    def setUp(self):
        self.folder = os.path.join(WORK, "pictures")
        self.other = os.path.join(WORK, "elsewhere")
        os.makedirs(os.path.join(self.other, "sub"), exist_ok=True)
        os.makedirs(os.path.join(self.folder, "folder.png"), exist_ok=True)
        for path in [os.path.join(self.folder, "photo.JPG"),
                     os.path.join(self.other, "sub", "later.png")]:
            subprocess.run(["convert", "-size", "64x48", "xc:#c04020", path], check=True)

    def test_command_line_files_wait_for_the_page_and_later_launches_send_events(self):
        photo = os.path.join(self.folder, "photo.JPG")
        s = Session(driver, args=[photo, os.path.join(self.folder, "missing.jpg"),
                                  os.path.join(self.folder, "folder.png"), photo])
        try:
            # The page fetches the files named at launch as it starts and opens them.
            wait_until(lambda: "photo.JPG" in s.script("return document.body.innerText"),
                       timeout=15, what="the page to open photo.JPG")
            self.assertEqual(s.invoke("take_pending_open_files"), [])
            # A second launch from another folder, with a relative path, hands over and ends.
            second = subprocess.run([PROGRAM, "sub/later.png", "notes.txt"], cwd=self.other,
                                    capture_output=True, timeout=20)
            self.assertEqual(second.returncode, 0, second.stderr)
            self.assertEqual(s.wait_for_event("open-files"),
                             [[os.path.join(self.other, "sub", "later.png")]])
            # A launch without images only brings the window forward.
            subprocess.run([PROGRAM], cwd=self.other, check=True, timeout=20)
            time.sleep(0.5)
            self.assertEqual(len(s.events("open-files")), 1)
            self.assertEqual(s.invoke("take_pending_open_files"), [])
        finally:
            s.quit()

    def test_scripts_run_opens_images_relative_to_the_callers_folder(self):
        s = Session(driver)
        try:
            run = subprocess.run(["bash", RUN_SCRIPT, "sub/later.png"], cwd=self.other,
                                 capture_output=True, timeout=120)
            self.assertEqual(run.returncode, 0, run.stderr)
            self.assertEqual(s.wait_for_event("open-files"),
                             [[os.path.join(self.other, "sub", "later.png")]])
        finally:
            s.quit()


def rect_after_settling(s, expected, timeout=10):
    """The window's rectangle once it equals `expected`, or as it is after `timeout`."""
    try:
        wait_until(lambda: s.window_rect() == expected, timeout=timeout,
                   what="the window rectangle")
    except AssertionError:
        pass
    return s.window_rect()


class WindowGeometry(unittest.TestCase):
    def test_size_and_position_are_kept_across_a_restart(self):
        s = Session(driver)
        try:
            rect = s.settled_window_rect()
            self.assertGreaterEqual(rect["width"], 1280)
            s.call("POST", "/window/rect", {"x": 60, "y": 50, "width": 1300, "height": 820})
            wait_until(lambda: s.window_rect()["width"] == 1300, what="the new size")
            saved_rect = s.settled_window_rect()
            # The smallest size holds.
            s.call("POST", "/window/rect", {"width": 600, "height": 400})
            wait_until(lambda: s.window_rect()["width"] < 1300, what="the window to shrink")
            small = s.settled_window_rect()
            self.assertGreaterEqual(small["width"], 1024)
            self.assertGreaterEqual(small["height"], 700)
            s.call("POST", "/window/rect", {"x": 60, "y": 50, "width": 1300, "height": 820})
            self.assertEqual(rect_after_settling(s, saved_rect), saved_rect)
        finally:
            s.quit()
        state_file = os.path.join(CONFIG_DIR, ".window-state.json")
        wait_until(lambda: os.path.exists(state_file), what="the window state file")
        with open(state_file) as f:
            state = json.load(f)["main"]
        self.assertEqual(sorted(state), sorted(["width", "height", "x", "y", "prev_x", "prev_y",
                                                "maximized", "visible", "decorated",
                                                "fullscreen"]))
        s = Session(driver)
        try:
            self.assertEqual(rect_after_settling(s, saved_rect), saved_rect)
        finally:
            s.quit()

    def test_a_corrupt_or_unreachable_saved_state_gives_the_default_window(self):
        state_file = os.path.join(CONFIG_DIR, ".window-state.json")
        if os.path.exists(state_file):
            os.remove(state_file)
        s = Session(driver)
        try:
            default = s.settled_window_rect()
        finally:
            s.quit()
        off_screen = {"width": 1300, "height": 820, "x": 9000, "y": 9000, "prev_x": 9000,
                      "prev_y": 9000, "maximized": False, "visible": False, "decorated": True,
                      "fullscreen": False}
        for text in ['{"main": {"width": -5', json.dumps({"main": off_screen})]:
            with open(state_file, "w") as f:
                f.write(text)
            s = Session(driver)
            try:
                if text.startswith('{"main": {"width": -5'):
                    self.assertEqual(rect_after_settling(s, default), default)
                else:
                    rect = s.settled_window_rect()
                    # The size is kept; the position is the window manager's, on screen.
                    self.assertLess(rect["x"], 1600)
                    self.assertLess(rect["y"], 1000)
                    self.assertGreaterEqual(rect["width"], 1300)
                self.assertTrue(s.script("return document.visibilityState === 'visible'"))
            finally:
                s.quit()


class StartUp(unittest.TestCase):
    def test_without_a_display_start_up_fails_with_status_101(self):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY")}
        result = subprocess.run([PROGRAM], env=env, capture_output=True, text=True, timeout=20)
        self.assertEqual(result.returncode, 101, result.stderr)
        self.assertIn("building the application failed", result.stderr)


class FileDrops(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = Session(driver)
        cls.files = [os.path.join(WORK, "dropped one.png"), os.path.join(WORK, "dropped.jpg")]
        for path in cls.files:
            subprocess.run(["convert", "-size", "40x30", "xc:#2060c0", path], check=True)
        cls.source = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(os.path.dirname(__file__), "drag_source.py"),
             *cls.files])
        cls.source_window = wait_until(lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", "^tvq-drag-source$"],
            capture_output=True, text=True).stdout.split(), what="the drag source")[0]

    @classmethod
    def tearDownClass(cls):
        cls.source.terminate()
        cls.source.wait(5)
        cls.s.quit()

    def drag(self, end_inside):
        geometry = dict(line.split("=") for line in xdotool(
            "getwindowgeometry", "--shell", self.source_window).split())
        sx = int(geometry["X"]) + int(geometry["WIDTH"]) // 2
        sy = int(geometry["Y"]) + int(geometry["HEIGHT"]) // 2
        xdotool("mousemove", "--sync", str(sx), str(sy))
        xdotool("mousedown", "1")
        for x in range(sx, 700, -60):
            xdotool("mousemove", "--sync", str(x), str(sy + 40))
            time.sleep(0.03)
        wait_until(lambda: any(e["type"] == "over" for e in self.s.events("tvq://drag-drop")),
                   what="files dragged over the window")
        if not end_inside:
            for x in range(700, sx + 1, 60):
                xdotool("mousemove", "--sync", str(x), str(sy))
                time.sleep(0.03)
            xdotool("mousemove", "--sync", str(sx), str(sy))
        time.sleep(0.1)
        xdotool("mouseup", "1")

    def test_files_dropped_on_the_window_reach_the_page_with_their_paths(self):
        start = len(self.s.events("tvq://drag-drop"))
        self.drag(end_inside=True)
        wait_until(lambda: any(e["type"] == "drop" for e in self.s.events("tvq://drag-drop")[start:]),
                   what="the drop")
        events = self.s.events("tvq://drag-drop")[start:]
        over = [e for e in events if e["type"] == "over"]
        drop = [e for e in events if e["type"] == "drop"]
        self.assertEqual(over[0]["paths"], self.files)
        self.assertEqual(len(drop), 1)
        self.assertEqual(drop[0]["paths"], self.files)
        self.assertEqual(events[-1]["type"], "drop")  # no "leave" after a drop
        # WebKit did not navigate to the dropped file.
        self.assertEqual(self.s.script("return location.href"), "tolvance://localhost/index.html")

    def test_a_drag_that_leaves_again_ends_with_leave(self):
        start = len(self.s.events("tvq://drag-drop"))
        self.drag(end_inside=False)
        wait_until(lambda: any(e["type"] == "leave"
                               for e in self.s.events("tvq://drag-drop")[start:]), what="leave")
        events = self.s.events("tvq://drag-drop")[start:]
        self.assertNotIn("drop", [e["type"] for e in events])


class FileDropsOntoThePreview(unittest.TestCase):
    """Real drops of photos onto the print preview of an open image, one after the other: each
    adds its photos to the strip, and the page lives on."""

    def setUp(self):
        self.folder = os.path.join(WORK, f"drops-{time.monotonic_ns()}")
        os.makedirs(self.folder)
        first = self.photo("offen.jpg", "3000x2000")
        self.s = Session(driver, args=[first])
        self.sources = []
        wait_until(lambda: self.strip() == 1, timeout=30, what="the open photo")
        focus_main_window()
        xdotool("key", "--clearmodifiers", "ctrl+9")
        wait_until(lambda: self.s.script("return !!document.querySelector('[data-testid=canvas-view] img')"),
                   timeout=30, what="the print preview")

    def tearDown(self):
        for source in self.sources:
            source.terminate()
            source.wait(5)
        self.s.quit()

    def photo(self, name, size):
        path = os.path.join(self.folder, name)
        subprocess.run(["convert", "-size", size, "gradient:#3a6ea5-#e8c07d", path], check=True)
        return path

    def strip(self):
        return self.s.script("return document.querySelectorAll('[data-testid=strip-image]').length")

    def drop(self, paths):
        source = subprocess.Popen(["/usr/bin/python3", os.path.join(os.path.dirname(__file__), "drag_source.py"),
                                   *paths])
        self.sources.append(source)
        window = wait_until(lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--pid", str(source.pid), "--name", "^tvq-drag-source$"],
            capture_output=True, text=True).stdout.split(), what="the drag source")[0]
        geometry = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", window).split())
        sx = int(geometry["X"]) + int(geometry["WIDTH"]) // 2
        sy = int(geometry["Y"]) + int(geometry["HEIGHT"]) // 2
        start = len(self.s.events("tvq://drag-drop"))
        xdotool("mousemove", "--sync", str(sx), str(sy))
        xdotool("mousedown", "1")
        # Over the print view, right of the sidebar.
        for x in range(sx, 800, -60):
            xdotool("mousemove", "--sync", str(x), str(sy + 40))
            time.sleep(0.03)
        wait_until(lambda: any(e["type"] == "over" for e in self.s.events("tvq://drag-drop")[start:]),
                   what="files dragged over the window")
        time.sleep(0.1)
        xdotool("mouseup", "1")
        wait_until(lambda: any(e["type"] == "drop" for e in self.s.events("tvq://drag-drop")[start:]),
                   what="the drop")
        drops = [e for e in self.s.events("tvq://drag-drop")[start:] if e["type"] == "drop"]
        self.assertEqual([e["paths"] for e in drops], [paths])
        # The next drop starts from its own window, at the same place.
        source.terminate()
        source.wait(5)
        self.sources.remove(source)

    def test_drops_one_after_the_other(self):
        shown = 1
        dropped = []
        for round_ in range(3):
            paths = [self.photo(f"drop{round_}-{i}.jpg", "2400x1600") for i in range(2)]
            dropped.append(paths)
            self.drop(paths)
            shown += 2
            wait_until(lambda: self.strip() == shown, timeout=60, what=f"the photos of drop {round_ + 1}")
            self.assertEqual(self.s.script("return document.readyState"), "complete")
        # Photos dropped again are in the strip already.
        self.drop(dropped[0])
        time.sleep(1)
        self.assertEqual(self.strip(), shown)
        # The page still answers, and shows the print of the image it had.
        self.assertIn("offen.jpg", self.s.script(
            "return document.querySelector('[data-testid=status-bar]').textContent"))


if __name__ == "__main__":
    unittest.main()
