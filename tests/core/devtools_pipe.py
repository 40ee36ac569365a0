"""A headless Chromium driven over its DevTools pipe (--remote-debugging-pipe): commands go in on
the browser's descriptor 3, answers and events come out of descriptor 4, each a JSON text ended by
a NUL byte. Every wait is bounded by one deadline, so a browser that hangs fails the caller
instead of stalling it."""
import json
import os
import subprocess
import time


class HeadlessBrowser:
    def __init__(self, chromium, profile, seconds):
        self.deadline = time.monotonic() + seconds
        self.events = []
        self._next_id = 0
        self._buffer = b""
        to_child_r, self._to_child = os.pipe()
        self._from_child, from_child_w = os.pipe()

        def child_fds():
            r, w = os.dup(to_child_r), os.dup(from_child_w)
            os.dup2(r, 3)
            os.dup2(w, 4)

        self._process = subprocess.Popen(
            [chromium, "--headless", "--no-sandbox", "--disable-gpu",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--no-first-run", "--remote-debugging-pipe", "--user-data-dir=" + profile,
             "about:blank"],
            preexec_fn=child_fds, pass_fds=(3, 4),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_child_r)
        os.close(from_child_w)

    def receive(self):
        """The next message from the browser, an answer or an event."""
        while b"\0" not in self._buffer:
            if time.monotonic() > self.deadline:
                raise TimeoutError("browser gave no answer in time")
            chunk = os.read(self._from_child, 65536)
            if not chunk:
                raise EOFError("browser went away")
            self._buffer += chunk
        message, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, params=None, session=None):
        """Sends one command and returns its result; events seen meanwhile are kept in events."""
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self._to_child, json.dumps(message).encode() + b"\0")
        while True:
            reply = self.receive()
            if reply.get("id") == self._next_id:
                if "error" in reply:
                    raise RuntimeError("%s: %s" % (method, reply["error"]))
                return reply.get("result", {})
            self.events.append(reply)

    def open(self, url):
        """Opens a new tab at url and returns the session that drives it."""
        target = self.call("Target.createTarget", {"url": url})["targetId"]
        return self.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]

    def evaluate(self, expression, session):
        result = self.call("Runtime.evaluate",
                           {"expression": expression, "returnByValue": True}, session)
        return result.get("result", {}).get("value")

    def wait_for(self, expression, session):
        while time.monotonic() < self.deadline:
            try:
                if self.evaluate(expression, session):
                    return
            except RuntimeError as error:
                # A click that starts a navigation can tear down the page being asked;
                # the next page answers the next try.
                if "navigated or closed" not in str(error):
                    raise
            time.sleep(0.1)
        raise TimeoutError("never true: " + expression)

    def close(self):
        try:
            self.call("Browser.close")
        except Exception:
            pass
        try:
            self._process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self._process.kill()
