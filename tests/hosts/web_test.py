#!/usr/bin/python3
"""rorerovi's web page in headless Chromium, driven through WebDriver.

The page is served from 127.0.0.1 by Python's static file server. The test
reads the form from #screen-text, compares the canvas with the window host's
picture of the same screen pixel for pixel, opens a TLSET.CFG through the file
input, edits it with the keyboard and finds the download equal to the record
the native program writes for the same edit; F1, F2 and F5 show their
screens, clicks and taps work on the form, and a malformed file shows the
program's own message.

Exit status 0 when everything holds, 1 on a failure, 77 when Chromium, its
driver or Selenium is not installed (the message says which).
"""
import argparse
import base64
import functools
import http.server
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

SKIP = 77
FORM_TITLE = "ROREROVI Ver 1.01"


def fail(message):
    print("web test: FAILED: " + message, file=sys.stderr)
    sys.exit(1)


def read_png_rgb(path):
    """The pixels of an 8-bit RGB PNG (as the window host writes them) as bytes."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail(path + " is not a PNG")
    at, idat, width, height = 8, b"", 0, 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour != 2:
                fail(path + ": not 8-bit RGB")
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 3
    out = bytearray()
    prev = bytearray(stride)
    for y in range(height):
        row_at = y * (stride + 1)
        kind, row = raw[row_at], bytearray(raw[row_at + 1:row_at + 1 + stride])
        for i in range(stride):
            left = row[i - 3] if i >= 3 else 0
            up = prev[i]
            up_left = prev[i - 3] if i >= 3 else 0
            if kind == 1:
                row[i] = (row[i] + left) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + up) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - up_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - up_left)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else up_left
                row[i] = (row[i] + pred) & 0xFF
        out += row
        prev = row
    return width, height, bytes(out)


class Page:
    def __init__(self, driver, timeout=20):
        self.driver = driver
        self.timeout = timeout

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def text(self):
        return self.js("return document.getElementById('screen-text').textContent")

    def closing(self):
        return self.js("return document.getElementById('closing').textContent")

    def await_(self, what, check):
        end = time.monotonic() + self.timeout
        while time.monotonic() < end:
            value = check()
            if value:
                return value
            time.sleep(0.05)
        fail("timed out waiting for " + what + "; the screen shows:\n" + self.text() +
             "\nclosing: " + self.closing())

    def await_text(self, what, fragment):
        self.await_(what, lambda: fragment in self.text())

    def row(self, n):
        lines = self.text().split("\n")
        return lines[n] if n < len(lines) else ""

    def runs(self):
        return int(self.js("return +document.body.dataset.run || 0"))

    def ended(self):
        return self.js("return document.body.dataset.ended || ''") == str(self.runs())

    def keys(self, *keys):
        from selenium.webdriver.common.action_chains import ActionChains
        canvas = self.driver.find_element("id", "screen")
        # Focused without a click: a click on the canvas is a click on the PC's screen.
        self.js("arguments[0].focus()", canvas)
        ActionChains(self.driver).send_keys(*keys).perform()

    def canvas_rgb(self):
        data = self.js("""
            const c = document.getElementById('screen');
            const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            const rgb = new Uint8Array(c.width * c.height * 3);
            for (let i = 0, j = 0; i < d.length; i += 4) {
              rgb[j++] = d[i]; rgb[j++] = d[i + 1]; rgb[j++] = d[i + 2];
            }
            let s = '';
            for (let i = 0; i < rgb.length; i += 0x8000) s += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
            return [c.width, c.height, btoa(s)];
        """)
        return data[0], data[1], base64.b64decode(data[2])

    def cell_point(self, column, row):
        """The viewport point at the centre of a cell of the VGA's 80x25 screen:
        9x16 dots a cell inside the window host's 8-dot border, scaled to the
        canvas's picture and then to its size on the page."""
        return self.js("""
            const [column, row] = arguments;
            const c = document.getElementById('screen');
            const frameW = 80 * 9 + 16, frameH = 25 * 16 + 16;
            const x = (8 + column * 9 + 4.5) * c.width / frameW;
            const y = (8 + row * 16 + 8) * c.height / frameH;
            const box = c.getBoundingClientRect();
            return [box.left + x * box.width / c.width, box.top + y * box.height / c.height];
        """, column, row)

    def click(self, column, row):
        from selenium.webdriver.common.actions.action_builder import ActionBuilder
        x, y = self.cell_point(column, row)
        builder = ActionBuilder(self.driver)
        builder.pointer_action.move_to_location(int(x), int(y)).click()
        builder.perform()

    def tap(self, column, row):
        """A touch on the cell, as a tablet's finger gives it."""
        x, y = self.cell_point(column, row)
        self.js("""
            const c = document.getElementById('screen');
            for (const kind of ['pointerdown', 'pointerup']) {
              c.dispatchEvent(new PointerEvent(kind, {clientX: arguments[0], clientY: arguments[1],
                                                      pointerType: 'touch', button: 0, bubbles: true}));
            }
        """, x, y)

    def open_file(self, path, what):
        runs = self.runs()
        self.driver.find_element("id", "file").send_keys(path)
        self.await_(what + " opened", lambda: self.runs() > runs)


def edit_high_status(page):
    """Down Down Enter 70 Enter End y on the form: High Status/Header 70, saved."""
    page.keys("\ue015", "\ue015")  # Down Down
    page.await_text("row 5's help", "Header, Status Highlighted color.")
    page.keys("\ue006")  # Enter (WebDriver's Return: code "Enter")
    # Row 5 of the PC's screen (the fifth line): High Status/Header.
    page.await_("the picker", lambda: "▒" in page.row(4))
    page.keys("70")
    page.await_("70 typed", lambda: page.row(4)[38:42] == "70▒▒")
    page.keys("\ue006")
    page.await_("70 stored", lambda: page.row(4)[38:42] == " 70 ")
    page.keys("\ue010")  # End
    page.await_text("the save prompt", "Save? (Y/n)")
    page.keys("y")
    page.await_("the run's end", page.ended)


def serve(site):
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass
    handler = functools.partial(Quiet, directory=site)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def start_chromium(downloads):
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
    except ImportError:
        print("web test: SKIPPED: Selenium is not installed (apt-get install python3-selenium)")
        sys.exit(SKIP)
    for tool, package in (("chromium", "chromium"), ("chromedriver", "chromium-driver")):
        if not shutil.which(tool):
            print("web test: SKIPPED: %s is not installed (apt-get install %s)" % (tool, package))
            sys.exit(SKIP)
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium")
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                "--window-size=1000,1000", "--autoplay-policy=no-user-gesture-required"):
        options.add_argument(arg)
    options.set_capability("goog:loggingPrefs", {"browser": "SEVERE"})
    options.add_experimental_option("prefs", {
        "download.default_directory": downloads,
        "download.prompt_for_download": False,
        "safebrowsing.enabled": False,
    })
    return webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=options)


def await_download(page, path):
    def done():
        return os.path.exists(path) and not any(n.endswith(".crdownload") for n in os.listdir(os.path.dirname(path)))
    page.await_("the download of " + os.path.basename(path), done)
    return open(path, "rb").read()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--rorerovi", required=True, help="the native program, for the expected record")
    parser.add_argument("--picture", required=True, help="web_picture, for the window host's picture")
    args = parser.parse_args()
    for path in (args.site + "/index.html", args.site + "/rorerovi.wasm", args.rorerovi, args.picture):
        if not os.path.exists(path):
            fail(path + " is missing (make web builds the site)")

    work = tempfile.mkdtemp(prefix="rorerovi-web-")
    downloads = os.path.join(work, "downloads")
    empty = os.path.join(work, "empty")
    for d in (downloads, empty):
        os.mkdir(d)
    server = serve(os.path.abspath(args.site))
    driver = None
    try:
        # The window host's pictures of the form from the defaults, one per blink phase.
        subprocess.run([args.picture, empty, os.path.join(work, "form")], check=True)
        expected = {}
        for phase in ("11", "10", "01", "00"):
            expected[phase] = read_png_rgb(os.path.join(work, "form-%s.png" % phase))

        driver = start_chromium(downloads)
        page = Page(driver)
        driver.get("http://127.0.0.1:%d/index.html" % server.server_address[1])

        # The form from the defaults, as text and as pixels.
        page.await_text("the form", FORM_TITLE)
        page.await_text("the form's last row", "End: Exit/Save")
        for want in ("Blinking Status", "High Status/Header", "QE.EXE", "F1: Help"):
            if want not in page.text():
                fail("the form's text lacks " + repr(want))
        adapter = page.js("return document.getElementById('adapter').value")
        if adapter != "vga":
            fail("the page starts with adapter %r, not vga" % adapter)

        def picture_matches():
            shown = page.canvas_rgb()
            for phase, want in expected.items():
                if shown == want:
                    return phase
            return None
        phase = page.await_("the canvas to equal the window host's picture", picture_matches)
        print("web test: the canvas equals the window host's picture (blink phase %s)" % phase)

        # A settings file through the file input: Down Down Enter 70 Enter End y.
        # The clone's sample settings file (not the defaults).
        settings = os.path.join(work, "TLSET.CFG")
        shutil.copy(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "TLSET.CFG"), settings)
        reference = os.path.join(work, "reference", "TLSET.CFG")
        os.mkdir(os.path.dirname(reference))
        shutil.copy(settings, reference)
        subprocess.run([args.rorerovi, "--file", reference, "--set", "HeaderHighlightColor=70"], check=True,
                       stdout=subprocess.DEVNULL)
        want_record = open(reference, "rb").read()
        if want_record == open(settings, "rb").read():
            fail("the reference edit changed nothing")

        page.open_file(settings, "TLSET.CFG")
        page.await_text("the form on the opened file", FORM_TITLE)
        page.await_text("the form's last row", "End: Exit/Save")
        edit_high_status(page)
        got = await_download(page, os.path.join(downloads, "TLSET.CFG"))
        if got != want_record:
            fail("the downloaded TLSET.CFG is not the edited record:\n got  %s\n want %s" %
                 (got.hex(), want_record.hex()))
        print("web test: the downloaded TLSET.CFG is the edited record; closing line: %r" %
              page.closing().strip())
        if not page.closing().strip():
            fail("no closing line on the page")

        # F1, F2 and F5 on the saved file's form; the page is not reloaded by F5.
        runs = page.runs()
        driver.find_element("id", "restart").click()
        page.await_("a new run", lambda: page.runs() > runs)
        page.await_text("the form again", "End: Exit/Save")
        for key, row, word in (("\ue031", 1, "Help Screen"), ("\ue032", 3, "Color Selection Chart"),
                               ("\ue035", 1, "SCREEN COLORS EXAMPLE")):
            page.keys(key)
            page.await_("the screen with " + repr(word), lambda: word in page.row(row - 1) or word in page.row(row))
            page.keys(" ")
            page.await_text("the form after " + word, "End: Exit/Save")
        if page.runs() != runs + 1:
            fail("the page was reloaded or restarted by a function key")
        print("web test: F1, F2 and F5 show their screens")

        # The pointer: a click on a row selects it, a second click opens its
        # editor; a tap on the legend's "F1: Help" shows the help screen and a
        # tap anywhere puts it away.
        page.click(20, 6)
        page.await_text("Error Warning's help after a click", "Error Warning color, make it stand out!")
        page.click(20, 6)
        page.await_("the picker after a second click", lambda: "▒" in page.row(6))
        page.keys("\ue00c")  # Esc
        page.await_("the picker put away", lambda: "▒" not in page.row(6))
        legend = page.row(22).find("F1: Help")
        if legend < 0:
            fail("no \"F1: Help\" on the legend's row: " + page.row(22))
        page.tap(legend + 2, 22)
        page.await_("the help screen after a tap", lambda: "Help Screen" in page.row(0))
        page.tap(40, 12)
        page.await_text("the form after a tap", "End: Exit/Save")
        # A press let go off the canvas leaves no button held: the next click counts.
        from selenium.webdriver.common.actions.action_builder import ActionBuilder
        x, y = page.cell_point(20, 7)
        builder = ActionBuilder(driver)
        builder.pointer_action.move_to_location(int(x), int(y)).pointer_down().move_to_location(2, 2).pointer_up()
        builder.perform()
        page.click(20, 3)
        page.await_text("Normal Status's help after a click", "Header and Status foreground color, Normal.")
        print("web test: clicks and taps select a row, open its editor and the help screen")

        # From the defaults on a CGA (its 8x8 cells in the monitor's 4:3): the
        # same edit makes a new file, offered as a download too.
        runs = page.runs()
        page.js("document.getElementById('adapter').value = 'cga'")
        driver.find_element("id", "new").click()
        page.await_("a run on the CGA", lambda: page.runs() > runs)
        page.await_text("the form from the defaults", "End: Exit/Save")
        size = page.js("const c = document.getElementById('screen'); return [c.width, c.height]")
        if size != [656, 492]:
            fail("the CGA's picture is %r, not 656x492" % size)
        fresh = os.path.join(work, "fresh", "TLSET.CFG")
        os.mkdir(os.path.dirname(fresh))
        subprocess.run([args.rorerovi, "--file", fresh, "--reset", "--set", "HeaderHighlightColor=70"], check=True,
                       stdout=subprocess.DEVNULL)
        os.remove(os.path.join(downloads, "TLSET.CFG"))
        edit_high_status(page)
        got = await_download(page, os.path.join(downloads, "TLSET.CFG"))
        if got != open(fresh, "rb").read():
            fail("the new TLSET.CFG is not the edited defaults:\n got  %s" % got.hex())
        print("web test: from the defaults on a CGA, the save makes a new TLSET.CFG")

        # A malformed file: the program's own message.
        malformed = os.path.join(work, "bad", "TLSET.CFG")
        os.mkdir(os.path.dirname(malformed))
        open(malformed, "wb").write(b"not a settings record")
        page.open_file(malformed, "a malformed TLSET.CFG")
        page.await_("the run's end", page.ended)
        message = page.closing()
        if "Runtime error" not in message or "TLSET.CFG" not in message:
            fail("the malformed file's message is %r" % message)
        print("web test: a malformed file shows %r" % message.strip())
        errors = [e["message"] for e in driver.get_log("browser") if e.get("level") == "SEVERE"]
        if errors:
            fail("the page logged errors:\n" + "\n".join(errors))
        print("web test: passed")
    finally:
        if driver is not None:
            driver.quit()
        server.shutdown()
        server.server_close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
