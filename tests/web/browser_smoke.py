#!/usr/bin/python3
"""The browser build in headless Chromium: serves build/web on 127.0.0.1, opens the page, waits for
the first frame, checks a screenshot (enough distinct colours, the HUD's text), taps through the
terms and the main menu to the night highway with real touch events, holds the gas for five
seconds, reads the game's JSON line (frames, coins, distance), banks the coins through the pause
menu, reloads and finds them stored. Then the night highway's frame rate at 1280x720.

usage: browser_smoke.py BUILD_DIR OUT_DIR     (screenshots and the page's log land in OUT_DIR)
Needs Debian's chromium and python3-websockets (tools/build-web.sh installs them).
"""
import asyncio
import base64
import functools
import http.server
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

import websockets

HERE = os.path.dirname(os.path.abspath(__file__))


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".data": "application/octet-stream"}

    def log_message(self, *args):
        pass


def serve(directory):
    port = free_port()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Handler, directory=directory))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, port


class Page:
    """One tab through the DevTools protocol, with the console kept as it arrives."""

    def __init__(self, ws, log):
        self.ws, self.log, self.next_id, self.console, self.waiting = ws, log, 0, [], {}

    async def pump(self):
        async for raw in self.ws:
            msg = json.loads(raw)
            if "id" in msg and msg["id"] in self.waiting:
                self.waiting.pop(msg["id"]).set_result(msg)
            elif msg.get("method") == "Runtime.consoleAPICalled":
                text = " ".join(str(a.get("value", a.get("description", ""))) for a in msg["params"]["args"])
                self.console.append(text)
                self.log.write(text + "\n")
            elif msg.get("method") == "Runtime.exceptionThrown":
                text = "EXCEPTION " + json.dumps(msg["params"]["exceptionDetails"])[:2000]
                self.console.append(text)
                self.log.write(text + "\n")

    async def call(self, method, **params):
        self.next_id += 1
        future = asyncio.get_running_loop().create_future()
        self.waiting[self.next_id] = future
        await self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        msg = await asyncio.wait_for(future, 60)
        if "error" in msg:
            raise RuntimeError(f"{method}: {msg['error']}")
        return msg.get("result", {})

    async def evaluate(self, expression):
        result = await self.call("Runtime.evaluate", expression=expression, returnByValue=True)
        return result.get("result", {}).get("value")

    async def wait_console(self, pattern, seconds, since=0):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            for line in self.console[since:]:
                if re.search(pattern, line):
                    return line
            await asyncio.sleep(0.1)
        raise AssertionError(f"no console line matching {pattern!r} within {seconds} s")

    async def screenshot(self, path):
        data = await self.call("Page.captureScreenshot", format="png")
        with open(path, "wb") as f:
            f.write(base64.b64decode(data["data"]))
        return path

    async def find(self, path):
        return json.loads(await self.evaluate(
            f"Module.ccall('kora_web_locate', 'string', ['string'], [{json.dumps(path)}])"))

    async def present(self, path, seconds):
        """True once `path` is active on screen, within `seconds`."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if (await self.find(path))["found"]:
                return True
            await asyncio.sleep(0.2)
        return False

    async def locate(self, path, seconds=60):
        """The centre of an interface button, in CSS pixels, once a press there would reach it (no
        loading panel or fade over it) and it has stopped moving (panels slide in)."""
        deadline = time.monotonic() + seconds
        last = None
        while True:
            answer = await self.find(path)
            if answer["found"] and answer["clickable"]:
                ratio = await self.evaluate("window.devicePixelRatio") or 1
                at = ((answer["x"] + answer["w"] / 2) / ratio, (answer["y"] + answer["h"] / 2) / ratio)
                if at == last:
                    return at
                last = at
                await self.frames(2)
                continue
            last = None
            if time.monotonic() > deadline:
                raise AssertionError(f"{path} is not on screen")
            await asyncio.sleep(0.2)

    async def touch(self, x, y, hold=0.1):
        point = [{"x": x, "y": y, "id": 1, "radiusX": 4, "radiusY": 4, "force": 1}]
        await self.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=point)
        await asyncio.sleep(hold)
        # A slow software renderer may draw fewer frames than a person's tap is long: the finger
        # stays down for a few of the page's frames whatever their rate, so the game sees it held.
        await self.frames(3)
        await self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
        await self.frames(2)

    async def frames(self, count):
        script = "new Promise(r => { let n = %d; const f = () => (--n > 0 ? requestAnimationFrame(f) : r(1)); requestAnimationFrame(f); })" % count
        await self.call("Runtime.evaluate", expression=script, awaitPromise=True)

    async def tap(self, path, then, tries=4):
        """Taps the button at `path` until `then` shows (a slow renderer may miss a tap that lands
        while the interface still changes)."""
        for _ in range(tries):
            x, y = await self.locate(path)
            await self.touch(x, y)
            if await self.present(then, 20):
                return
        raise AssertionError(f"tapping {path} never led to {then}")

    async def report(self):
        """Asks the game for its line and returns it, parsed."""
        mark = len(self.console)
        await self.evaluate("Module._kora_web_report()")
        return json.loads(await self.wait_console(r'^\{"', 10, since=mark))


async def run(build, out):
    server, port = serve(build)
    debug_port = free_port()
    profile = tempfile.mkdtemp(prefix="kora-chromium-")
    chromium = shutil.which("chromium") or "/usr/bin/chromium"
    browser = subprocess.Popen(
        [chromium, "--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-sandbox",
         "--no-first-run", "--mute-audio", "--autoplay-policy=no-user-gesture-required",
         f"--remote-debugging-port={debug_port}", f"--user-data-dir={profile}", "--window-size=1280,720",
         "about:blank"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    log = open(os.path.join(out, "console.log"), "w")
    try:
        for _ in range(100):
            try:
                tabs = json.load(urllib.request.urlopen(f"http://127.0.0.1:{debug_port}/json/list", timeout=2))
                tab = next(t for t in tabs if t.get("type") == "page")
                break
            except Exception:
                time.sleep(0.2)
        else:
            raise AssertionError("chromium did not open its DevTools port")
        async with websockets.connect(tab["webSocketDebuggerUrl"], max_size=None) as ws:
            page = Page(ws, log)
            pump = asyncio.ensure_future(page.pump())
            try:
                await drive(page, port, out)
            except BaseException:
                await page.screenshot(os.path.join(out, "failure.png"))
                raise
            pump.cancel()
        errors = [l for l in page.console if l.startswith("EXCEPTION") or "Aborted" in l]
        assert not errors, "the page threw: " + errors[0]
    finally:
        browser.terminate()
        try:
            browser.wait(10)
        except subprocess.TimeoutExpired:
            browser.kill()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
        log.close()


async def drive(page, port, out):
    await page.call("Runtime.enable")
    await page.call("Page.enable")
    await page.call("Emulation.setDeviceMetricsOverride", width=1280, height=720, deviceScaleFactor=1,
                    mobile=False)
    await page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
    url = f"http://127.0.0.1:{port}/kora.html"
    await page.call("Page.navigate", url=url)
    await page.wait_console(r"First frame after", 120)

    # Terms first (a fresh profile), then the splash into the menu.
    await page.tap("ConsentDialogs/Terms/Accept", then="MenuCanvas/Entrance/Play")
    await page.locate("MenuCanvas/Entrance/Play")
    shot = await page.screenshot(os.path.join(out, "menu.png"))
    check_png(shot, text=(0, 0, 1280, 120))

    await page.tap("MenuCanvas/Entrance/Play", then="MenuCanvas/GameType/Highway")
    await page.tap("MenuCanvas/GameType/Highway", then="MenuCanvas/SelectVehicle/Select")
    await page.tap("MenuCanvas/SelectVehicle/Select", then="MenuCanvas/HighwayStages/HighwayNight")
    await page.tap("MenuCanvas/HighwayStages/HighwayNight", then="GameplayCanvas/Gas")
    x, y = await page.locate("GameplayCanvas/Gas")
    await page.screenshot(os.path.join(out, "highway-start.png"))
    await page.touch(x, y, hold=5)
    shot = await page.screenshot(os.path.join(out, "highway-gas.png"))
    check_png(shot, text=(0, 0, 1280, 140))
    line = await page.report()
    print("after 5 s of gas:", json.dumps(line))
    for key in ("frames", "coins", "distanceM"):
        assert key in line, f"the game's line has no {key}: {line}"
    assert line["distanceM"] > 1, f"the car did not move under the gas: {line}"

    # Banked on the way back to the menu (through the pause menu, or the game-over panel if the car
    # crashed), then kept by the page's store across a reload.
    if line.get("gameOver"):
        await page.tap("GameOverCanvas/Panel/MainMenu", then="MenuCanvas/Entrance/Play")
    else:
        await page.tap("GameplayCanvas/Pause", then="PauseCanvas/OptionsMenu/Panel/Mainmenu")
        await page.tap("PauseCanvas/OptionsMenu/Panel/Mainmenu", then="MenuCanvas/Entrance/Play")
    banked = (await page.report())["storedPlayerCoins"]
    for _ in range(50):
        if (await page.report())["storeSaved"]:
            break
        await asyncio.sleep(0.2)
    else:
        raise AssertionError("the store never reported the coins saved")
    if banked == 0:
        print("note: the drive banked no coins (a very slow renderer); the reload still checks the store")
    mark = len(page.console)
    await page.call("Page.reload")
    await page.wait_console(r"First frame after", 120, since=mark)
    # The menu, not the terms: their acceptance was stored too (a later launch may greet with the
    # rate dialog over the menu, itself counted in the store).
    assert await page.present("MenuCanvas/Entrance/Play", 60), "no menu after the reload"
    # The accepted terms were stored too: a later launch goes straight to the menu.
    assert not (await page.find("ConsentDialogs/Terms/Accept"))["found"], "the terms came back after the reload"
    after = (await page.report())["storedPlayerCoins"]
    print(f"stored coins: {banked} before the reload, {after} after")
    assert after == banked, f"the stored coins were {banked} before the reload and {after} after"
    await page.screenshot(os.path.join(out, "menu-after-reload.png"))

    # The night highway's frame rate at 1280x720, straight from the scene.
    mark = len(page.console)
    await page.call("Page.navigate", url=url + "?scene=HighwayNight")
    await page.wait_console(r"First frame after", 120, since=mark)
    await asyncio.sleep(3)
    await page.report()  # starts the measured stretch
    await asyncio.sleep(10)
    line = await page.report()
    await page.screenshot(os.path.join(out, "highway-night.png"))
    print(f"night highway in the browser: {line['fps']:.1f} fps at {line['width']}x{line['height']}")

def check_png(path, text):
    # Not blank, and white HUD text somewhere in the band given.
    args = [path, "--text", *map(str, text), "255", "255", "255"]
    result = subprocess.run([sys.executable, os.path.join(HERE, "..", "smoke", "png_check.py"), *args])
    assert result.returncode == 0, f"{path} failed its check"


if __name__ == "__main__":
    build, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    asyncio.run(run(build, out))
    print("browser smoke test passed")
