"""End-to-end harness: the real program under Xvfb, driven through WebKitWebDriver.

The environment (display, window manager, private D-Bus session, private HOME and XDG
folders) is prepared by scripts/test.d/e2e.sh; this module starts the driver and the program
and speaks the WebDriver protocol over plain HTTP.
"""

import base64
import json
import os
import socket
import subprocess
import sys
import time
import unittest
import urllib.error
import urllib.request

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

PROGRAM = os.environ["TVQ_PROGRAM"]
WORK = os.environ["TVQ_E2E_WORK"]
APP_ID = "com.tolvance.desktop"
# Pictures of the screen are taken only for a kept run; a failing test leaves one either way.
KEEP = os.environ.get("TVQ_E2E_KEEP", "") != ""
INVOKE = os.path.join(os.path.dirname(PROGRAM), "tvq-invoke")


def desktop(home, locale, language):
    """The environment of a desktop in the given locale with its own HOME and XDG folders."""
    env = dict(os.environ)
    env.update(
        HOME=home,
        XDG_CONFIG_HOME=os.path.join(home, ".config"),
        XDG_DATA_HOME=os.path.join(home, ".local", "share"),
        XDG_CACHE_HOME=os.path.join(home, ".cache"),
        LANG=locale,
        LC_ALL=locale,
        LANGUAGE=language,
    )
    for key in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
        os.makedirs(env[key], exist_ok=True)
    return env


def german_desktop(home):
    return desktop(home, "de_DE.UTF-8", "de")


def core(env, command, args=None):
    """Calls the core as the program does, on the same data folders."""
    cmd = [INVOKE, command] + ([] if args is None else [json.dumps(args)])
    out = subprocess.run(cmd, env=env, capture_output=True, text=True, timeout=30)
    if out.returncode != 0:
        raise AssertionError(f"{command}: {out.stdout} {out.stderr}")
    return json.loads(out.stdout)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_until(predicate, timeout=20.0, interval=0.05, what="condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(interval)


def settled(read, timeout=20.0, interval=0.25, what="the value to settle"):
    """What `read` returns once two reads in a row agree (and it is not empty): a loaded
    machine may still be working through the events that change it."""
    last = [None]

    def unchanged():
        value = read()
        same = bool(value) and value == last[0]
        last[0] = value
        return value if same else None

    return wait_until(unchanged, timeout=timeout, interval=interval, what=what)


def app_name_owned():
    """Whether a copy of the program holds its name on the session bus."""
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                          "NameHasOwner", GLib.Variant("(s)", (APP_ID,)),
                          GLib.VariantType("(b)"), Gio.DBusCallFlags.NONE, 5000, None)
    return reply.unpack()[0]


class WebDriverError(Exception):
    pass


class Driver:
    """One WebKitWebDriver process for the whole run."""

    def __init__(self, env=None):
        """`env`: the environment of the driver and so of the programs it starts."""
        self.port = free_port()
        self.log = open(os.path.join(WORK, "webdriver.log"), "ab")
        self.process = subprocess.Popen(
            ["WebKitWebDriver", f"--port={self.port}"], stdout=self.log, stderr=self.log, env=env
        )
        wait_until(self._ready, what="WebKitWebDriver")

    def _ready(self):
        # A driver that could not take its port has ended; another one may answer there.
        if self.process.poll() is not None:
            raise AssertionError("WebKitWebDriver ended; see webdriver.log")
        try:
            self.request("GET", "/status")
            return True
        except (urllib.error.URLError, ConnectionError):
            return False

    def request(self, method, path, body=None, timeout=60):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(
            f"http://127.0.0.1:{self.port}{path}",
            data=data,
            method=method,
            headers={"Content-Type": "application/json"},
        )
        try:
            with urllib.request.urlopen(req, timeout=timeout) as response:
                return json.loads(response.read() or b"null").get("value")
        except urllib.error.HTTPError as e:
            raise WebDriverError(e.read().decode(errors="replace")) from None

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()
        self.log.close()


LIVE_SESSIONS = set()


class Session:
    """The program started for automation, with its main view as the browsing context."""

    def __init__(self, driver, args=(), cwd=None):
        self.driver = driver
        options = {"binary": PROGRAM, "args": ["--automation", *args]}
        value = driver.request(
            "POST",
            "/session",
            {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": options}}},
        )
        self.id = value["sessionId"]
        LIVE_SESSIONS.add(self)
        self.call("POST", "/timeouts", {"script": 20000})
        wait_until(lambda: self.script("return document.readyState") == "complete",
                   what="the page to load")
        self.install_event_recorder()

    def call(self, method, path, body=None):
        return self.driver.request(method, f"/session/{self.id}{path}", body)

    def script(self, source, *args):
        return self.call("POST", "/execute/sync", {"script": source, "args": list(args)})

    def async_script(self, source, *args):
        """`source` ends by calling done(value); arguments[0..] are `args`."""
        wrapped = "const done = arguments[arguments.length - 1];\n" + source
        return self.call("POST", "/execute/async", {"script": wrapped, "args": list(args)})

    def post(self, cmd, args=None, token=True):
        """Sends one bridge message as the page's bridge does; returns the answer envelope."""
        return self.async_script(
            """
            const [cmd, args, withToken] = arguments;
            const message = {cmd, args};
            if (withToken) message.token = window.__tvqToken;
            window.webkit.messageHandlers.tvq.postMessage(message).then(
                (answer) => done(answer), (e) => done({thrown: String(e)}));
            """,
            cmd,
            {} if args is None else args,
            token,
        )

    def invoke(self, cmd, args=None):
        answer = self.post(cmd, args)
        if not answer.get("ok"):
            raise AssertionError(f"{cmd} failed: {answer}")
        return answer["value"]

    def install_event_recorder(self):
        # Records every event the program delivers, whatever the page does with it.
        self.script(
            """
            if (!window.__tvqRecorded) {
              window.__tvqRecorded = [];
              const original = window.__tvqReceive;
              window.__tvqReceive = (event, payload) => {
                window.__tvqRecorded.push([event, JSON.parse(payload)]);
                if (original) original(event, payload);
              };
            }
            """
        )

    def events(self, name=None):
        recorded = self.script("return window.__tvqRecorded || []")
        return [p for e, p in recorded if name is None or e == name]

    def wait_for_event(self, name, timeout=10):
        return wait_until(lambda: self.events(name), timeout=timeout, what=f'event "{name}"')

    def window_rect(self):
        return self.call("GET", "/window/rect")

    def settled_window_rect(self, timeout=10):
        """The window's rectangle once the window manager has stopped changing it."""
        return settled(self.window_rect, timeout=timeout, what="the window to settle")

    def quit(self):
        if sys.exc_info()[1] is not None:
            failure_shot(running_test())
        LIVE_SESSIONS.discard(self)
        try:
            self.call("DELETE", "")
        except WebDriverError:
            pass
        # The next copy must find what this one saves as it ends (the window state).
        try:
            wait_until(lambda: not app_name_owned(), timeout=15, what="the program to end")
        except AssertionError:
            pass  # a copy started by the test itself may still hold the name


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True).stdout


def main_window_id():
    out = wait_until(
        lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", "^Tolvance$"],
            capture_output=True, text=True,
        ).stdout.split(),
        what="the Tolvance window",
    )
    return out[-1]


def focus_main_window():
    wid = main_window_id()
    xdotool("windowactivate", "--sync", wid)
    xdotool("windowfocus", "--sync", wid)
    return wid


def element_box(session, css):
    """The element's rectangle in the page (left, top, width, height), or None."""
    return session.script(
        "const e = document.querySelector(arguments[0]);"
        "if (!e) return null; const r = e.getBoundingClientRect();"
        "return [r.left, r.top, r.width, r.height];", css)


def pointer_offset(session, area_css):
    """Screen position minus page position, read from where a real pointer move over the
    element `area_css` lands in the page."""
    session.script("window.__tvqPointer = null; window.addEventListener('mousemove',"
                   " (e) => { window.__tvqPointer = [e.screenX, e.screenY, e.clientX, e.clientY]; })")
    left, top, width, height = element_box(session, area_css)
    window = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell",
                                                         focus_main_window()).split())
    # A point surely over the view: the window's middle, right of the sidebar.
    sx, sy = int(window["X"]) + int(window["WIDTH"]) * 2 // 3, int(window["Y"]) + int(window["HEIGHT"]) // 2
    for dx in (0, 3):
        xdotool("mousemove", "--sync", str(sx + dx), str(sy))
        time.sleep(0.1)
    seen = wait_until(lambda: session.script("return window.__tvqPointer"), what="the pointer in the page")
    if not (left <= seen[2] <= left + width and top <= seen[3] <= top + height):
        raise AssertionError(f"the pointer landed outside {area_css}: {seen}")
    return sx + 3 - seen[2], sy - seen[3]


def count_page_events(session, kind):
    """Counts the page's events of `kind` from now on (once per kind); returns the count so far.
    Counted in the capture phase of the window, before the page can stop them."""
    return session.script(
        "const k = arguments[0]; const c = window.__tvqEventCounts ||= {};"
        "if (!(k in c)) { c[k] = 0; window.addEventListener(k, () => { c[k]++; }, true); }"
        "return c[k];", kind)


def wait_for_page_events(session, kind, count, what=None):
    """Waits until the page has taken `count` events of `kind` (see count_page_events): the
    real pointer's events reach a busy page late, and what they change later still."""
    wait_until(lambda: count_page_events(session, kind) >= count, what=what or f"{count} {kind} events")


def drag_pointer(session, offset, start, end, steps=8):
    """A real left-button drag from page point `start` to `end`; `offset` from pointer_offset.
    Returns once the page has taken the button's release, so every move before it too."""
    released = count_page_events(session, "pointerup")
    ox, oy = offset
    x0, y0 = round(start[0] + ox), round(start[1] + oy)
    x1, y1 = round(end[0] + ox), round(end[1] + oy)
    xdotool("mousemove", "--sync", str(x0), str(y0))
    xdotool("mousedown", "1")
    for i in range(1, steps + 1):
        xdotool("mousemove", "--sync", str(x0 + (x1 - x0) * i // steps), str(y0 + (y1 - y0) * i // steps))
        time.sleep(0.03)
    xdotool("mouseup", "1")
    wait_for_page_events(session, "pointerup", released + 1, what="the page to take the end of the drag")


def screenshot(path):
    subprocess.run(["import", "-window", "root", path], check=True)


def shot(name, settle=1.5, focus=True):
    """In a kept run (TVQ_E2E_KEEP), a picture of the screen as WORK/`name`.png. The web view
    paints a while after the page changed (later still on a busy machine; a menu leaves damage
    to repaint), hence `settle` seconds; `focus=False` leaves the pointer and the focus where
    the test put them (else the main window takes them, in any run alike)."""
    if focus:
        focus_main_window()
    if not KEEP:
        return
    time.sleep(settle)
    screenshot(os.path.join(WORK, f"{name}.png"))


def running_test():
    """The id of the test whose code calls this, or "unknown"."""
    frame = sys._getframe(1)
    while frame is not None:
        test = frame.f_locals.get("self")
        if isinstance(test, unittest.TestCase):
            return test.id()
        frame = frame.f_back
    return "unknown"


def failure_shot(test_id):
    """The screen as a failing test left it, as WORK/failure-`test_id`.png."""
    path = os.path.join(WORK, f"failure-{test_id}.png")
    try:
        screenshot(path)
        print(f"\ne2e: the screen at the failure: {path}", file=sys.stderr)
    except (OSError, subprocess.CalledProcessError) as e:
        print(f"\ne2e: no picture of the failure: {e}", file=sys.stderr)


class ShotOnFailure(unittest.TextTestResult):
    """Takes the screen when a test fails while a program it uses still runs (one started for
    its whole class); a test's own program is taken as the failure ends it (Session.quit)."""

    def addFailure(self, test, err):
        if LIVE_SESSIONS:
            failure_shot(test.id())
        super().addFailure(test, err)

    def addError(self, test, err):
        if LIVE_SESSIONS:
            failure_shot(test.id())
        super().addError(test, err)

    def addSubTest(self, test, subtest, err):
        if err is not None and LIVE_SESSIONS:
            failure_shot(subtest.id())
        super().addSubTest(test, subtest, err)


def run(*args):
    """The standard output of a program, as text (an independent reader of the written files)."""
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


def png_from_base64(data, path):
    with open(path, "wb") as f:
        f.write(base64.b64decode(data))


# The program's own file dialogs (GTK choosers, titled like the main window), answered as a user
# does: by keyboard. Take `before = visible_windows()` before the step that opens the dialog.

def visible_windows(name="."):
    """Ids of the visible windows whose title matches the regular expression `name`."""
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                          capture_output=True, text=True).stdout.split()


def wait_for_new_window(before, timeout=20):
    """The id of a visible window that was not in `before`."""
    return wait_until(lambda: [w for w in visible_windows() if w not in before],
                      timeout=timeout, what="a dialog to open")[-1]


def wait_until_gone(wid, timeout=20):
    wait_until(lambda: wid not in visible_windows(), timeout=timeout, what="the dialog to close")


def type_into(wid, *items):
    """Activates the window, then sends each item: a key name when it starts with "key:", else text."""
    xdotool("windowactivate", "--sync", wid)
    for item in items:
        if item.startswith("key:"):
            xdotool("key", "--clearmodifiers", item[4:])
        else:
            xdotool("type", "--delay", "15", item)


def answer_save_dialog(path, before):
    """Types `path` over the name the save dialog proposes and confirms it."""
    wid = wait_for_new_window(before)
    type_into(wid, "key:ctrl+a", path, "key:Return")
    wait_until_gone(wid)


def answer_open_dialog(path, before):
    """Types `path` into the open dialog's location field and opens it."""
    wid = wait_for_new_window(before)
    type_into(wid, "key:ctrl+l", "key:ctrl+a", path, "key:Return")
    try:
        wait_until_gone(wid, timeout=3)
    except AssertionError:
        # The first Return took the location field's completion; the second opens the file.
        type_into(wid, "key:Return")
        wait_until_gone(wid)


def answer_folder_dialog(folder, before):
    """Types `folder` into the folder dialog's location field and chooses it."""
    wid = wait_for_new_window(before)
    type_into(wid, "key:ctrl+l", "key:ctrl+a", folder.rstrip("/") + "/", "key:Return")
    try:
        wait_until_gone(wid, timeout=3)
    except AssertionError:
        # The first Return entered the folder; the second chooses it.
        type_into(wid, "key:Return")
        wait_until_gone(wid)


def cancel_dialog(before):
    wid = wait_for_new_window(before)
    type_into(wid, "key:Escape")
    wait_until_gone(wid)
