#!/usr/bin/env python3
"""Writes the level games' screens into content/scenes/MainMenu.json.

The hub menu (entrance, modes, showroom) is edited by hand in the scene file; this script owns only
what it adds, and can be run again after any hand edit:
  - the entrance buttons, re-laid in one column with LEVELS and TRACKS after QUICK PLAY;
  - "LevelsCanvas" with the two level games' screens, their car and driver carousels and level
    selections; "LevelGames" (LevelGamesMenu), "LevelCars", "LevelDrivers", "LevelSounds" and
    "AdsPlugin";
  - the menu focus's Escape call into LevelGamesMenu.

Layout: everything a level screen shows sits within 720 x 720 canvas units around the centre, so
a landscape 1280 x 720 and a portrait 720 x 1280 screen both hold it; only the balance box is pinned
to the top-right corner, where the hub's own balance box is (hidden while a level screen is up).
A long phone held upright is narrower still (about 640 units): there a PortraitRect pins the
carousels' arrows to the screen's sides and draws the button pairs and the level tiles closer.

    python3 tools/make_levels_menu.py        (standard library only)
"""
import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCENE = os.path.join(ROOT, "content", "scenes", "MainMenu.json")

ORANGE = "#FF8C14"
DARK = "#2B3140E6"
TEAL = "#17A398"
GREEN = "#2DB85A"
PANEL = "#1A1F2AF2"
DIM = "#000000A6"
COVER = "#0D0F14E6"
GOLD = "#FFC83D"

# The carousel's cars: index 0..3 are the ones the level scenes hold a copy of, in this order.
CARS = [("Kora_SportsCar", "SPORTS CAR", 0), ("Kora_Buggy", "BUGGY", 300), ("Kora_Van", "VAN", 600),
        ("Kora_Police", "POLICE CAR", 1000)]
# The drivers: simple figures in distinct colours (suit, helmet).
DRIVERS = [("Red", "#E8322E", "#FFFFFF", 0), ("Teal", "#17A398", "#FFC83D", 250),
           ("Purple", "#8A4FD8", "#FF8C14", 500), ("Yellow", "#FFC21A", "#2B3140", 800)]
LEVEL_COUNT = 10

GENERATED_ROOTS = {"LevelsCanvas", "LevelGames", "LevelCars", "LevelDrivers", "LevelSounds", "AdsPlugin"}


# ---------------------------------------------------------------- building blocks

def rect(x=0, y=0, w=0, h=0, anchor=(0.5, 0.5), pivot=None, stretch=False):
    if stretch:
        return {"type": "RectTransform", "anchorMin": [0, 0, 0], "anchorMax": [1, 1, 0], "pivot": [0.5, 0.5, 0],
                "anchoredPosition": [x, y, 0], "sizeDelta": [w, h, 0]}
    pivot = pivot or anchor
    return {"type": "RectTransform", "anchorMin": [anchor[0], anchor[1], 0], "anchorMax": [anchor[0], anchor[1], 0],
            "pivot": [pivot[0], pivot[1], 0], "anchoredPosition": [x, y, 0], "sizeDelta": [w, h, 0]}


def upright(obj, x, y, w, h, anchor=(0.5, 0.5), pivot=None):
    """Adds where `obj` goes while the screen is taller than wide."""
    pivot = pivot or anchor
    obj["components"].append({
        "type": "PortraitRect", "anchorMin": [anchor[0], anchor[1], 0], "anchorMax": [anchor[0], anchor[1], 0],
        "pivot": [pivot[0], pivot[1], 0], "anchoredPosition": [x, y, 0], "sizeDelta": [w, h, 0]})
    return obj


def text_comp(text, size=30, bold=True, color="#FFFFFF", align="middleCenter", outline=True):
    t = {"type": "Text", "text": text, "fontSize": size, "bold": bold, "alignment": align, "color": color,
         "bestFit": True, "minFontSize": 14, "wrap": False}
    if outline:
        t["outlineWidth"] = 3
        t["outlineColor"] = "#000000D9"
    return t


def label(name, text, x=0, y=0, w=600, h=56, size=30, **kw):
    return {"name": name, "components": [rect(x, y, w, h), text_comp(text, size, **kw)]}


def image(name, sprite, x, y, w, h, color="#FFFFFF", active=True):
    o = {"name": name, "components": [rect(x, y, w, h),
                                       {"type": "Image", "sprite": sprite, "color": color, "raycastTarget": False,
                                        "preserveAspect": True}]}
    if not active:
        o["active"] = False
    return o


def call(target, component, method, argument=None):
    c = {"target": target, "component": component, "method": method}
    if argument is not None:
        c["argument"] = argument
    return c


def button(name, caption, x, y, calls, w=320, h=58, color=DARK, icon=None, sound=False, size=28, active=True,
           extra_children=()):
    comps = [rect(x, y, w, h), {"type": "Image", "sprite": "RoundedPanel", "color": color},
             {"type": "Button", "onClick": calls}]
    if sound:  # operations that play no click of their own
        comps.append({"type": "Kora_ButtonSound"})
    children = []
    if icon:
        children.append({"name": "Icon", "components": [
            rect(14, 0, 40, 40, anchor=(0, 0.5)),
            {"type": "Image", "sprite": icon, "color": "#FFFFFF", "raycastTarget": False, "preserveAspect": True}]})
    if caption:
        children.append({"name": "Label", "components": [
            rect(24 if icon else 0, 0, -76 if icon else -12, -8, stretch=True), text_comp(caption, size)]})
    children.extend(extra_children)
    o = {"name": name, "components": comps, "children": children}
    if not active:
        o["active"] = False
    return o


def full(name, color=None, active=True, children=()):
    comps = [rect(stretch=True)]
    if color:
        comps.append({"type": "Image", "color": color})
    o = {"name": name, "components": comps, "children": list(children)}
    if not active:
        o["active"] = False
    return o


def title(text, subtitle):
    # Up between the hub's title (top left) and the balance (top right), clear of the turntable's
    # car or driver in the middle of the view.
    return [label("Title", text, 0, 300, 540, 60, 44),
            label("Subtitle", subtitle, 0, 256, 540, 34, 22, bold=False, color="#FFFFFFE0")]


def balance_box(amount_name="Amount", amount_text="0"):
    """The level games' balance, in the hub balance's corner and style, captioned apart from it."""
    return {"name": "Balance", "components": [
        rect(-32, -84, 250, 104, anchor=(1, 1)), {"type": "Image", "sprite": "RoundedPanel", "color": "#0D0F14C7"}],
        "children": [
            {"name": "Caption", "components": [rect(0, -6, 230, 28, anchor=(0.5, 1)),
                                               text_comp("LEVEL COINS", 20, color="#7CF2E6", outline=False)]},
            {"name": "Icon", "components": [rect(12, 10, 52, 52, anchor=(0, 0)),
                                            {"type": "Image", "sprite": "Star", "color": "#7CF2E6",
                                             "raycastTarget": False}]},
            {"name": amount_name, "components": [
                {"type": "RectTransform", "anchorMin": [0, 0, 0], "anchorMax": [1, 0, 0], "pivot": [1, 0, 0],
                 "anchoredPosition": [-14, 8, 0], "sizeDelta": [-78, 56, 0]},
                dict(text_comp(amount_text, 40, align="middleRight"), richText=True)]}]}


def loading_cover(path, with_bar=True, extra_components=()):
    """A cover with a loading bar (0..100) and its percentage label."""
    children = [label("Label", "LOADING...", 0, 60, 600, 80, 48)]
    if with_bar:
        children.append({"name": "Bar", "components": [
            rect(0, -30, 560, 36),
            {"type": "Slider", "minValue": 0, "maxValue": 100, "value": 0, "wholeNumbers": True,
             "interactable": False, "fillRect": path + "/Bar/FillArea/Fill"}],
            "children": [
                {"name": "Track", "components": [
                    rect(stretch=True),
                    {"type": "Image", "sprite": "Bar", "color": "#0D0F14B0", "borderScale": 0.6,
                     "raycastTarget": False}]},
                {"name": "FillArea", "components": [rect(0, 0, -8, -8, stretch=True)], "children": [
                    {"name": "Fill", "components": [
                        {"type": "RectTransform", "anchorMin": [0, 0, 0], "anchorMax": [0, 1, 0],
                         "sizeDelta": [0, 0, 0]},
                        {"type": "Image", "sprite": "Bar", "color": "#ff8c14", "borderScale": 0.5,
                         "raycastTarget": False}]}]}]})
        children.append(label("Percent", " 0%", 0, -86, 300, 44, 30))
    o = full("Loading", COVER, active=False, children=children)
    o["components"].extend(extra_components)
    return o


def dialog(name, heading, info, buttons, height=270):
    box = {"name": "Box", "components": [rect(0, 0, 600, height), {"type": "Image", "sprite": "RoundedPanel",
                                                                "color": PANEL}],
           "children": [
               {"name": "Title", "components": [rect(0, -20, 540, 56, anchor=(0.5, 1)), text_comp(heading, 36)]},
               {"name": "Info", "components": [rect(0, -80, 560, 60, anchor=(0.5, 1)),
                                               dict(text_comp(info, 22, bold=False, color="#FFFFFFCC"), wrap=True)]}]
           + buttons}
    return full(name, DIM, active=False, children=[box])


def dialog_button(name, caption, x, calls, color=DARK, sound=False):
    b = button(name, caption, x, 28, calls, w=250, h=64, color=color, sound=sound)
    b["components"][0] = rect(x, 28, 250, 64, anchor=(0.5, 0), pivot=(0.5, 0))
    return b


# ---------------------------------------------------------------- the screens

def game_screen(name, heading, subtitle, script_target, links):
    p = "LevelsCanvas/" + name
    me = lambda method, arg=None: call(p, "MainMenuScript", method, arg)
    buttons = [
        button("Play", "PLAY", 0, 150, [me("PlayButton")], color=ORANGE, icon="Play"),
        button("Settings", "SETTINGS", 0, 80, [me("SettingsButton")], icon="Gear"),
        button("RateUs", "RATE US", 0, 10, [me("OpenURL", links[0])], icon="Star"),
        button("MoreGames", "MORE GAMES", 0, -60, [me("OpenURL", links[1])], icon="ArrowRight"),
        button("Exit", "EXIT GAME", 0, -130, [me("Exitbtn")], icon="Close"),
        button("Back", "BACK", 0, -200, [call("LevelGames", "LevelGamesMenu", "BackToHub")], icon="Home",
               sound=True),
    ]
    settings = dialog("SettingsDialog", "SETTINGS", "Sound and vibration in the level games.", [
        button("Sound", "SOUND", -140, -40, [me("SoundButton")], w=240, h=64, icon="SoundOn", sound=True,
               extra_children=[image("AudioLine", "White", 0, 0, 200, 8, "#E8322E", active=False)]),
        button("Vibration", "VIBRATE", 140, -40, [me("VibrateButton")], w=240, h=64, icon="Check", sound=True,
               extra_children=[image("VibrateLine", "White", 0, 0, 200, 8, "#E8322E", active=False)]),
        dialog_button("Close", "CLOSE", 0, [me("SettingsCloseButton")]),
    ], height=300)
    exit_dialog = dialog("ExitDialog", "LEAVE KORA RC?", "Your coins, cars and levels are kept.", [
        dialog_button("Yes", "YES, QUIT", -140, [me("YesButton")], color="#E8322E"),
        dialog_button("No", "STAY", 140, [me("NoButton")]),
    ])
    screen = full(name, active=False, children=title(heading, subtitle) + [balance_box()] + buttons + [
        settings, exit_dialog, loading_cover(p + "/Loading")])
    screen["components"].append({
        "type": "MainMenuScript", "MainMenuPanel": p, "nextPanel": "LevelsCanvas/" + script_target,
        "loading": p + "/Loading", "exitDialogue": p + "/ExitDialog", "settingsDialogue": p + "/SettingsDialog",
        "audioLine": p + "/SettingsDialog/Box/Sound/AudioLine",
        "vibrateLine": p + "/SettingsDialog/Box/Vibration/VibrateLine",
        "loadingbar": p + "/Loading/Bar", "loadingPercentageText": p + "/Loading/Percent", "timeToLoad": 1})
    return screen


def carousel(name, kind, back_to, next_to, heading, subtitle, items, prices):
    """A car carousel (kind "car") or a driver carousel (kind "driver")."""
    p = "LevelsCanvas/" + name
    comp = "CarSelectionScript" if kind == "car" else "CharacterSelectionScript"
    me = lambda method: call(p, comp, method)
    sound = kind != "car"  # the driver screen plays no clicks of its own
    thing = "CAR" if kind == "car" else "DRIVER"
    children = title(heading, subtitle) + [balance_box("Earning", "0$")] + [
        upright(button("Left", "", -300, 40, [me("LeftButtonFun")], w=90, h=90, color=DARK, sound=sound,
                       active=False, extra_children=[image("Icon", "ArrowLeft", 0, 0, 52, 52)]),
                16, 40, 90, 90, anchor=(0, 0.5)),
        upright(button("Right", "", 300, 40, [me("RightButtonFun")], w=90, h=90, color=DARK, sound=sound,
                       extra_children=[image("Icon", "ArrowRight", 0, 0, 52, 52)]),
                -16, 40, 90, 90, anchor=(1, 0.5)),
        image("Locked", "Lock", 0, -30, 56, 56, GOLD, active=False),
        {"name": "Price", "active": False, "components": [
            rect(0, -95, 240, 52), {"type": "Image", "sprite": "RoundedPanel", "color": "#0D0F14C7"}],
         "children": [image("Icon", "Star", -90, 0, 36, 36, "#7CF2E6"),
                      label("Cash", "", 24, 0, 170, 44, 32, align="middleCenter")]},
        upright(button("Buy", "BUY", -170, -180, [me("BuyButton")], color=GREEN, icon="Check", sound=sound,
                       active=False), -150, -180, 280, 58),
        upright(button("Next", "NEXT", 170, -180, [me("Next")], color=ORANGE, icon="Play", sound=sound),
                150, -180, 280, 58),
        upright(button("Back", "BACK", -170, -260, [me("Back")], icon="ArrowLeft", sound=sound), -150, -260, 280, 58),
    ]
    if kind == "car":
        children.append(upright(button("Video", "+100 VIDEO", 170, -260, [me("Showadd")], color=TEAL, icon="Play",
                                       sound=True), 150, -260, 280, 58))
    children += [
        dialog("UnlockPanel", "UNLOCK THIS " + thing + "?", "It is paid from your level coins, at the price shown.", [
            dialog_button("Yes", "BUY IT", -140, [me("Yes")], color=GREEN, sound=sound),
            dialog_button("No", "NOT NOW", 140, [me("NO")], sound=sound)]),
        dialog("InsufficientCash", "NOT ENOUGH LEVEL COINS",
               "Finish levels to earn more" + (", or watch a video for +100." if kind == "car" else "."), [
                   dialog_button("OK", "OK", 0, [me("OK")], sound=sound)]),
        loading_cover(p + "/Loading", with_bar=(kind == "car")),
    ]
    screen = full(name, active=False, children=children)
    fields = {
        "type": comp, "mainMenu": "LevelsCanvas/" + back_to,
        ("vehicleSelection" if kind == "car" else "CharacterSelection"): p,
        "levelSelection": "LevelsCanvas/" + next_to, "loadingPanel": p + "/Loading", "price": p + "/Price",
        "lockedImage": p + "/Locked", "insufficientCashPanel": p + "/InsufficientCash",
        "unlockPanel": p + "/UnlockPanel", "buyButton": p + "/Buy", "leftArrow": p + "/Left",
        "rightArrow": p + "/Right", ("Cars" if kind == "car" else "Characters"): items, "prices": prices,
        "timeToLoad": 1, "Earning": p + "/Balance/Earning", "Cash": p + "/Price/Cash"}
    if kind == "car":
        fields["loadingBar"] = p + "/Loading/Bar"
        fields["loadingPercentageText"] = p + "/Loading/Percent"
    screen["components"].append(fields)
    return screen


def level_grid(p, comp, per_level):
    buttons = []
    for n in range(1, LEVEL_COUNT + 1):
        col, row = (n - 1) % 5, (n - 1) // 5
        x, y = -260 + 130 * col, 55 - 140 * row
        upright_x = -244 + 122 * col  # a little closer together on a narrow upright screen
        if per_level:
            calls = [call(p, comp, "LoadLevel", str(n)), call(p, comp, "selectlevel")]
        else:
            calls = [call(p, comp, "LoadLevel", str(n))]
        lock = {"name": "Lock", "components": [rect(stretch=True), {"type": "Image", "sprite": "RoundedPanel",
                                                                    "color": "#0D0F14B8", "raycastTarget": False}],
                "children": [image("Icon", "Lock", 0, -34, 36, 36, GOLD)]}
        # The number sits in the upper part of the tile and the padlock under it, clear of the digits.
        number = {"name": "Number", "components": [rect(0, 16, 0, -40, stretch=True), text_comp(str(n), 44)]}
        b = {"name": "Level%d" % n, "components": [
            rect(0, 0, 110, 120) if per_level else rect(x, y, 110, 120),
            {"type": "Image", "sprite": "RoundedPanel", "color": "#3A4150" if per_level else TEAL},
            {"type": "Button", "onClick": calls}] + ([{"type": "Kora_ButtonSound"}] if per_level else []),
            "children": [lock, number]}
        if per_level:
            # The open look is the slot's own colour: an open button drops its grey plate.
            b = {"name": "Slot%d" % n, "components": [rect(x, y, 110, 120), {
                "type": "Image", "sprite": "RoundedPanel", "color": TEAL, "raycastTarget": False}], "children": [b]}
        buttons.append(upright(b, upright_x, y, 106, 120))
    return buttons


def button_path(p, n, per_level):
    return p + ("/Slot%d/Level%d" % (n, n) if per_level else "/Level%d" % n)


def level_selection(name, back_to):
    p = "LevelsCanvas/" + name
    comp = "LevelSelection"
    me = lambda method: call(p, comp, method)
    children = title("CHOOSE A LEVEL", "Level 1 is open; finishing a level opens the next.") + [balance_box()]
    children += level_grid(p, comp, False)
    children += [
        button("Back", "BACK", 0, -250, [me("BackButton")], icon="ArrowLeft"),
        dialog("LockDialog", "LEVEL LOCKED", "Finish the level before it to open this one.", [
            dialog_button("OK", "OK", 0, [me("OkButtonClick")])]),
        loading_cover(p + "/Loading"),
    ]
    screen = full(name, active=False, children=children)
    screen["components"].append({
        "type": comp, "levelButton": [button_path(p, n, False) for n in range(1, LEVEL_COUNT + 1)],
        "loadingbar": p + "/Loading/Bar", "loadingPercentageText": p + "/Loading/Percent",
        "lockLevelPanel": p + "/LockDialog", "levelSelectionPanel": p, "previousPanel": "LevelsCanvas/" + back_to,
        "loading": p + "/Loading", "timeToLoad": 1})
    return screen


def level_selection_scenes(name, back_to):
    p = "LevelsCanvas/" + name
    comp = "Levelselection"
    me = lambda method: call(p, comp, method)
    children = title("CHOOSE A TRACK", "Ten tracks, each its own world; checkpoints add time.") + [balance_box()]
    children += level_grid(p, comp, True)
    children += [
        button("Back", "BACK", 0, -250, [me("BackButton")], icon="ArrowLeft", sound=True),
        dialog("LockDialog", "TRACK LOCKED", "Finish the track before it to open this one.", [
            dialog_button("OK", "OK", 0, [me("OkButtonClick")], sound=True)]),
        loading_cover(p + "/Loading", extra_components=[{
            "type": "LevelSceneLoader", "selection": p, "loadingBar": p + "/Loading/Bar",
            "loadingPercentageText": p + "/Loading/Percent"}]),
    ]
    screen = full(name, active=False, children=children)
    screen["components"].append({
        "type": comp, "levelButton": [button_path(p, n, True) for n in range(1, LEVEL_COUNT + 1)],
        "loading": p + "/Loading", "lockDialog": p + "/LockDialog", "LevelSelection": p,
        "MainMenu": "LevelsCanvas/" + back_to})
    return screen


# ---------------------------------------------------------------- 3D pieces

def cars():
    """Each car k is "LevelCars/Car<k>" (hidden); its first child is the stand the carousel moves to
    (0, 0.15, 0), and the car itself stands on it at the turntable's height."""
    out = []
    for k, (prefab, _, _) in enumerate(CARS):
        out.append({"name": "Car%d" % k, "active": False, "children": [
            {"name": "Stand", "position": [0, 0.15, 0], "children": [
                {"prefab": prefab, "name": prefab, "position": [0, 0.5, 0], "rotation": [0, 215, 0]}]}]})
    return {"name": "LevelCars", "components": [{"type": "ShowroomPieces"}], "children": out}


def mesh(name, kind, pos, scale, color, gloss=0.5):
    return {"name": name, "position": pos, "scale": scale,
            "components": [{"type": "MeshRenderer", "mesh": kind, "color": color, "gloss": gloss}]}


def drivers():
    out = []
    for k, (name, suit, helmet, _) in enumerate(DRIVERS):
        out.append({"name": "Driver%d" % k, "active": False, "position": [0, 0.45, 0], "rotation": [0, 200, 0], "scale": [0.85, 0.85, 0.85],
                    "children": [
                        mesh("LegL", "RoundedBox", [-0.16, 0.35, 0], [0.24, 0.7, 0.28], "#2B3140"),
                        mesh("LegR", "RoundedBox", [0.16, 0.35, 0], [0.24, 0.7, 0.28], "#2B3140"),
                        mesh("Body", "RoundedBox", [0, 1.05, 0], [0.62, 0.75, 0.38], suit, 0.7),
                        mesh("ArmL", "RoundedBox", [-0.42, 1.0, 0], [0.18, 0.62, 0.2], suit, 0.7),
                        mesh("ArmR", "RoundedBox", [0.42, 1.0, 0], [0.18, 0.62, 0.2], suit, 0.7),
                        mesh("Head", "Sphere", [0, 1.68, 0], [0.46, 0.46, 0.46], "#F2C9A0", 0.3),
                        mesh("Helmet", "Sphere", [0, 1.78, 0], [0.52, 0.36, 0.52], helmet, 0.8),
                        mesh("Visor", "RoundedBox", [0, 1.7, 0.2], [0.4, 0.12, 0.12], "#1B1F28", 0.9)]})
    return {"name": "LevelDrivers", "children": out}


# ---------------------------------------------------------------- the hub's side

ENTRANCE_ORDER = ["Play", "QuickPlay", "Levels", "Tracks", "Options", "Graphics", "GetCoins", "RateUs", "Exit"]


def relay_entrance(scene):
    canvas = next(o for o in scene["objects"] if o["name"] == "MenuCanvas")
    entrance = next(c for c in canvas["children"] if c["name"] == "Entrance")
    by_name = {c["name"]: c for c in entrance["children"]}
    template = by_name["QuickPlay"]
    for name, caption, method, icon in [("Levels", "LEVELS", "OpenOneScene", "Star"),
                                        ("Tracks", "TRACKS", "OpenPerLevel", "ArrowRight")]:
        b = json.loads(json.dumps(template))
        b["name"] = name
        for c in b["components"]:
            if c["type"] == "Image":
                c["color"] = TEAL
            if c["type"] == "Button":
                c["onClick"] = [call("LevelGames", "LevelGamesMenu", method)]
        for ch in b["children"]:
            for c in ch["components"]:
                if c["type"] == "Text":
                    c["text"] = caption
                if c["type"] == "Image":
                    c["sprite"] = icon
        by_name[name] = b
    ordered = [by_name[n] for n in ENTRANCE_ORDER] + [c for n, c in by_name.items() if n not in ENTRANCE_ORDER]
    for i, b in enumerate(ordered[:len(ENTRANCE_ORDER)]):
        for c in b["components"]:
            if c["type"] == "RectTransform":
                c["anchoredPosition"] = [48, 190 - 62 * i, 0]
                c["sizeDelta"] = [340, 54, 0]
    entrance["children"] = ordered


def hook_escape(scene):
    menu = next(o for o in scene["objects"] if o["name"] == "Menu")
    focus = next(c for c in menu["components"] if c["type"] == "Kora_MenuFocus")
    back = call("LevelGames", "LevelGamesMenu", "Back")
    if back not in focus["onBack"]:
        focus["onBack"].append(back)


def escape_buttons():
    """Dialogs' closing buttons first, then each panel's Back."""
    out = []
    for screen in ("LevelsOneScene", "LevelsPerLevel"):
        out += ["LevelsCanvas/%s/ExitDialog/Box/No" % screen, "LevelsCanvas/%s/SettingsDialog/Box/Close" % screen]
    for screen in ("CarsOneScene", "DriversOneScene", "CarsPerLevel"):
        out += ["LevelsCanvas/%s/InsufficientCash/Box/OK" % screen, "LevelsCanvas/%s/UnlockPanel/Box/No" % screen]
    for screen in ("LevelsOne", "TracksPerLevel"):
        out.append("LevelsCanvas/%s/LockDialog/Box/OK" % screen)
    for screen in ("LevelsOneScene", "LevelsPerLevel", "CarsOneScene", "DriversOneScene", "CarsPerLevel",
                   "LevelsOne", "TracksPerLevel"):
        out.append("LevelsCanvas/%s/Back" % screen)
    return out


def main():
    with open(SCENE) as f:
        scene = json.load(f)
    scene["objects"] = [o for o in scene["objects"] if o.get("name") not in GENERATED_ROOTS]
    relay_entrance(scene)
    hook_escape(scene)

    car_items = ["LevelCars/Car%d" % k for k in range(len(CARS))]
    car_prices = [price for _, _, price in CARS]
    driver_items = ["LevelDrivers/Driver%d" % k for k in range(len(DRIVERS))]
    driver_prices = [price for *_, price in DRIVERS]
    links = ["https://kora-rc.example/store/rate", "https://kora-rc.example/more"]
    panels = [
        game_screen("LevelsOneScene", "LEVELS", "One road, ten timed courses: finish fast, grab coins and stars.",
                    "CarsOneScene", links),
        game_screen("LevelsPerLevel", "TRACKS", "Ten tracks, one after another: beat the clock to the finish.",
                    "CarsPerLevel", links),
        carousel("CarsOneScene", "car", "LevelsOneScene", "DriversOneScene", "CHOOSE YOUR CAR",
                 "Buy cars with the coins your levels earn.", car_items, car_prices),
        carousel("DriversOneScene", "driver", "CarsOneScene", "LevelsOne", "CHOOSE YOUR DRIVER",
                 "Who holds the remote today?", driver_items, driver_prices),
        level_selection("LevelsOne", "DriversOneScene"),
        carousel("CarsPerLevel", "car", "LevelsPerLevel", "TracksPerLevel", "CHOOSE YOUR CAR",
                 "Buy cars with the coins your levels earn.", car_items, car_prices),
        level_selection_scenes("TracksPerLevel", "CarsPerLevel"),
    ]
    canvas = {"name": "LevelsCanvas", "components": [{"type": "Canvas", "sortOrder": 1}, rect()],
              "children": panels}
    names = [p["name"] for p in panels]
    game = {"name": "LevelGames", "components": [{
        "type": "LevelGamesMenu", "oneScenePanel": "LevelsCanvas/LevelsOneScene",
        "perLevelPanel": "LevelsCanvas/LevelsPerLevel", "panels": ["LevelsCanvas/" + n for n in names],
        "displays": ["LevelCars", "LevelDrivers"], "hubBalance": "MenuCanvas/Balance",
        "balanceTexts": ["LevelsCanvas/%s/Balance/Amount" % n for n in
                         ("LevelsOneScene", "LevelsPerLevel", "LevelsOne", "TracksPerLevel")],
        "escapeButtons": escape_buttons(), "covers": ["LevelsCanvas/%s/Loading" % n for n in names]}]}
    sounds = {"name": "LevelSounds", "components": [
        {"type": "AudioSource", "bus": "interface", "spatialBlend": 0, "priority": 0},
        {"type": "AudioScript", "clickClip": "Click", "levelCompleteClip": "LevelComplete",
         "levelFailedClip": "LevelFailed", "settingsClickClip": "Click"}]}
    ads = {"name": "AdsPlugin", "components": [{
        "type": "AdsPluginScript", "privacyPolicyLink": "https://kora.example/privacy",
        "termAndServicesLink": "https://kora.example/terms"}]}
    # Before the watermark, so it stays the last root (drawn over everything).
    at = next((i for i, o in enumerate(scene["objects"]) if o.get("name") == "Watermark"), len(scene["objects"]))
    scene["objects"][at:at] = [sounds, ads, cars(), drivers(), canvas, game]
    with open(SCENE, "w") as f:
        json.dump(scene, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
