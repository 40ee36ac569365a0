#!/usr/bin/env python3
"""Drives headless Chromium over its DevTools pipe: opens the upload page, sets the given files
on its file chooser (DOM.setFileInputFiles), presses Upload and waits until every file has its
result. Prints one line per file: the name as the page shows it, a tab, its result, and whether
the list holds any element a name could have injected.

usage: browser_upload.py CHROMIUM PAGE_URL PROFILE_DIR FILE..."""
import json
import os
import subprocess
import sys
import time

chromium, page_url, profile = sys.argv[1:4]
files = sys.argv[4:]
DEADLINE = time.monotonic() + 90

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
next_id = 0
buffer = b""


def receive():
    global buffer
    while b"\0" not in buffer:
        if time.monotonic() > DEADLINE:
            raise TimeoutError("browser gave no answer in time")
        chunk = os.read(from_child_r, 65536)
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
    os.write(to_child_w, json.dumps(message).encode() + b"\0")
    while True:
        reply = receive()
        if reply.get("id") == next_id:
            if "error" in reply:
                raise RuntimeError("%s: %s" % (method, reply["error"]))
            return reply.get("result", {})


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
    target = call("Target.createTarget", {"url": page_url})["targetId"]
    session = call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
    wait_for("document.readyState == 'complete' && !!document.getElementById('chooser')", session)
    root = call("DOM.getDocument", {}, session)["root"]["nodeId"]
    chooser = call("DOM.querySelector", {"nodeId": root, "selector": "#chooser"}, session)["nodeId"]
    call("DOM.setFileInputFiles", {"nodeId": chooser, "files": files}, session)
    evaluate("document.getElementById('send').click()", session)
    wait_for("(() => { const s = [...document.querySelectorAll('#list li span')];"
             " return s.length == %d && s.every(e => e.className != '' &&"
             " e.textContent != 'sending'); })()" % len(files), session)
    rows = evaluate("[...document.querySelectorAll('#list li')].map(li =>"
                    " [li.firstChild.textContent, li.lastChild.textContent])", session)
    injected = evaluate("document.querySelectorAll('#list img, #list b, #list script').length",
                        session)
    for name, state in rows:
        print("%s\t%s" % (name, state))
    print("injected\t%d" % injected)
finally:
    try:
        call("Browser.close")
    except Exception:
        pass
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
