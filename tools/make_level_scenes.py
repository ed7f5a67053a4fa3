#!/usr/bin/env python3
"""Writes the level scenes Level1 ... Level10 and the result scene "Game Over" (file GameOver.json).

    python3 tools/make_level_scenes.py          # rewrites content/scenes/Level*.json and GameOver.json

Each level is a timed course on a toy-town floor: a road of straight stretches and turns (sharper
and longer with every level), coins along it, star pickups, checkpoints that give 25 s, crash blocks
on the road, ramps from level 3, a gate that opens as the car comes near, and the finish. The scene
holds one ready-made copy of each carousel car (all inactive; LevelSceneSetup wakes the chosen one)
and a SmoothFollow camera. Standard library only; the output is committed beside this script.
"""

import json
import math
import os
import random

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCENES = os.path.join(ROOT, "content", "scenes")

CARS = ["Kora_SportsCar", "Kora_Buggy", "Kora_Van", "Kora_Police"]  # the carousel's order
ROAD_WIDTH = 12.0
ACCENT = "#FF8C14"
PANEL = "#0D0F14C7"
WHITE = "#FFFFFF"
OUTLINE = "#000000D9"
GOLD = "#FFC61A"


# ---------------------------------------------------------------- small builders

def rect(anchor_min, anchor_max, pivot, pos, size):
    return {"type": "RectTransform", "anchorMin": [anchor_min[0], anchor_min[1], 0],
            "anchorMax": [anchor_max[0], anchor_max[1], 0], "pivot": [pivot[0], pivot[1], 0],
            "anchoredPosition": [pos[0], pos[1], 0], "sizeDelta": [size[0], size[1], 0]}


def fill():
    return rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (0, 0))


def upright(o, rt):
    """Gives `o` a second placement, `rt` (a rect()), used while the screen is taller than wide."""
    o["components"].append(dict(rt, type="PortraitRect"))
    return o


def text(name, value, size, rt, color=WHITE, align="middleCenter", outline=3, active=True):
    o = {"name": name, "components": [rt, {"type": "Text", "text": value, "fontSize": size, "bold": True,
                                           "alignment": align, "color": color, "outlineWidth": outline,
                                           "outlineColor": OUTLINE}]}
    if not active:
        o["active"] = False
    return o


def image(name, sprite, color, rt, active=True, children=None, raycast=True):
    img = {"type": "Image", "sprite": sprite, "color": color}
    if not raycast:
        img["raycastTarget"] = False
    o = {"name": name, "components": [rt, img]}
    if not active:
        o["active"] = False
    if children:
        o["children"] = children
    return o


def call(target, method, component=None, argument=None):
    c = {"target": target, "method": method}
    if component:
        c["component"] = component
    if argument is not None:
        c["argument"] = argument
    return c


def button(name, label, rt, calls, color=ACCENT, font=30, sprite="RoundedPanel", icon=None):
    children = []
    if icon:
        children.append(image("Icon", icon, WHITE, rect((0, 0.5), (0, 0.5), (0, 0.5), (16, 0), (44, 44)),
                              raycast=False))
    if label:
        # Beside the icon when there is one, centred otherwise.
        children.append(text("Label", label, font, rect((0, 0), (1, 1), (0.5, 0.5), (22, 0), (-60, 0)) if icon else fill(),
                             outline=2))
    o = {"name": name, "components": [rt, {"type": "Image", "sprite": sprite, "color": color},
                                      {"type": "Button", "onClick": calls}, {"type": "Kora_ButtonSound"}]}
    if children:
        o["children"] = children
    return o


def mesh(name, shape, color, pos, scale, rot=None, **extra):
    r = {"type": "MeshRenderer", "mesh": shape, "color": color, "isStatic": True}
    r.update(extra)
    o = {"name": name, "position": list(pos), "scale": list(scale), "components": [r]}
    if rot:
        o["rotation"] = list(rot)
    return o


def volume(name, tag, pos, yaw, size, children=None):
    o = {"name": name, "tag": tag, "position": list(pos), "rotation": [0, yaw, 0],
         "components": [{"type": "BoxCollider", "isTrigger": True, "size": list(size)}]}
    if children:
        o["children"] = children
    return o


def r2(v):
    return round(v, 2)


# ---------------------------------------------------------------- the course

class Course:
    """A road as a polyline heading roughly along +Z; positions by distance along it."""

    def __init__(self, level):
        rng = random.Random(1000 + level)
        self.points = [(0.0, 0.0)]
        heading = 0.0
        segments = 3 + level
        for i in range(segments):
            length = rng.uniform(55, 85) + level * 3
            x, z = self.points[-1]
            rad = math.radians(heading)
            self.points.append((x + math.sin(rad) * length, z + math.cos(rad) * length))
            # Later levels turn harder; headings stay within +-90 so the road never crosses itself.
            turn = rng.choice([-1, 1]) * min(30 + level * 6, 90)
            if abs(heading + turn) > 90:
                turn = -turn
            heading += turn
        self.lengths = [math.dist(self.points[i], self.points[i + 1]) for i in range(len(self.points) - 1)]
        self.total = sum(self.lengths)

    def at(self, distance, side=0.0):
        """(x, z, yaw) at a distance along the road, `side` metres to the right."""
        d = max(0.0, min(distance, self.total - 0.01))
        for i, length in enumerate(self.lengths):
            if d <= length:
                (ax, az), (bx, bz) = self.points[i], self.points[i + 1]
                t = d / length
                yaw = math.degrees(math.atan2(bx - ax, bz - az))
                rx, rz = math.cos(math.radians(yaw)), -math.sin(math.radians(yaw))
                return ax + (bx - ax) * t + rx * side, az + (bz - az) * t + rz * side, yaw
            d -= length
        x, z = self.points[-1]
        return x, z, 0.0

    def distance_to_road(self, x, z):
        best = 1e9
        for (ax, az), (bx, bz) in zip(self.points, self.points[1:]):
            dx, dz = bx - ax, bz - az
            t = max(0.0, min(1.0, ((x - ax) * dx + (z - az) * dz) / (dx * dx + dz * dz)))
            best = min(best, math.dist((x, z), (ax + dx * t, az + dz * t)))
        return best


def road_objects(course):
    parts = []
    for i, ((ax, az), (bx, bz)) in enumerate(zip(course.points, course.points[1:])):
        length = course.lengths[i]
        yaw = math.degrees(math.atan2(bx - ax, bz - az))
        mid = ((ax + bx) / 2, (az + bz) / 2)
        parts.append(mesh("Stretch%d" % (i + 1), "Box", "#4A4E5A", (r2(mid[0]), 0.02, r2(mid[1])),
                          (ROAD_WIDTH, 0.04, r2(length)), (0, r2(yaw), 0), castShadows=False))
        # Kerbs on both sides, in the toy colours.
        for side, name in ((-1, "KerbL"), (1, "KerbR")):
            rx, rz = math.cos(math.radians(yaw)) * side * (ROAD_WIDTH / 2 + 0.4), -math.sin(math.radians(yaw)) * side * (ROAD_WIDTH / 2 + 0.4)
            parts.append(mesh("%s%d" % (name, i + 1), "Box", "#F5F5F5" if i % 2 else "#FF5A5A",
                              (r2(mid[0] + rx), 0.06, r2(mid[1] + rz)), (0.8, 0.12, r2(length)), (0, r2(yaw), 0),
                              castShadows=False))
    for i, (x, z) in enumerate(course.points[1:-1]):
        parts.append(mesh("Corner%d" % (i + 1), "Cylinder", "#4A4E5A", (r2(x), 0.021, r2(z)),
                          (ROAD_WIDTH, 0.02, ROAD_WIDTH), castShadows=False))
    return {"name": "Road", "children": parts}


def scenery(course, level, rng):
    things = []
    xs = [p[0] for p in course.points]
    zs = [p[1] for p in course.points]
    colours = ["#FF5A5A", "#FFC61A", "#2EC4B6", "#FF8C14", "#9B5DE5", "#4D96FF"]
    n = 0
    for _ in range(70):
        x = rng.uniform(min(xs) - 60, max(xs) + 60)
        z = rng.uniform(min(zs) - 40, max(zs) + 40)
        if course.distance_to_road(x, z) < ROAD_WIDTH + 6:
            continue
        n += 1
        if rng.random() < 0.55:  # a toy tree
            h = rng.uniform(3, 6)
            things.append({"name": "Tree%d" % n, "position": [r2(x), 0, r2(z)], "children": [
                mesh("Trunk", "Cylinder", "#8B5A2B", (0, h / 2, 0), (0.6, h / 2, 0.6)),
                mesh("Crown", "Sphere", rng.choice(["#3FA34D", "#5CC25A", "#2E8B57"]), (0, h + 1.2, 0),
                     (3.2, 3.2, 3.2))]})
        else:  # a toy block
            s = rng.uniform(2, 5)
            things.append(mesh("Block%d" % n, "RoundedBox", rng.choice(colours), (r2(x), r2(s / 2), r2(z)),
                               (r2(s), r2(s), r2(s)), (0, r2(rng.uniform(0, 90)), 0)))
    return {"name": "Scenery", "children": things}


def checkpoint(name, x, z, yaw):
    arch = [
        mesh("PostL", "Box", "#2EC4B6", (-ROAD_WIDTH / 2 - 0.6, 2, 0), (0.6, 4, 0.6)),
        mesh("PostR", "Box", "#2EC4B6", (ROAD_WIDTH / 2 + 0.6, 2, 0), (0.6, 4, 0.6)),
        mesh("Banner", "Box", "#2EC4B6", (0, 4.2, 0), (ROAD_WIDTH + 1.8, 0.8, 0.4), emissiveColor="#0B3B36"),
    ]
    return volume(name, "CheckPoint", (r2(x), 2, r2(z)), r2(yaw), (ROAD_WIDTH + 2, 4, 2),
                  [dict(o, position=[o["position"][0], o["position"][1] - 2, o["position"][2]]) for o in arch])


def crash_block(name, x, z, yaw):
    return volume(name, "gameover", (r2(x), 0.9, r2(z)), r2(yaw), (2.6, 1.8, 2.6), [
        mesh("Block", "Box", "#E63946", (0, 0, 0), (2.4, 1.6, 2.4), emissiveColor="#3A0A0E"),
        mesh("Stripe", "Box", "#FFFFFF", (0, 0.3, 0), (2.45, 0.3, 2.45)),
    ])


def coin(name, x, z):
    return {"name": name, "prefab": "Kora_Coin25", "tag": "coin", "position": [r2(x), 1.0, r2(z)]}


def star_pickup(name, x, z):
    return volume(name, "star", (r2(x), 1.4, r2(z)), 0, (1.8, 1.8, 1.8), [
        {"name": "Spin", "components": [{"type": "SimpleAnimation", "wrapMode": "loop", "clips": [
            {"name": "Spin", "curves": [{"path": "", "property": "localRotation.y",
                                         "keys": [{"time": 0, "value": 0}, {"time": 2, "value": 360}]}]}]}],
         "children": [mesh("Gem", "Sphere", GOLD, (0, 0, 0), (1.1, 1.1, 1.1), emissiveColor="#5A4000", gloss=0.9)]}])


def gate(x, z, yaw):
    bar_closed, bar_open = [0, 2.2, 0], [0, 7.5, 0]
    return {"name": "Gate1", "tag": "Gate1", "position": [r2(x), 0, r2(z)], "rotation": [0, r2(yaw), 0],
            "components": [{"type": "Animator", "enabled": False, "defaultState": "Open",
                            "states": [{"name": "Open", "clip": "GateOpen"}],
                            "clips": [{"name": "GateOpen", "curves": [
                                {"path": "Bar", "property": "localPosition", "ease": "easeInOut",
                                 "keys": [{"time": 0, "vector": bar_closed}, {"time": 1.2, "vector": bar_open}]}]}]}],
            "children": [
                mesh("PostL", "Box", "#FFC61A", (-ROAD_WIDTH / 2 - 0.8, 4, 0), (1, 8, 1)),
                mesh("PostR", "Box", "#FFC61A", (ROAD_WIDTH / 2 + 0.8, 4, 0), (1, 8, 1)),
                {"name": "Bar", "position": bar_closed, "children": [
                    mesh("Beam", "Box", "#E63946", (0, 0, 0), (ROAD_WIDTH + 0.6, 0.7, 0.5), isStatic=False),
                    mesh("Stripe1", "Box", "#FFFFFF", (-3, 0, 0), (1.2, 0.72, 0.52), isStatic=False),
                    mesh("Stripe2", "Box", "#FFFFFF", (3, 0, 0), (1.2, 0.72, 0.52), isStatic=False)]}]}


def finish(x, z, yaw):
    squares = []
    for i in range(8):
        for j in range(2):
            squares.append(mesh("Sq%d_%d" % (i, j), "Box", "#111111" if (i + j) % 2 else "#FFFFFF",
                                (-ROAD_WIDTH / 2 + 0.75 + i * 1.5, 4.6 + j * 0.7 - 2, 0), (1.5, 0.7, 0.3)))
    return volume("Finish", "FinishPoint", (r2(x), 2, r2(z)), r2(yaw), (ROAD_WIDTH + 2, 4, 3), [
        mesh("PostL", "Box", "#FFFFFF", (-ROAD_WIDTH / 2 - 0.6, 1, 0), (0.6, 6, 0.6)),
        mesh("PostR", "Box", "#FFFFFF", (ROAD_WIDTH / 2 + 0.6, 1, 0), (0.6, 6, 0.6)),
        mesh("Line", "Box", "#FFFFFF", (0, -1.97, 0), (ROAD_WIDTH, 0.02, 1.2), castShadows=False)] + squares)


def ramp(name, x, z, yaw):
    return {"name": name, "position": [r2(x), 0.55, r2(z)], "rotation": [-9, r2(yaw), 0],
            "components": [{"type": "BoxCollider", "size": [7, 0.4, 9]}], "layer": "Road",
            "children": [mesh("Visual", "Box", ACCENT, (0, 0, 0), (7, 0.4, 9))]}


def route(course):
    """The racing line for the headless autopilot: the road's centre, slower into the turns."""
    corners = []
    d = 0.0
    for i, length in enumerate(course.lengths[:-1]):
        d += length
        (ax, az), (bx, bz), (cx, cz) = course.points[i], course.points[i + 1], course.points[i + 2]
        turn = abs((math.degrees(math.atan2(cx - bx, cz - bz) - math.atan2(bx - ax, bz - az)) + 180) % 360 - 180)
        corners.append((d, turn))
    points, speeds = [], []
    d = 10.0
    while d < course.total:
        x, z, _ = course.at(d)
        points.append([r2(x), 0, r2(z)])
        speed = 75.0
        for at, turn in corners:
            if -6 <= at - d <= 28:  # braking into and through the turn
                speed = min(speed, 75.0 - turn * 0.45)
        speeds.append(round(speed))
        d += 8.0
    x, z, _ = course.at(course.total)
    points.append([r2(x), 0, r2(z)])
    speeds.append(40)
    return {"type": "LevelRoute", "points": points, "speedsKmh": speeds}


# ---------------------------------------------------------------- the interface

# An upright phone is 640-720 canvas units wide: the clock would cover SKIP and the coin box on the top
# row, so there it sits under that row and the rating stars, with the star pickups under it.
UPRIGHT_CLOCK_Y = -232


def hud_canvas(star_pickups):
    hud = "HUD"
    picked = []
    for k in range(star_pickups):
        pos = (-((star_pickups - 1) * 26) + k * 52, -134)
        slot = image("Slot%d" % (k + 1), "Star", "#0D0F1470", rect((0.5, 1), (0.5, 1), (0.5, 1), pos, (44, 44)),
                     raycast=False, children=[image("Picked", "Star", GOLD, fill(), active=False, raycast=False)])
        picked.append(upright(slot, rect((0.5, 1), (0.5, 1), (0.5, 1), (pos[0], UPRIGHT_CLOCK_Y - 74), (44, 44))))
    rating = []
    for k in range(3):
        pos = (-32 - (2 - k) * 66, -152)
        rating.append(image("Star%d" % (k + 1), "Star", "#0D0F1470", rect((1, 1), (1, 1), (1, 1), pos, (58, 58)),
                            raycast=False, children=[
                                image("Lit", "Star", GOLD, fill(), active=False, raycast=False),
                                {"name": "Sparkle", "components": [
                                    {"type": "ParticleSystem", "playOnAwake": False, "emissionRate": 0}]}]))
    controls = {"name": "Controls", "components": [fill()], "children": [
        image("SteerLeft", "RoundedPanel", "#0D0F14A0", rect((0, 0), (0, 0), (0, 0), (32, 32), (150, 150)), children=[
            image("Icon", "ArrowLeft", ACCENT, rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (-68, -68)), raycast=False)]),
        image("SteerRight", "RoundedPanel", "#0D0F14A0", rect((0, 0), (0, 0), (0, 0), (200, 32), (150, 150)), children=[
            image("Icon", "ArrowRight", ACCENT, rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (-68, -68)), raycast=False)]),
        image("Gas", "Pedal", ACCENT, rect((1, 0), (1, 0), (1, 0), (-32, 32), (128, 220)), children=[
            text("Label", "GAS", 26, rect((0, 0), (1, 0), (0.5, 0), (0, 14), (0, 40)), outline=2)]),
        image("Brake", "Pedal", ACCENT, rect((1, 0), (1, 0), (1, 0), (-176, 32), (128, 150)), children=[
            text("Label", "BRAKE", 26, rect((0, 0), (1, 0), (0.5, 0), (0, 14), (0, 40)), outline=2)]),
    ]}
    for name, which in (("SteerLeft", "Left"), ("SteerRight", "Right"), ("Gas", "Gas"), ("Brake", "Brake")):
        o = [c for c in controls["children"] if c["name"] == name][0]
        o["components"].append({"type": "Kora_TouchButton", "button": which, "pressedColor": [0.7, 0.7, 0.7, 1]})
    return {"name": "HudCanvas", "components": [{"type": "Canvas", "sortOrder": 0}, fill()], "children": [
        button("Pause", None, rect((0, 1), (0, 1), (0, 1), (32, -32), (88, 88)),
               [call(hud, "pauseFunction", "HudCameraScript")], sprite="Circle", icon=None) | {"children": [
                   image("Icon", "Pause", WHITE, rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (-52, -52)), raycast=False)]},
        button("Skip", "SKIP", rect((0, 1), (0, 1), (0, 1), (134, -40), (108, 72)),
               [call(hud, "skipLevelButtonClick", "HudCameraScript"),
                call("PauseCanvas/SkipDialog", "SetActive", "SceneObject", "true")], font=26, color="#9B5DE5"),
        upright(image("Time", "RoundedPanel", PANEL, rect((0.5, 1), (0.5, 1), (0.5, 1), (0, -60), (220, 64)), children=[
            text("Label", " 0 Sec", 40, fill())]),
            rect((0.5, 1), (0.5, 1), (0.5, 1), (0, UPRIGHT_CLOCK_Y), (220, 64))),
        button("Camera", "CAM", rect((0, 1), (0, 1), (0, 1), (32, -136), (88, 88)),
               [call(hud, "switchCameraFunction", "HudCameraScript")], font=24, color="#3A3F4B", sprite="Circle"),
        # The clock and the coin box stay under the banner the menu asks for (50 units high).
        image("Score", "RoundedPanel", PANEL, rect((1, 1), (1, 1), (1, 1), (-32, -64), (196, 76)), children=[
            image("Icon", "Coin", "#FFC83D", rect((0, 0.5), (0, 0.5), (0, 0.5), (12, 0), (52, 52)), raycast=False),
            text("Amount", "0", 40, rect((0, 0), (1, 1), (1, 0.5), (-14, 0), (-78, 0)), align="middleRight")]),
        {"name": "Rating", "components": [fill()], "children": rating},
        {"name": "StarsPicked", "components": [fill()], "children": picked},
        text("Three", "3", 170, rect((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (0, 60), (400, 220)), GOLD, outline=6, active=False),
        text("Two", "2", 170, rect((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (0, 60), (400, 220)), GOLD, outline=6, active=False),
        text("One", "1", 170, rect((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (0, 60), (400, 220)), GOLD, outline=6, active=False),
        controls,
    ]}


def pause_canvas(level):
    hud = "HUD"
    w, h = 440, 460
    panel = image("PausePanel", "", "#00000080", fill(), active=False, children=[
        image("Panel", "RoundedPanel", PANEL, rect((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (0, 0), (w, h)), children=[
            text("Title", "Paused", 44, rect((0, 1), (1, 1), (0.5, 1), (0, -22), (-40, 64))),
            text("Level", "Level %d" % level, 26, rect((0, 1), (1, 1), (0.5, 1), (0, -82), (-40, 36)), "#FFFFFFB0", outline=2),
            button("Resume", "Resume", rect((0.5, 1), (0.5, 1), (0.5, 1), (0, -130), (360, 64)),
                   [call(hud, "resumeFunction", "HudCameraScript")], icon="Play"),
            button("Restart", "Restart", rect((0.5, 1), (0.5, 1), (0.5, 1), (0, -210), (360, 64)),
                   [call(hud, "restart", "HudCameraScript")], icon="Restart"),
            button("Skip", "Skip level", rect((0.5, 1), (0.5, 1), (0.5, 1), (0, -290), (360, 64)),
                   [call(hud, "skipLevelButtonClick", "HudCameraScript"),
                    call("PauseCanvas/PausePanel", "SetActive", "SceneObject", "false"),
                    call("PauseCanvas/SkipDialog", "SetActive", "SceneObject", "true")], color="#9B5DE5"),
            button("Menu", "Main menu", rect((0.5, 1), (0.5, 1), (0.5, 1), (0, -370), (360, 64)),
                   [call(hud, "Menu", "HudCameraScript")], icon="Home"),
        ])])
    dialog = image("SkipDialog", "", "#000000A0", fill(), active=False, children=[
        image("Panel", "RoundedPanel", "#161A22F5", rect((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (0, 0), (520, 260)), children=[
            text("Title", "Skip this level?", 38, rect((0, 1), (1, 1), (0.5, 1), (0, -26), (-40, 60))),
            text("Note", "A skipped level earns nothing.", 22, rect((0, 1), (1, 1), (0.5, 1), (0, -90), (-40, 34)), "#FFFFFFB0", outline=2),
            button("Yes", "Yes", rect((0.5, 0), (0.5, 0), (0.5, 0), (-100, 30), (180, 64)),
                   [call(hud, "skipLevelyesButton", "HudCameraScript")], color="#9B5DE5"),
            button("No", "No", rect((0.5, 0), (0.5, 0), (0.5, 0), (100, 30), (180, 64)),
                   [call("PauseCanvas/SkipDialog", "SetActive", "SceneObject", "false"),
                    call(hud, "skipLevelNoButton", "HudCameraScript")]),
        ])])
    return {"name": "PauseCanvas", "components": [{"type": "Canvas", "sortOrder": 5}, fill()],
            "children": [panel, dialog]}


def loading_canvas():
    return {"name": "LoadingCanvas", "components": [{"type": "Canvas", "sortOrder": 20}, fill()], "children": [
        image("Loading", "", "#0D0F14F2", fill(), active=False, children=[
            text("Label", "Loading...", 48, rect((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (0, 0), (600, 90)))])]}


# ---------------------------------------------------------------- a level

def level_scene(level):
    rng = random.Random(77 + level)
    course = Course(level)
    L = course.total
    checkpoints = 1 if level <= 6 else 2
    crash_count = 2 + level * 2
    star_count = 3
    coin_rows = 6 + level
    # The time a steady drive at about 15 m/s needs, plus a margin that shrinks with the level;
    # the checkpoints' 25 s each are part of the budget, so the clock starts lower.
    budget = L / 15.0 + max(8.0, 24.0 - level * 2.0)
    # The count-down (4.9 s) runs on the clock too.
    start_time = round(max(budget - 25 * checkpoints, 20.0) + 5)

    objs = [
        {"name": "Look", "components": [{"type": "SceneLook", "fogStart": 160, "fogEnd": 520,
                                         "skyTop": [0.2, 0.45, 0.95, 1], "skyHorizon": [0.88, 0.93, 1, 1],
                                         "sunDirection": [0.4, -0.78, 0.35]}]},
        {"name": "Music", "components": [{"type": "AudioSource", "clip": "MusicFreeRoam", "bus": "music", "loop": True,
                                          "volume": 0.4, "spatialBlend": 0, "priority": 0}]},
    ]
    xs = [p[0] for p in course.points]
    zs = [p[1] for p in course.points]
    cx, cz = (min(xs) + max(xs)) / 2, (min(zs) + max(zs)) / 2
    sx, sz = max(xs) - min(xs) + 300, max(zs) - min(zs) + 300
    objs.append({"name": "Ground", "position": [r2(cx), -0.5, r2(cz)], "layer": "Road",
                 "components": [{"type": "BoxCollider", "size": [r2(sx), 1, r2(sz)]}],
                 "children": [mesh("Visual", "Box", "#7CCF5A", (0, 0, 0), (r2(sx), 1, r2(sz)), texture="Grass",
                                   tilingU=int(sx / 10), tilingV=int(sz / 10), castShadows=False)]})
    # Past the ground's edge a car would fall for ever while the clock ran: the fall ends the play as a
    # crash does.
    objs.append({"name": "OutOfBounds", "tag": "gameover", "position": [r2(cx), -12, r2(cz)],
                 "components": [{"type": "BoxCollider", "isTrigger": True, "size": [r2(sx) + 4000, 4, r2(sz) + 4000]}]})
    objs.append(road_objects(course))
    objs.append(scenery(course, level, rng))

    items = []
    # Coins: short rows along the road, swinging from side to side.
    for k in range(coin_rows):
        d = 40 + (L - 80) * k / max(1, coin_rows - 1)
        side = rng.choice([-3.5, 0.0, 3.5])
        for j in range(3):
            x, z, _ = course.at(d + j * 4, side)
            items.append(coin("Coin%d_%d" % (k + 1, j + 1), x, z))
    # Stars: harder to reach, near the road's edge.
    for k in range(star_count):
        d = L * (k + 1) / (star_count + 1) + 12
        x, z, _ = course.at(d, rng.choice([-4.5, 4.5]))
        items.append(star_pickup("Star%d" % (k + 1), x, z))
    # Checkpoints, evenly spread.
    for k in range(checkpoints):
        x, z, yaw = course.at(L * (k + 1) / (checkpoints + 1))
        items.append(checkpoint("CheckPoint%d" % (k + 1), x, z, yaw))
    # Crash blocks: on one side of the road, so there is always a way past.
    # Away from the turns (a car takes them wide or tight), the ramps, the checkpoints and the gate.
    corners, run = [], 0.0
    for length in course.lengths[:-1]:
        run += length
        corners.append(run)
    keep_clear = corners + [L * (k + 1) / (checkpoints + 1) for k in range(checkpoints)]
    ramps = [L * (k + 1) / (level // 3 + 1) - 20 for k in range(level // 3)] if level >= 3 else []
    used = []
    for k in range(crash_count):
        for _ in range(200):
            d = rng.uniform(45, L - 90)
            if (all(abs(d - u) > 16 for u in used) and all(abs(d - c) > 22 for c in keep_clear)
                    and all(not (r - 22 < d < r + 50) for r in ramps)):  # nor where a jump lands
                break
        else:
            continue
        used.append(d)
        x, z, yaw = course.at(d, rng.choice([-3.2, 3.2]))
        items.append(crash_block("Crash%d" % (k + 1), x, z, yaw))
    # Ramps from level 3.
    for k, d in enumerate(ramps):
        x, z, yaw = course.at(d)
        items.append(ramp("Ramp%d" % (k + 1), x, z, yaw))
    # The gate across the road before the finish, and its volume ahead of it.
    gx, gz, gyaw = course.at(L - 45)
    vx, vz, vyaw = course.at(L - 75)
    items.append(gate(gx, gz, gyaw))
    items.append(volume("GateVolume", "gate", (r2(vx), 2, r2(vz)), r2(vyaw), (ROAD_WIDTH + 2, 4, 2)))
    fx, fz, fyaw = course.at(L - 8)
    items.append(finish(fx, fz, fyaw))
    objs.append({"name": "Course", "components": [route(course)], "children": items})

    # The cars, one of each carousel car, side by side on the start line; LevelSceneSetup wakes one.
    sx0, sz0, syaw = course.at(6)
    cars = []
    for k, prefab in enumerate(CARS):
        cars.append({"name": "Car%d" % (k + 1), "prefab": prefab, "tag": "Player", "active": False,
                     "position": [r2(sx0), 0.6, r2(sz0)], "rotation": [0, r2(syaw), 0],
                     "components": [{"type": "GetPoints", "particle": "Effects/CoinBurst"},
                                    {"type": "PlayerTriger"}, {"type": "LevelCourse"}]})
    objs.append({"name": "Cars", "children": cars})
    # Templates: the parent is inactive so they never play here; a copy made at the root is active.
    objs.append({"name": "Effects", "active": False, "children": [
        {"name": "CoinBurst", "components": [
            {"type": "ParticleSystem", "playOnAwake": True, "looping": False, "duration": 1, "emissionRate": 0,
             "bursts": [{"time": 0, "count": 14}], "lifetime": 0.6, "startSpeed": 5, "startSize": 0.35,
             "endSize": 0.1, "startColor": "#FFD84AFF", "endColor": "#FF8C1400", "maxParticles": 20,
             "spreadAngle": 80, "direction": [0, 1, 0], "worldSpace": True, "additive": True, "sprite": "Soft"},
            {"type": "destroySceneObject", "timeToDestroy": 1.5}]}]})
    objs.append({"name": "LevelSetup", "components": [
        {"type": "LevelSceneSetup", "levelNumber": level, "cars": ["Cars/Car%d" % (k + 1) for k in range(len(CARS))]}]})
    bx, bz, _ = course.at(0, 0)
    back = math.radians(syaw)
    objs.append({"name": "Main Camera", "tag": "MainCamera",
                 "position": [r2(sx0 - math.sin(back) * 7), 2.6, r2(sz0 - math.cos(back) * 7)],
                 "rotation": [12, r2(syaw), 0],
                 "components": [{"type": "Camera", "fieldOfView": 60, "farClip": 700, "minHorizontalFov": 64}, {"type": "AudioListener"},
                                # Car number n of the camera is carousel index n (the stored "Vehicle"); the
                                # first car, index 0, is its default target.
                                {"type": "SmoothFollow", "distance": 7, "height": 2.8, "target": "Cars/Car1",
                                 "vehicles": ["Cars/Car%d" % (k + 1) for k in range(1, len(CARS))]},
                                # The HUD's camera button: close, the usual chase view (the start), high.
                                {"type": "LevelCameraViews", "distances": [4.5, 7, 11], "heights": [1.8, 2.8, 5.5]}]})

    hud = {"name": "HUD", "components": [{
        "type": "HudCameraScript",
        "pauseMenu": "PauseCanvas/PausePanel",
        "control": "HudCanvas/Controls",
        "three": "HudCanvas/Three", "two": "HudCanvas/Two", "one": "HudCanvas/One",
        "timeRemaning": "HudCanvas/Time/Label",
        "mytime": start_time,
        "Loading": "LoadingCanvas/Loading",
        "scoreshow": "HudCanvas/Score/Amount",
        "starsPick": ["HudCanvas/StarsPicked/Slot%d/Picked" % (k + 1) for k in range(star_count)],
        "stars": ["HudCanvas/Rating/Star%d/Lit" % (k + 1) for k in range(3)],
        "starparticles": ["HudCanvas/Rating/Star%d/Sparkle" % (k + 1) for k in range(3)],
        # Thresholds by coins: every coin is 10 points.
        "firstStarScore": 10 * coin_rows, "secondStarScore": 10 * coin_rows * 2 - 10,
        "thirdStarScore": 10 * coin_rows * 2 + 10 * (coin_rows // 2),
        "gateanim": "Course/Gate1",
    }]}
    objs.append(hud)
    objs.append({"name": "Keys", "components": [{"type": "LevelSceneKeys", "skipDialog": "PauseCanvas/SkipDialog"}]})
    objs += [hud_canvas(star_count), pause_canvas(level), loading_canvas()]
    comment = ("Level %d of the level scenes: a %d m course, %d s on the clock (+25 s at each of %d checkpoints), "
               "%d coins, %d stars, %d crash blocks; generated by tools/make_level_scenes.py."
               % (level, L, start_time, checkpoints, coin_rows * 3, star_count, crash_count))
    return {"comment": comment, "objects": objs}, course


# ---------------------------------------------------------------- the result scene

def game_over_scene():
    fgo = "Result"

    def banner(name, title, colour, note):
        return image(name, "RoundedPanel", colour, rect((0.5, 1), (0.5, 1), (0.5, 1), (0, -26), (580, 128)),
                     active=False, children=[
                         text("Title", title, 48, rect((0, 1), (1, 1), (0.5, 1), (0, -8), (-20, 66)), outline=4),
                         text("Note", note, 22, rect((0, 0), (1, 0), (0.5, 0), (0, 10), (-20, 32)), outline=2)])

    panel = image("Panel", "RoundedPanel", PANEL, rect((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (0, -20), (640, 560)), children=[
        banner("Crash", "CRASHED!", "#E63946", "You hit a block: no earning this time."),
        banner("TimeUp", "TIME UP!", "#FF8C14", "The clock ran out."),
        banner("LevelComplete", "LEVEL COMPLETE!", "#2EC4B6", "Well driven!"),
        text("EarningCaption", "Earning", 28, rect((0.5, 1), (0.5, 1), (0.5, 1), (0, -176), (400, 40)), "#FFFFFFB0", outline=2),
        image("EarningRow", "RoundedPanel", "#00000060", rect((0.5, 1), (0.5, 1), (0.5, 1), (0, -220), (320, 84)), children=[
            image("Icon", "Coin", "#FFC83D", rect((0, 0.5), (0, 0.5), (0, 0.5), (16, 0), (56, 56)), raycast=False),
            text("Amount", " $ 0", 48, rect((0, 0), (1, 1), (0.5, 0.5), (30, 0), (-80, 0)), GOLD)]),
        text("BalanceNote", "Level coins go to your level balance.", 20,
             rect((0.5, 1), (0.5, 1), (0.5, 1), (0, -314), (560, 30)), "#FFFFFF90", outline=2),
        # 24-point labels: at 26 "Restart" ran into its icon.
        button("Restart", "Restart", rect((0.5, 0), (0.5, 0), (0.5, 0), (-200, 120), (180, 72)),
               [call(fgo, "Restart", "FinalGameOver")], icon="Restart", font=24),
        button("Next", "Next", rect((0.5, 0), (0.5, 0), (0.5, 0), (0, 120), (180, 72)),
               [call(fgo, "Next", "FinalGameOver")], color="#2EC4B6", icon="Play", font=24),
        button("MainMenu", "Menu", rect((0.5, 0), (0.5, 0), (0.5, 0), (200, 120), (180, 72)),
               [call(fgo, "mainMenu", "FinalGameOver")], icon="Home", font=24),
        text("Hint", "Restart, next level, or back to the level games' menu", 20,
             rect((0.5, 0), (0.5, 0), (0.5, 0), (0, 40), (600, 30)), "#FFFFFF90", outline=2),
    ])
    # A long phone held upright is about 640 canvas units wide: the panel a little smaller there.
    panel["components"].append({"type": "PortraitRect", "anchorMin": [0.5, 0.5, 0], "anchorMax": [0.5, 0.5, 0],
                                "pivot": [0.5, 0.5, 0], "anchoredPosition": [0, -20, 0], "sizeDelta": [640, 560, 0],
                                "scale": 0.92})
    canvas = {"name": "ResultCanvas", "components": [{"type": "Canvas", "sortOrder": 0}, fill()], "children": [
        image("Backdrop", "Gradient", "#1D3557", fill(), raycast=False), panel]}
    return {"comment": "The result scene \"Game Over\" of the level scenes (file GameOver.json, mapped in "
                       "content/project.json \"sceneFiles\"); generated by tools/make_level_scenes.py.",
            "objects": [
                {"name": "Look", "components": [{"type": "SceneLook", "skyTop": [0.1, 0.2, 0.45, 1],
                                                 "skyHorizon": [0.45, 0.6, 0.9, 1]}]},
                {"name": "Main Camera", "tag": "MainCamera", "position": [0, 2, -6],
                 "components": [{"type": "Camera", "fieldOfView": 60}, {"type": "AudioListener"}]},
                {"name": "Result", "components": [{
                    "type": "FinalGameOver",
                    "crash": "ResultCanvas/Panel/Crash", "timeUp": "ResultCanvas/Panel/TimeUp",
                    "levelComplete": "ResultCanvas/Panel/LevelComplete",
                    "loading": "LoadingCanvas/Loading", "earningTxt": "ResultCanvas/Panel/EarningRow/Amount",
                    "NextButtonSkip": "ResultCanvas/Panel/Next"}]},
                {"name": "Keys", "components": [{"type": "LevelSceneKeys"}]},
                canvas, loading_canvas()]}


# ---------------------------------------------------------------- the scripted flows

def find(scene, path):
    objects = scene["objects"]
    o = None
    for part in path.split("/"):
        o = [c for c in objects if c["name"] == part][0]
        objects = o.get("children", [])
    return o


def spot(scene, path):
    x, y, z = find(scene, path)["position"]
    return "%g %g %g" % (x, max(y, 1.0), z)


def write_scripts(scenes):
    s1 = scenes[1]
    start = find(s1, "HUD")["components"][0]["mytime"]
    # 151 frames of 1/60 s have run when the car reaches the checkpoint; 48 more before the second check.
    after_checkpoint = int(start - 151 / 60 + 25)
    after_second_pass = int(start - 199 / 60 + 25)
    flows = {
        "level1_checkpoint_crash.txt": """# Level 1 by a test's hand (generated by tools/make_level_scenes.py with the course's positions):
#   kora --headless --scene Level1 --script content/scripts/level1_checkpoint_crash.txt
# The count-down holds back the on-screen controls; the checkpoint gives 25 s once and vanishes;
# the pause stops the clock; a crash block ends the play as "Crash" with no earning, and the
# result screen's main menu button goes back to the menu.
wait 2.2
expect-active HudCanvas/Three
expect-inactive HudCanvas/Controls
expect-pref MenuReturnPanel LevelsPerLevel
expect-pref Level 1
place Cars/Car1 {cp}
wait 0.3
expect-inactive Course/CheckPoint1
expect-text HudCanvas/Time/Label {t1}Sec
place Cars/Car1 {cp}
wait 0.8
expect-text HudCanvas/Time/Label {t2}Sec
wait 2.2
expect-active HudCanvas/Controls
click HudCanvas/Pause
expect-active PauseCanvas/PausePanel
expect-inactive HudCanvas/Controls
wait 1
click PauseCanvas/PausePanel/Panel/Resume
expect-inactive PauseCanvas/PausePanel
expect-active HudCanvas/Controls
# Escape pauses and resumes as well.
key Escape
expect-active PauseCanvas/PausePanel
key Escape
expect-inactive PauseCanvas/PausePanel
place Cars/Car1 {crash}
wait 0.3
expect-active ResultCanvas/Panel/Crash
expect-inactive ResultCanvas/Panel/TimeUp
expect-inactive ResultCanvas/Panel/LevelComplete
expect-text ResultCanvas/Panel/EarningRow/Amount $ 0
expect-pref GameOver Crash
expect-pref Earning 0
expect-pref TotalEarning 0
click ResultCanvas/Panel/MainMenu
wait 2.5
# Back in the menu on the scene-per-level game's own screen, not the hub's entrance.
wait 0.5
expect-active LevelsCanvas/LevelsPerLevel
expect-inactive MenuCanvas/Entrance
quit
""".format(cp=spot(s1, "Course/CheckPoint1"), crash=spot(s1, "Course/Crash1"), t1=after_checkpoint,
           t2=after_second_pass),
        "level4_skip.txt": """# Skipping level 4 unlocks level 5 (generated by tools/make_level_scenes.py):
#   kora --headless --scene Level4 --script content/scripts/level4_skip.txt   (stored UnlockedLevel 4)
# "No" (or Escape) goes back to the play; "Yes" goes to the result screen with no banner and no
# earning; Restart plays level 4 again.
wait 1
click HudCanvas/Skip
expect-active PauseCanvas/SkipDialog
click PauseCanvas/SkipDialog/Panel/No
expect-inactive PauseCanvas/SkipDialog
expect-inactive PauseCanvas/PausePanel
click HudCanvas/Skip
key Escape
expect-inactive PauseCanvas/SkipDialog
click HudCanvas/Skip
click PauseCanvas/SkipDialog/Panel/Yes
wait 0.3
expect-pref GameOver LevelSkipped
expect-pref UnlockedLevel 5
expect-inactive ResultCanvas/Panel/Crash
expect-inactive ResultCanvas/Panel/TimeUp
expect-inactive ResultCanvas/Panel/LevelComplete
expect-active ResultCanvas/Panel/Next
click ResultCanvas/Panel/Restart
wait 1
expect-active HudCanvas/Time
expect-pref Level 4
quit
""",
        "level9_next_to_10.txt": """# Level 9 finished, Next plays level 10; level 10 finished, the result screen has no Next
# (there is no level 11) and the main menu is the way on (generated by tools/make_level_scenes.py):
#   kora --headless --scene Level9 --script content/scripts/level9_next_to_10.txt   (stored UnlockedLevel 9)
wait 0.5
place Cars/Car1 {gate9}
wait 0.3
place Cars/Car1 {fin9}
wait 3.5
expect-active ResultCanvas/Panel/LevelComplete
expect-text ResultCanvas/Panel/EarningRow/Amount $ 300
expect-pref UnlockedLevel 10
expect-pref TotalEarning 300
expect-active ResultCanvas/Panel/Next
click ResultCanvas/Panel/Next
wait 1.5
expect-pref Level 10
expect-active HudCanvas/Time
place Cars/Car1 {fin10}
wait 3.5
expect-active ResultCanvas/Panel/LevelComplete
expect-inactive ResultCanvas/Panel/Next
expect-pref UnlockedLevel 11
expect-pref TotalEarning 600
# Escape is the result screen's way to the menu.
key Escape
expect-active LoadingCanvas/Loading
wait 2.5
quit
""".format(gate9=spot(scenes[9], "Course/GateVolume"), fin9=spot(scenes[9], "Course/Finish"),
           fin10=spot(scenes[10], "Course/Finish")),
    }
    for name, body in flows.items():
        with open(os.path.join(ROOT, "content", "scripts", name), "w") as f:
            f.write(body)


def write(name, scene):
    """One top-level object per line: the files stay small and a regenerated scene diffs by object."""
    path = os.path.join(SCENES, name + ".json")
    lines = [json.dumps(o, separators=(",", ":")) for o in scene["objects"]]
    with open(path, "w") as f:
        f.write("{\"comment\": %s,\n \"objects\": [\n  " % json.dumps(scene["comment"]))
        f.write(",\n  ".join(lines))
        f.write("\n]}\n")


def main():
    scenes = {}
    for level in range(1, 11):
        scene, course = level_scene(level)
        scenes[level] = scene
        write("Level%d" % level, scene)
        print("Level%d: %s" % (level, scene["comment"].split(": ", 1)[1].split("; generated")[0]))
    write("GameOver", game_over_scene())
    write_scripts(scenes)


if __name__ == "__main__":
    main()
