#!/usr/bin/env python3
"""Opens pages in headless Chromium as a phone of 390 by 844 CSS pixels shows them (its viewport
meta honoured) and prints one JSON line per page: the address, whether it has a viewport meta,
the width the page takes (scrollWidth) and the width there is (clientWidth). With SHOT_DIR, a
screenshot of each page is saved there as page-N.png.

usage: phone_width.py CHROMIUM PROFILE_DIR SHOT_DIR|- URL..."""
import base64
import json
import os
import sys

from devtools_pipe import HeadlessBrowser

chromium, profile, shots = sys.argv[1:4]
urls = sys.argv[4:]
browser = HeadlessBrowser(chromium, profile, 30 + 15 * len(urls))

try:
    for number, url in enumerate(urls, 1):
        session = browser.open("about:blank")
        browser.call("Emulation.setDeviceMetricsOverride",
                     {"width": 390, "height": 844, "deviceScaleFactor": 2, "mobile": True},
                     session)
        browser.call("Page.enable", {}, session)
        browser.call("Page.navigate", {"url": url}, session)
        browser.wait_for("document.readyState == 'complete' && location.href == %s"
                         % json.dumps(url), session)
        measured = browser.evaluate(
            "JSON.stringify({viewport: !!document.querySelector('meta[name=viewport]'),"
            " scrollWidth: document.documentElement.scrollWidth,"
            " clientWidth: document.documentElement.clientWidth})", session)
        line = json.loads(measured)
        line["url"] = url
        print(json.dumps(line), flush=True)
        if shots != "-":
            picture = browser.call("Page.captureScreenshot", {"format": "png"}, session)
            with open(os.path.join(shots, "page-%d.png" % number), "wb") as out:
                out.write(base64.b64decode(picture["data"]))
finally:
    browser.close()
