#!/usr/bin/env python3
"""Drives headless Chromium over its DevTools pipe: opens the upload page, sets the given files
on its file chooser (DOM.setFileInputFiles), presses Upload and waits until every file has its
result. Prints one line per file: the name as the page shows it, a tab, its result, and whether
the list holds any element a name could have injected.

usage: browser_upload.py CHROMIUM PAGE_URL PROFILE_DIR FILE..."""
import sys

from devtools_pipe import HeadlessBrowser

chromium, page_url, profile = sys.argv[1:4]
files = sys.argv[4:]
browser = HeadlessBrowser(chromium, profile, 90)

try:
    session = browser.open(page_url)
    browser.wait_for("document.readyState == 'complete' && !!document.getElementById('chooser')",
                     session)
    root = browser.call("DOM.getDocument", {}, session)["root"]["nodeId"]
    chooser = browser.call("DOM.querySelector", {"nodeId": root, "selector": "#chooser"},
                           session)["nodeId"]
    browser.call("DOM.setFileInputFiles", {"nodeId": chooser, "files": files}, session)
    browser.evaluate("document.getElementById('send').click()", session)
    browser.wait_for("(() => { const s = [...document.querySelectorAll('#list li span')];"
                     " return s.length == %d && s.every(e => e.className != '' &&"
                     " e.textContent != 'sending'); })()" % len(files), session)
    rows = browser.evaluate("[...document.querySelectorAll('#list li')].map(li =>"
                            " [li.firstChild.textContent, li.lastChild.textContent])", session)
    injected = browser.evaluate(
        "document.querySelectorAll('#list img, #list b, #list script').length", session)
    for name, state in rows:
        print("%s\t%s" % (name, state))
    print("injected\t%d" % injected)
finally:
    browser.close()
