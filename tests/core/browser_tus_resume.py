#!/usr/bin/env python3
"""Drives headless Chromium over its DevTools pipe through an upload that is cut off twice: the
page starts sending a file, the network goes away (DevTools offline) and comes back, then the
page is reloaded mid-way and the same file chosen again. Uploads run throttled so that both
cuts land mid-way. Prints that the page showed it was waiting while offline, where the reload came, and
the file's row at the end.

usage: browser_tus_resume.py CHROMIUM PAGE_URL PROFILE_DIR FILE"""
import sys
import time

from devtools_pipe import HeadlessBrowser

chromium, page_url, profile, path = sys.argv[1:5]
browser = HeadlessBrowser(chromium, profile, 240)
ONLINE = {"offline": False, "latency": 0, "downloadThroughput": -1,
          "uploadThroughput": 6 * 1024 * 1024}
OFFLINE = dict(ONLINE, offline=True)
BAR = "(document.querySelector('#list progress') || {value: 0}).value"
STATE = "(document.querySelector('#list li span') || {textContent: ''}).textContent"


def choose_and_send(session):
    browser.wait_for("document.readyState == 'complete' && !!document.getElementById('chooser')",
                     session)
    root = browser.call("DOM.getDocument", {}, session)["root"]["nodeId"]
    chooser = browser.call("DOM.querySelector", {"nodeId": root, "selector": "#chooser"},
                           session)["nodeId"]
    browser.call("DOM.setFileInputFiles", {"nodeId": chooser, "files": [path]}, session)
    browser.evaluate("document.getElementById('send').click()", session)


try:
    session = browser.open(page_url)
    browser.call("Network.enable", {}, session)
    browser.call("Network.emulateNetworkConditions", ONLINE, session)
    choose_and_send(session)
    browser.wait_for(BAR + " >= 0.2", session)
    browser.call("Network.emulateNetworkConditions", OFFLINE, session)
    browser.wait_for(STATE + " == 'waiting for the connection'", session)
    print("offline\twaiting for the connection")
    time.sleep(2)
    browser.call("Network.emulateNetworkConditions", ONLINE, session)
    browser.wait_for(BAR + " >= 0.55", session)
    print("reload at\t%.2f" % browser.evaluate(BAR, session))
    # The page before the reload carries a mark; the reloaded one is known by its absence.
    browser.evaluate("window.beforeReload = true", session)
    browser.call("Page.reload", {}, session)
    browser.wait_for("!window.beforeReload", session)
    choose_and_send(session)
    browser.wait_for("(() => { const s = document.querySelector('#list li span');"
                     " return !!s && s.className != ''; })()", session)
    row = browser.evaluate("[...document.querySelectorAll('#list li')].map(li =>"
                           " [li.firstChild.textContent, li.lastChild.textContent])[0]", session)
    print("%s\t%s" % (row[0], row[1]))
finally:
    browser.close()
