#!/usr/bin/python3
"""Figures of rorerovi's web page (make web) in headless Chromium.

  page load to first frame   navigation start to the first picture on the
                             canvas, the median of several loads
  site weight                the site's files as served, and gzipped
  keys per second            arrow keys dispatched on the canvas, through the
                             page's queue, the PC's keyboard and the form,
                             until End ends the run

Figures only: nothing here passes or fails on a time.
"""
import argparse
import functools
import gzip
import http.server
import os
import shutil
import statistics
import sys
import threading
import time

LOADS = 5
KEY_PAIRS = 1000


def serve(site):
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def await_(driver, check, timeout=60):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if driver.execute_script(check):
            return
        time.sleep(0.01)
    sys.exit("web bench: timed out waiting for " + check)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    args = parser.parse_args()
    site = os.path.abspath(args.site)

    print("Web page (%s)" % site)
    total = total_gz = 0
    for name in sorted(os.listdir(site)):
        data = open(os.path.join(site, name), "rb").read()
        packed = len(gzip.compress(data, 9))
        total += len(data)
        total_gz += packed
        print("  %-28s %9d bytes  %9d gzipped" % (name, len(data), packed))
    print("  %-28s %9d bytes  %9d gzipped" % ("site", total, total_gz))

    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
    except ImportError:
        print("  (no Selenium: the browser figures are left out; apt-get install python3-selenium)")
        return
    if not shutil.which("chromium") or not shutil.which("chromedriver"):
        print("  (no chromium or chromedriver: the browser figures are left out)")
        return
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium")
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage"):
        options.add_argument(arg)
    server = serve(site)
    driver = webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=options)
    try:
        url = "http://127.0.0.1:%d/index.html" % server.server_address[1]
        firsts = []
        for _ in range(LOADS):
            driver.get(url)
            await_(driver, "return window.roreroviFirstFrameMs !== undefined")
            firsts.append(driver.execute_script("return window.roreroviFirstFrameMs"))
        print("  %-28s %9.1f ms (median of %d; %.1f to %.1f)" %
              ("load to first frame", statistics.median(firsts), LOADS, min(firsts), max(firsts)))

        await_(driver, "return document.getElementById('screen-text').textContent.includes('End: Exit/Save')")
        driver.set_script_timeout(120)
        elapsed_ms = driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const canvas = document.getElementById('screen');
            const pairs = arguments[0];
            const codes = [];
            for (let i = 0; i < pairs; ++i) codes.push('ArrowDown', 'ArrowUp');
            codes.push('End');
            const start = performance.now();
            let next = 0;
            (function feed() {
              while (next < codes.length && RoreroviPage.queued() < 200) {
                canvas.dispatchEvent(new KeyboardEvent('keydown', { code: codes[next++], bubbles: true }));
              }
              if (next < codes.length) { setTimeout(feed, 0); return; }
              (function ended() {
                if (document.body.dataset.ended === document.body.dataset.run) done(performance.now() - start);
                else setTimeout(ended, 1);
              })();
            })();
        """, KEY_PAIRS)
        keys = 2 * KEY_PAIRS + 1
        print("  %-28s %9.0f keys/s (%d keys in %.0f ms)" % ("keys per second", keys * 1000 / elapsed_ms, keys,
                                                              elapsed_ms))
    finally:
        driver.quit()
        server.shutdown()
        server.server_close()


if __name__ == "__main__":
    main()
