#!/usr/bin/env python3
"""Drives headless Chromium over its DevTools pipe: opens a page, follows the link with the
given text, then follows the first link whose address ends with the given name and waits for
the download to finish. Prints the path of the downloaded file. With SHOWN_URL it then opens
that address and prints, on a second line, what the browser shows there as JSON
({"type": document.contentType, "text": the body's text}).

usage: browser_walk.py CHROMIUM START_URL LINK_TEXT FILE_NAME DOWNLOAD_DIR PROFILE_DIR [SHOWN_URL]"""
import json
import os
import subprocess
import sys
import time

chromium, start_url, link_text, file_name, download_dir, profile = sys.argv[1:7]
shown_url = sys.argv[7] if len(sys.argv) > 7 else None
DEADLINE = time.monotonic() + 60

to_child_r, to_child_w = os.pipe()
from_child_r, from_child_w = os.pipe()


def child_fds():
    # The browser reads commands from descriptor 3 and writes answers to descriptor 4.
    r, w = os.dup(to_child_r), os.dup(from_child_w)
    os.dup2(r, 3)
    os.dup2(w, 4)


proc = subprocess.Popen(
    [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
     "--disable-component-update", "--disable-sync", "--no-first-run", "--remote-debugging-pipe",
     "--user-data-dir=" + profile, "about:blank"],
    preexec_fn=child_fds, pass_fds=(3, 4),
    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
os.close(to_child_r)
os.close(from_child_w)
reader = os.fdopen(from_child_r, "rb")
writer = os.fdopen(to_child_w, "wb")
next_id = 0
events = []
buffer = b""


def receive():
    global buffer
    while b"\0" not in buffer:
        if time.monotonic() > DEADLINE:
            raise TimeoutError("browser gave no answer in time")
        chunk = os.read(reader.fileno(), 65536)
        if not chunk:
            raise EOFError("browser went away")
        buffer += chunk
    message, buffer = buffer.split(b"\0", 1)
    return json.loads(message)


def call(method, params=None, session=None):
    global next_id
    next_id += 1
    message = {"id": next_id, "method": method, "params": params or {}}
    if session:
        message["sessionId"] = session
    writer.write(json.dumps(message).encode() + b"\0")
    writer.flush()
    while True:
        reply = receive()
        if reply.get("id") == next_id:
            if "error" in reply:
                raise RuntimeError("%s: %s" % (method, reply["error"]))
            return reply.get("result", {})
        events.append(reply)


def evaluate(expression, session):
    result = call("Runtime.evaluate", {"expression": expression, "returnByValue": True}, session)
    return result.get("result", {}).get("value")


def wait_for(expression, session):
    while time.monotonic() < DEADLINE:
        if evaluate(expression, session):
            return
        time.sleep(0.1)
    raise TimeoutError("never true: " + expression)


try:
    call("Browser.setDownloadBehavior",
         {"behavior": "allow", "downloadPath": download_dir, "eventsEnabled": True})
    target = call("Target.createTarget", {"url": start_url})["targetId"]
    session = call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
    wait_for("document.readyState == 'complete' && location.href == %s" % json.dumps(start_url),
             session)
    wait_for("[...document.links].some(a => a.textContent.trim() == %s)" % json.dumps(link_text),
             session)
    evaluate("[...document.links].find(a => a.textContent.trim() == %s).click()"
             % json.dumps(link_text), session)
    wait_for("document.readyState == 'complete' && [...document.links].some("
             "a => a.href.toUpperCase().endsWith('/' + %s.toUpperCase()))" % json.dumps(file_name),
             session)
    evaluate("[...document.links].find(a => a.href.toUpperCase().endsWith('/' + %s.toUpperCase()))"
             ".click()" % json.dumps(file_name), session)
    guid = None
    saved = None
    while saved is None:
        for event in events:
            params = event.get("params", {})
            if event.get("method") == "Browser.downloadWillBegin":
                guid = params["guid"]
                suggested = params["suggestedFilename"]
            if event.get("method") == "Browser.downloadProgress" and params.get("guid") == guid:
                if params["state"] == "completed":
                    saved = os.path.join(download_dir, suggested)
                if params["state"] == "canceled":
                    sys.exit("download canceled")
        events.clear()
        if saved is None:
            if time.monotonic() > DEADLINE:
                sys.exit("download did not finish")
            events.append(receive())
    print(saved)
    if shown_url:
        shown = call("Target.createTarget", {"url": shown_url})["targetId"]
        session = call("Target.attachToTarget", {"targetId": shown, "flatten": True})["sessionId"]
        wait_for("document.readyState == 'complete' && location.href == %s"
                 % json.dumps(shown_url), session)
        print(json.dumps({"type": evaluate("document.contentType", session),
                          "text": evaluate("document.body ? document.body.innerText : ''",
                                           session)}))
finally:
    try:
        call("Browser.close")
    except Exception:
        pass
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
