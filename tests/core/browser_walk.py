#!/usr/bin/env python3
"""Drives headless Chromium over its DevTools pipe: opens a page, follows the link with the
given text, then follows the first link whose address ends with the given name and waits for
the download to finish. Prints the path of the downloaded file. With SHOWN_URL it then opens
that address and prints, on a second line, what the browser shows there as JSON
({"type": document.contentType, "text": the body's text}).

usage: browser_walk.py CHROMIUM START_URL LINK_TEXT FILE_NAME DOWNLOAD_DIR PROFILE_DIR [SHOWN_URL]"""
import json
import os
import sys
import time

from devtools_pipe import HeadlessBrowser

chromium, start_url, link_text, file_name, download_dir, profile = sys.argv[1:7]
shown_url = sys.argv[7] if len(sys.argv) > 7 else None
browser = HeadlessBrowser(chromium, profile, 60)

try:
    browser.call("Browser.setDownloadBehavior",
                 {"behavior": "allow", "downloadPath": download_dir, "eventsEnabled": True})
    session = browser.open(start_url)
    browser.wait_for("document.readyState == 'complete' && location.href == %s"
                     % json.dumps(start_url), session)
    browser.wait_for("[...document.links].some(a => a.textContent.trim() == %s)"
                     % json.dumps(link_text), session)
    browser.evaluate("[...document.links].find(a => a.textContent.trim() == %s).click()"
                     % json.dumps(link_text), session)
    ends_with_name = "a => a.href.toUpperCase().endsWith('/' + %s.toUpperCase())" % json.dumps(
        file_name)
    browser.wait_for("document.readyState == 'complete' && [...document.links].some(%s)"
                     % ends_with_name, session)
    browser.evaluate("[...document.links].find(%s).click()" % ends_with_name, session)
    guid = None
    saved = None
    while saved is None:
        for event in browser.events:
            params = event.get("params", {})
            if event.get("method") == "Browser.downloadWillBegin":
                guid = params["guid"]
                suggested = params["suggestedFilename"]
            if event.get("method") == "Browser.downloadProgress" and params.get("guid") == guid:
                if params["state"] == "completed":
                    saved = os.path.join(download_dir, suggested)
                if params["state"] == "canceled":
                    sys.exit("download canceled")
        browser.events.clear()
        if saved is None:
            if time.monotonic() > browser.deadline:
                sys.exit("download did not finish")
            browser.events.append(browser.receive())
    print(saved)
    if shown_url:
        session = browser.open(shown_url)
        browser.wait_for("document.readyState == 'complete' && location.href == %s"
                         % json.dumps(shown_url), session)
        print(json.dumps({"type": browser.evaluate("document.contentType", session),
                          "text": browser.evaluate(
                              "document.body ? document.body.innerText : ''", session)}))
finally:
    browser.close()
