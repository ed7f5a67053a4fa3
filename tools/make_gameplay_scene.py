#!/usr/bin/env python3
"""Writes content/scenes/GamePlay.json: the one-scene level game with its ten levels.

Each level is a course laid out by a list of pieces (straights, curves, jumps over water) from a
start at the origin heading +Z. The script turns the pieces into road tiles, ramps, water hazards,
coins, stars, a gate and a finish arch, and into a racing line (points with the speed to hold)
that the headless autopilot follows. Run it again after changing a course:

    python3 tools/make_gameplay_scene.py
"""

import json
import math
import os
import random

OUT = os.path.join(os.path.dirname(__file__), "..", "content", "scenes", "GamePlay.json")

ROAD_COLOUR = "#5b5f6b"
KERB_COLOUR = "#f2f2f2"
WATER_COLOUR = "#2f8fe0"
RAMP_COLOUR = "#ff9a3c"
ACCENT = "#FF8C14"
PANEL = "#0D0F14D9"
DIM = "#0D0F14C7"

CARS = ["Kora_SportsCar", "Kora_Buggy", "Kora_Van", "Kora_Police"]

# ---------------------------------------------------------------- courses
# Pieces: ("straight", metres), ("curve", degrees (+ right), radius), ("jump", gap metres),
# ("hazards", [(metres along the next straight, side offset), ...]) applies to the next straight.
# Per level: width of the road, time limit (seconds), stars at fractions of the course, coins.
LEVELS = [
    dict(name="First Lap", width=12, time=26, pieces=[
        ("straight", 90), ("curve", 60, 40), ("straight", 70), ("curve", -60, 40), ("straight", 60)]),
    dict(name="Easy Bends", width=11, time=30, pieces=[
        ("straight", 60), ("curve", 90, 35), ("straight", 60), ("curve", -90, 35), ("straight", 50),
        ("curve", 45, 40), ("straight", 40)]),
    dict(name="First Jump", width=11, time=30, pieces=[
        ("straight", 70), ("jump", 7), ("straight", 50), ("curve", 70, 35), ("straight", 70),
        ("curve", -70, 35), ("straight", 40)]),
    dict(name="Barrels", width=10, time=33, pieces=[
        ("straight", 50), ("curve", -80, 30), ("hazards", [(25, -2.6), (50, 2.6)]), ("straight", 80),
        ("curve", 100, 30), ("straight", 50), ("jump", 8), ("straight", 50)]),
    dict(name="Lakeside", width=10, time=36, pieces=[
        ("straight", 60), ("curve", 120, 32), ("straight", 40), ("jump", 8), ("straight", 40),
        ("curve", -120, 32), ("hazards", [(30, 2.4), (60, -2.4)]), ("straight", 90)]),
    dict(name="Zig Zag", width=9, time=46, pieces=[
        ("straight", 50), ("curve", 70, 26), ("straight", 30), ("curve", -140, 26), ("straight", 30),
        ("curve", 140, 26), ("straight", 30), ("curve", -70, 26), ("hazards", [(20, 2.2), (42, -2.2)]),
        ("straight", 95), ("jump", 8), ("straight", 40)]),
    dict(name="Double Jump", width=9, time=41, pieces=[
        ("straight", 70), ("jump", 8), ("straight", 60), ("jump", 8), ("straight", 40), ("curve", 90, 30),
        ("hazards", [(20, -2.2), (45, 2.2), (70, -2.2)]), ("straight", 90), ("curve", -90, 30),
        ("straight", 50)]),
    dict(name="Hairpins", width=9, time=48, pieces=[
        ("straight", 60), ("curve", 170, 24), ("straight", 60), ("curve", -170, 24), ("straight", 70),
        ("jump", 8), ("straight", 40), ("curve", 90, 26), ("hazards", [(25, 2.0), (50, -2.0)]),
        ("straight", 70)]),
    dict(name="Long Way Round", width=8.5, time=56, pieces=[
        ("straight", 60), ("curve", 90, 28), ("hazards", [(25, -2.0), (55, 2.0)]), ("straight", 80),
        ("curve", 90, 28), ("straight", 70), ("jump", 8), ("straight", 40), ("curve", -120, 26),
        ("straight", 50), ("curve", 120, 26), ("hazards", [(20, 2.0), (45, -2.0), (70, 2.0)]),
        ("straight", 90)]),
    dict(name="Grand Finale", width=8, time=62, pieces=[
        ("straight", 60), ("jump", 8), ("straight", 40), ("curve", -100, 24), ("straight", 40),
        ("curve", 150, 24), ("hazards", [(20, -1.9), (45, 1.9), (70, -1.9)]), ("straight", 85),
        ("jump", 8.5), ("straight", 40), ("curve", -150, 24), ("straight", 40), ("curve", 100, 24),
        ("hazards", [(25, 1.9), (50, -1.9)]), ("straight", 70)]),
]

SPEED_STRAIGHT = 72   # km/h the racing line holds on straights
SPEED_JUMP = 68       # into a jump: fast enough to clear the water
RAMP_LENGTH = 8.0
RAMP_PITCH = 11.0     # degrees
LANDING_LENGTH = 12.0


def curve_speed(radius, degrees):
    # Tighter and longer bends are taken slower.
    v = 24 + radius * 1.0 - max(0, abs(degrees) - 90) * 0.06
    return max(26, min(SPEED_STRAIGHT, v))


def r3(v):
    return [round(x, 3) for x in v]


class Course:
    """Walks the pieces and records the road, features and racing line."""

    def __init__(self, width):
        self.x, self.z, self.yaw = 0.0, 0.0, 0.0   # yaw in degrees; 0 looks along +Z
        self.width = width
        self.tiles = []      # (centre x, z, yaw, length)
        self.joints = []     # (x, z) round fillers inside bends
        self.ramps = []      # (x, z, yaw) at the foot of a ramp
        self.waters = []     # (x, z, yaw, length)
        self.hazards = []    # (x, z)
        self.line = []       # (x, z, speed km/h)
        self.samples = []    # (x, z, yaw) every few metres along the road, for pickups
        self.length = 0.0
        self.pending_hazards = []

    def forward(self, yaw=None):
        a = math.radians(self.yaw if yaw is None else yaw)
        return math.sin(a), math.cos(a)

    def advance(self, d):
        fx, fz = self.forward()
        self.x += fx * d
        self.z += fz * d
        self.length += d

    def sample_to(self, d, step=3.0):
        n = max(1, int(d // step))
        for _ in range(n):
            self.advance(d / n)
            self.samples.append((self.x, self.z, self.yaw, self.length))

    def straight(self, d, speed=SPEED_STRAIGHT):
        fx, fz = self.forward()
        sx, sz = self.x, self.z
        self.tiles.append((sx + fx * d / 2, sz + fz * d / 2, self.yaw, d + 0.4))
        rx, rz = fz, -fx   # right of the heading
        for along, side in self.pending_hazards:
            self.hazards.append((sx + fx * along + rx * side, sz + fz * along + rz * side))
            # The racing line swerves to the other half of the road around each barrel.
            self.line.append((sx + fx * (along - 12) - rx * side * 0.9, sz + fz * (along - 12) - rz * side * 0.9,
                              speed * 0.7))
            self.line.append((sx + fx * along - rx * side * 1.1, sz + fz * along - rz * side * 1.1, speed * 0.7))
            self.line.append((sx + fx * (along + 6) - rx * side * 0.6, sz + fz * (along + 6) - rz * side * 0.6,
                              speed * 0.8))
        self.pending_hazards = []
        self.sample_to(d)
        self.line.append((self.x, self.z, speed))

    def curve(self, degrees, radius):
        arc = math.radians(abs(degrees)) * radius
        n = max(3, int(arc / 5))
        step_deg = degrees / n
        chord = 2 * radius * math.sin(math.radians(abs(step_deg)) / 2)
        speed = curve_speed(radius, degrees)
        for i in range(n):
            self.yaw += step_deg / 2
            fx, fz = self.forward()
            self.tiles.append((self.x + fx * chord / 2, self.z + fz * chord / 2, self.yaw, chord + 0.6))
            self.sample_to(chord, step=chord)
            self.yaw += step_deg / 2
            self.joints.append((self.x, self.z))
            self.line.append((self.x, self.z, speed))

    def jump(self, gap):
        # Ramp, water, landing slope; the line arrives fast and straight.
        fx, fz = self.forward()
        # The run-up: the last 20 m before the ramp at jump speed (the straight's end point is the
        # ramp's foot, so it is replaced, never visited twice).
        if self.line and math.hypot(self.line[-1][0] - self.x, self.line[-1][1] - self.z) < 0.5:
            self.line.pop()
        if not self.line or math.hypot(self.line[-1][0] - self.x, self.line[-1][1] - self.z) > 25:
            self.line.append((self.x - fx * 20, self.z - fz * 20, SPEED_JUMP))
        self.line.append((self.x, self.z, SPEED_JUMP))
        self.ramps.append((self.x, self.z, self.yaw))
        self.advance(RAMP_LENGTH)
        self.waters.append((self.x + fx * gap / 2, self.z + fz * gap / 2, self.yaw, gap))
        self.advance(gap)
        self.landing = (self.x, self.z, self.yaw)
        self.ramps.append(("landing", self.x, self.z, self.yaw))
        self.advance(LANDING_LENGTH)
        self.tiles.append((self.x - fx * 2, self.z - fz * 2, self.yaw, 4.4))
        self.line.append((self.x, self.z, SPEED_JUMP))


def build_course(plan):
    c = Course(plan["width"])
    c.tiles.append((0.0, -10.0, 0.0, 20.4))   # the start pad the car waits on
    c.line.append((0.0, 0.0, SPEED_STRAIGHT))
    for piece in plan["pieces"]:
        kind = piece[0]
        if kind == "straight":
            c.straight(piece[1])
        elif kind == "curve":
            c.curve(piece[1], piece[2])
        elif kind == "jump":
            c.jump(piece[1])
        elif kind == "hazards":
            c.pending_hazards = list(piece[1])
    return c


# ---------------------------------------------------------------- scene helpers

def box(name, pos, scale, colour, yaw=0.0, pitch=0.0, collider=False, texture=None, tiling=None, tag=None,
        trigger=False, layer=None, emissive=None, static=True, shadows=True, mesh="Box", alpha=None):
    renderer = {"type": "MeshRenderer", "mesh": mesh, "color": colour, "isStatic": static}
    if texture:
        renderer["texture"] = texture
    if tiling:
        renderer["tilingU"], renderer["tilingV"] = tiling
    if emissive:
        renderer["emissiveColor"] = emissive
    if not shadows:
        renderer["castShadows"] = False
    if alpha is not None:
        renderer["transparent"] = True
        renderer["alpha"] = alpha
    o = {"name": name, "position": r3(pos), "rotation": r3([pitch, yaw, 0])}
    comps = []
    if collider or trigger:
        col = {"type": "BoxCollider", "size": r3(scale)}
        if trigger:
            col["isTrigger"] = True
        comps.append(col)
    if collider or trigger:
        o["children"] = [{"name": "Visual", "scale": r3(scale), "components": [renderer]}]
    else:
        o["scale"] = r3(scale)
        comps.append(renderer)
    o["components"] = comps
    if tag:
        o["tag"] = tag
    if layer:
        o["layer"] = layer
    return o


def rect(amin, amax, pivot, pos, size):
    return {"type": "RectTransform", "anchorMin": [amin[0], amin[1], 0], "anchorMax": [amax[0], amax[1], 0],
            "pivot": [pivot[0], pivot[1], 0], "anchoredPosition": [pos[0], pos[1], 0],
            "sizeDelta": [size[0], size[1], 0]}


def fill():
    return rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (0, 0))


def centred(pos, size):
    return rect((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), pos, size)


def upright(o, r):
    """Gives `o` a second placement, `r` (a rect()), used while the screen is taller than wide."""
    o["components"].append(dict(r, type="PortraitRect"))
    return o


def text(name, value, size, r, colour="#FFFFFF", align="middleCenter", bold=True, active=True):
    o = {"name": name, "components": [r, {"type": "Text", "text": value, "fontSize": size, "bold": bold,
                                          "alignment": align, "color": colour, "outlineWidth": 3,
                                          "outlineColor": "#000000D9"}]}
    if not active:
        o["active"] = False
    return o


def image(name, sprite, colour, r, children=None, active=True, raycast=True):
    img = {"type": "Image", "sprite": sprite, "color": colour}
    if not raycast:
        img["raycastTarget"] = False
    o = {"name": name, "components": [r, img]}
    if children:
        o["children"] = children
    if not active:
        o["active"] = False
    return o


def call(method, argument=None, target="GameManager", component="GameManager"):
    c = {"target": target, "method": method, "component": component}
    if argument is not None:
        c["argument"] = argument
    return c


def button(name, r, calls, sprite="RoundedPanel", colour=ACCENT, label=None, icon=None, children=None,
           label_size=30, sound=False):
    """sound: the button clicks by itself (for the operations that play no click of their own)."""
    kids = list(children or [])
    if icon and label:
        # A labelled icon button: the icon above, its word below.
        icon_image = image("Icon", icon, "#FFFFFF", rect((0, 0.35), (1, 1), (0.5, 0.5), (0, -4), (0, -14)),
                           raycast=False)
        icon_image["components"][1]["preserveAspect"] = True
        kids.insert(0, icon_image)
        kids.append(text("Label", label, label_size, rect((0, 0), (1, 0.38), (0.5, 0.5), (0, 4), (0, 0))))
    elif icon:
        icon_image = image("Icon", icon, "#FFFFFF", rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (-36, -36)),
                           raycast=False)
        icon_image["components"][1]["preserveAspect"] = True
        kids.insert(0, icon_image)
    elif label:
        kids.append(text("Label", label, label_size, fill()))
    o = {"name": name, "components": [r, {"type": "Image", "sprite": sprite, "color": colour},
                                      {"type": "Button", "onClick": calls}] + ([{"type": "Kora_ButtonSound"}] if sound else [])}
    if kids:
        o["children"] = kids
    return o


def strike(name):
    # The strike-through mark over a sound or vibration button: a red bar across it.
    return {"name": name, "active": False, "components": [
        rect((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (0, 0), (84, 10)),
        {"type": "Image", "sprite": "Bar", "color": "#FF3B3B", "raycastTarget": False}],
        "rotation": [0, 0, 45]}


def canvas(name, order, children, active=True):
    o = {"name": name, "components": [{"type": "Canvas", "sortOrder": order}, centred((0, 0), (0, 0))],
         "children": children}
    if not active:
        o["active"] = False
    return o


def panel(name, title, rows, buttons, title_colour="#FFFFFF", size=(640, 520)):
    kids = [text("Title", title, 54, rect((0, 1), (1, 1), (0.5, 1), (0, -28), (0, 70)), title_colour)]
    kids += rows
    n = len(buttons)
    w = 170
    gap = 22
    total = n * w + (n - 1) * gap
    for i, (bname, icon, calls, colour) in enumerate(buttons):
        x = -total / 2 + w / 2 + i * (w + gap)
        kids.append(button(bname, rect((0.5, 0), (0.5, 0), (0.5, 0), (x, 36), (w, 110)), calls, colour=colour,
                           icon=icon, label=bname.upper(), label_size=24,
                           sound=all(c["component"] == "SceneObject" for c in calls)))  # the manager clicks its own
    box = image("Box", "RoundedPanel", PANEL, centred((0, 0), size), kids)
    # A long phone held upright is about 640 canvas units wide: the panel a little smaller there.
    box["components"].append(dict(centred((0, 0), size), type="PortraitRect", scale=0.92))
    return {"name": name, "active": False, "components": [fill(), {"type": "Image", "sprite": "White",
                                                                   "color": "#00000080"}],
            "children": [box]}


def result_row(name, caption, y, value_name):
    return {"name": name, "components": [rect((0, 1), (1, 1), (0.5, 1), (0, y), (-80, 56))], "children": [
        text("Caption", caption, 34, rect((0, 0), (0.5, 1), (0, 0.5), (0, 0), (0, 0)), "#C8D2E6", "middleLeft"),
        text(value_name, " 0", 40, rect((0.5, 0), (1, 1), (1, 0.5), (0, 0), (0, 0)), "#FFC83D", "middleRight")]}


# ---------------------------------------------------------------- level content

def star_visual():
    gold = "#FFD23F"
    glow = [1.0, 0.75, 0.1, 1]
    return [
        {"name": "PointsA", "rotation": [0, 0, 45], "scale": [0.9, 0.9, 0.25],
         "components": [{"type": "MeshRenderer", "mesh": "Box", "color": gold, "emissiveColor": glow}]},
        {"name": "PointsB", "scale": [0.9, 0.9, 0.25],
         "components": [{"type": "MeshRenderer", "mesh": "Box", "color": gold, "emissiveColor": glow}]},
    ]


def spin(seconds=2.0):
    return {"type": "Animator", "defaultState": "Spin", "states": [{"name": "Spin", "clip": "Spin", "loop": True}],
            "clips": [{"name": "Spin", "curves": [{"property": "localRotation", "keys": [
                {"time": 0, "vector": [0, 0, 0]}, {"time": seconds / 2, "vector": [0, 180, 0]},
                {"time": seconds, "vector": [0, 360, 0]}]}]}]}


def scenery(index, course):
    """Trees and hills around the course, kept clear of its road, ramps and water."""
    rng = random.Random(1000 + index)
    xs = [p[0] for p in course.samples]
    zs = [p[1] for p in course.samples]
    lo_x, hi_x, lo_z, hi_z = min(xs) - 60, max(xs) + 60, min(zs) - 60, max(zs) + 60
    # The road's samples skip the jumps: the ramps, water and landings count through their own spots.
    coarse = course.samples[::2] + [(x, z) for x, z, _ in course.line] + [(0.0, -10.0)]
    for x, z, yaw, length in course.waters:
        fx, fz = math.sin(math.radians(yaw)), math.cos(math.radians(yaw))
        for d in range(-int(length / 2) - 10, int(length / 2) + 16, 4):
            coarse.append((x + fx * d, z + fz * d))

    def clearance(x, z):
        return min(math.hypot(x - p[0], z - p[1]) for p in coarse)

    group = {"name": "Scenery", "children": []}
    crowns = ["#3f9e3a", "#58b947", "#2f7d32", "#7cc35a"]
    trees = 0
    for _ in range(400):
        if trees >= 70:
            break
        x, z = rng.uniform(lo_x, hi_x), rng.uniform(lo_z, hi_z)
        if clearance(x, z) < course.width / 2 + 7:
            continue
        h = rng.uniform(2.2, 4.0)
        r = rng.uniform(1.4, 2.4)
        group["children"].append({
            "name": f"Tree{trees}", "position": r3((x, 0, z)),
            "components": [{"type": "BoxCollider", "center": [0, h / 2, 0], "size": [0.6, h, 0.6]}],
            "children": [
                {"name": "Trunk", "position": [0, round(h / 2, 3), 0], "scale": [0.5, round(h, 3), 0.5],
                 "components": [{"type": "MeshRenderer", "mesh": "Cylinder", "color": "#8a5a34", "isStatic": True}]},
                {"name": "Crown", "position": [0, round(h + r * 0.6, 3), 0], "scale": [round(2 * r, 3)] * 3,
                 "components": [{"type": "MeshRenderer", "mesh": "Sphere", "color": rng.choice(crowns),
                                 "isStatic": True}]}]})
        trees += 1
    hills = 0
    for _ in range(200):
        if hills >= 8:
            break
        x, z = rng.uniform(lo_x - 60, hi_x + 60), rng.uniform(lo_z - 60, hi_z + 60)
        size = rng.uniform(30, 60)
        if clearance(x, z) < size / 2 + 20:
            continue
        group["children"].append({
            "name": f"Hill{hills}", "position": r3((x, -size * 0.3, z)),
            "scale": r3((size, size * 0.75, size * rng.uniform(0.8, 1.3))),
            "components": [{"type": "MeshRenderer", "mesh": "Sphere", "color": "#6fbf4f", "texture": "Grass",
                            "tilingU": 6, "tilingV": 6, "isStatic": True, "castShadows": False}]})
        hills += 1
    return group


def level_objects(index, plan, course):
    n = index + 1
    root = {"name": f"Level{n}", "active": False, "children": []}
    kids = root["children"]
    w = course.width
    road = {"name": "Road", "children": []}
    for i, (x, z, yaw, length) in enumerate(course.tiles):
        road["children"].append(box(f"Tile{i}", (x, 0.02, z), (w, 0.04, length), ROAD_COLOUR, yaw=yaw,
                                    texture="Asphalt", tiling=(1, max(1, round(length / 8))), shadows=False))
        # Kerbs along both edges: the road's shape reads from the chase camera.
        fx, fz = math.sin(math.radians(yaw)), math.cos(math.radians(yaw))
        rx, rz = fz, -fx
        for side, sname in ((1, "R"), (-1, "L")):
            road["children"].append(box(f"Kerb{i}{sname}", (x + rx * side * (w / 2 + 0.3), 0.06, z + rz * side * (w / 2 + 0.3)),
                                        (0.6, 0.12, length), KERB_COLOUR, yaw=yaw, texture="Kerb",
                                        tiling=(1, max(1, round(length / 2))), shadows=False))
    for i, (x, z) in enumerate(course.joints):
        road["children"].append(box(f"Joint{i}", (x, 0.021, z), (w, 0.04, w), ROAD_COLOUR, mesh="Cylinder",
                                    texture="Asphalt", shadows=False))
    kids.append(road)

    ramps = {"name": "Ramps", "children": []}
    pitch = RAMP_PITCH
    for i, r in enumerate(course.ramps):
        if r[0] == "landing":
            _, x, z, yaw = r
            fx, fz = math.sin(math.radians(yaw)), math.cos(math.radians(yaw))
            slope = 6.0
            rise = LANDING_LENGTH * math.sin(math.radians(slope))
            cx = x + fx * LANDING_LENGTH / 2
            cz = z + fz * LANDING_LENGTH / 2
            ramps["children"].append(box(f"Landing{i}", (cx, rise / 2 - 0.2, cz), (w, 0.4, LANDING_LENGTH + 0.2),
                                         RAMP_COLOUR, yaw=yaw, pitch=slope, collider=True, layer="Road"))
        else:
            x, z, yaw = r
            fx, fz = math.sin(math.radians(yaw)), math.cos(math.radians(yaw))
            rise = RAMP_LENGTH * math.sin(math.radians(pitch))
            cx = x + fx * RAMP_LENGTH / 2
            cz = z + fz * RAMP_LENGTH / 2
            ramps["children"].append(box(f"Ramp{i}", (cx, rise / 2 - 0.2, cz), (w, 0.4, RAMP_LENGTH + 0.2),
                                         RAMP_COLOUR, yaw=yaw, pitch=-pitch, collider=True, layer="Road"))
    if ramps["children"]:
        kids.append(ramps)

    hazards = {"name": "Hazards", "children": []}
    for i, (x, z, yaw, length) in enumerate(course.waters):
        hazards["children"].append(box(f"Water{i}", (x, 0.15, z), (w + 8, 0.3, length), WATER_COLOUR, yaw=yaw,
                                       trigger=True, tag="GameOver", alpha=0.85, shadows=False))
    for i, (x, z) in enumerate(course.hazards):
        barrel = {"name": f"Barrel{i}", "tag": "GameOver", "position": r3((x, 0.6, z)),
                  "components": [{"type": "BoxCollider", "size": [1.4, 1.2, 1.4], "isTrigger": True}],
                  "children": [
                      {"name": "Drum", "scale": [1.1, 0.6, 1.1],
                       "components": [{"type": "MeshRenderer", "mesh": "Cylinder", "color": "#E23B3B"}]},
                      {"name": "Band", "position": [0, 0.15, 0], "scale": [1.14, 0.12, 1.14],
                       "components": [{"type": "MeshRenderer", "mesh": "Cylinder", "color": "#FFFFFF"}]}]}
        hazards["children"].append(barrel)
    if hazards["children"]:
        kids.append(hazards)

    # Pickups: coins in short rows along the road, three stars spread over the course.
    pickups = {"name": "Pickups", "children": []}
    samples = course.samples
    total = course.length
    coin_at = [s for s in samples if 15 < s[3] < total - 20]
    coins = 0
    stride = max(1, len(coin_at) // 24)
    for k in range(0, len(coin_at), stride):
        x, z, yaw, dist = coin_at[k]
        if any(math.hypot(x - hx, z - hz) < 8 for hx, hz in course.hazards):
            continue
        if any(math.hypot(x - wx, z - wz) < wl / 2 + 6 for wx, wz, _, wl in course.waters):
            continue
        side = (-0.25, 0.0, 0.25, 0.0)[(k // stride // 4) % 4] * w
        rx, rz = math.cos(math.radians(yaw)), -math.sin(math.radians(yaw))
        x, z = x + rx * side, z + rz * side
        pickups["children"].append({
            "name": f"Coin{coins}", "tag": "coin", "position": r3((x, 0.9, z)),
            "components": [{"type": "BoxCollider", "size": [2.2, 1.8, 2.2], "isTrigger": True}, spin(1.6)],
            "children": [{"name": "Face", "rotation": [90, 0, 0], "scale": [0.9, 0.12, 0.9],
                          "components": [{"type": "MeshRenderer", "mesh": "Cylinder", "color": "#FFC83D",
                                          "emissiveColor": [0.4, 0.3, 0.0, 1], "gloss": 0.8}]}]})
        coins += 1
    for s_i, frac in enumerate((0.3, 0.6, 0.85)):
        target = frac * total
        x, z, yaw, _ = min(samples, key=lambda s: abs(s[3] - target))
        pickups["children"].append({
            "name": f"Star{s_i + 1}", "tag": "star", "position": r3((x, 1.3, z)),
            "components": [{"type": "BoxCollider", "size": [2.6, 2.4, 2.6], "isTrigger": True}, spin(2.4)],
            "children": star_visual()})
    kids.append(pickups)

    # Gate: a barrier arm over the road that lifts when the car enters the volume before it.
    gx, gz, gyaw, _ = min(samples, key=lambda s: abs(s[3] - (total - 45)))
    fx, fz = math.sin(math.radians(gyaw)), math.cos(math.radians(gyaw))
    rx, rz = fz, -fx
    post = (gx - rx * (w / 2 + 0.8), gz - rz * (w / 2 + 0.8))
    kids.append({"name": "GateTrigger", "tag": "gate", "position": r3((gx - fx * 18, 1.5, gz - fz * 18)),
                 "rotation": [0, round(gyaw, 3), 0],
                 "components": [{"type": "BoxCollider", "size": [w + 2, 3, 3], "isTrigger": True}]})
    kids.append({"name": "Gate", "position": r3((post[0], 0, post[1])), "rotation": [0, round(gyaw, 3), 0],
                 "children": [
                     {"name": "Post", "position": [0, 0.8, 0], "scale": [0.5, 1.6, 0.5],
                      "components": [{"type": "MeshRenderer", "mesh": "Box", "color": "#3A3F4B"}]},
                     {"name": "Arm", "tag": "Gate1", "position": [0, 1.5, 0],
                      "components": [{"type": "Animator", "enabled": False, "defaultState": "Open",
                                      "states": [{"name": "Open", "clip": "Open"}],
                                      "clips": [{"name": "Open", "curves": [{"property": "localRotation",
                                                                             "ease": "easeInOut", "keys": [
                                                                                 {"time": 0, "vector": [0, 0, 0]},
                                                                                 {"time": 1.2, "vector": [0, 0, 80]}]}]}]}],
                      "children": [{"name": "Bar", "position": [round(w / 2 + 0.8, 3), 0, 0],
                                    "scale": [round(w + 1.6, 3), 0.25, 0.25],
                                    "components": [{"type": "MeshRenderer", "mesh": "Box", "color": "#E23B3B",
                                                    "texture": "Kerb", "tilingU": 6, "tilingV": 1}]}]}]})

    # Finish: an arch with a chequered banner; the volume spans the road.
    fx_, fz_ = course.x, course.z
    fyaw = course.yaw
    finish = {"name": "FinishPoint", "tag": "FinishPoint", "position": r3((fx_, 2, fz_)),
              "rotation": [0, round(fyaw, 3), 0],
              "components": [{"type": "BoxCollider", "size": [w + 2, 4, 2], "isTrigger": True}],
              "children": [
                  {"name": "PostL", "position": [round(-w / 2 - 0.6, 3), 1, 0], "scale": [0.6, 6, 0.6],
                   "components": [{"type": "MeshRenderer", "mesh": "Box", "color": ACCENT}]},
                  {"name": "PostR", "position": [round(w / 2 + 0.6, 3), 1, 0], "scale": [0.6, 6, 0.6],
                   "components": [{"type": "MeshRenderer", "mesh": "Box", "color": ACCENT}]},
                  {"name": "Banner", "position": [0, 3.6, 0], "scale": [round(w + 1.8, 3), 1.2, 0.3],
                   "components": [{"type": "MeshRenderer", "mesh": "Box", "color": "#FFFFFF", "texture": "Checker",
                                   "tilingU": 8, "tilingV": 1}]},
                  {"name": "Line", "position": [0, -1.97, 0], "scale": [w, 0.03, 1.2],
                   "components": [{"type": "MeshRenderer", "mesh": "Box", "color": "#FFFFFF", "texture": "Checker",
                                   "tilingU": 8, "tilingV": 1, "castShadows": False}]}]}
    kids.append(finish)
    # Run-off past the finish so a fast car does not leave the road at once.
    fx2, fz2 = math.sin(math.radians(fyaw)), math.cos(math.radians(fyaw))
    road["children"].append(box("RunOff", (fx_ + fx2 * 15, 0.02, fz_ + fz2 * 15), (w, 0.04, 30), ROAD_COLOUR,
                                yaw=fyaw, texture="Asphalt", tiling=(1, 4), shadows=False))

    kids.append(scenery(index, course))
    kids.append({"name": "SpawnPoint", "position": [0, 0.6, -6], "rotation": [0, 0, 0]})
    # The racing line the headless autopilot follows (finish included, then the run-off).
    line = course.line + [(fx_ + fx2 * 20, fz_ + fz2 * 20, 30)]
    kids.append({"name": "Route", "components": [{"type": "LevelRoute",
                                                  "points": [r3((x, 0, z)) for x, z, _ in line],
                                                  "speedsKmh": [round(s, 1) for _, _, s in line]}]})
    return root, coins


# ---------------------------------------------------------------- the scene

def hud():
    # The top row stays under the height of the banner at the top of the screen (50 units).
    top_left = lambda x: rect((0, 1), (0, 1), (0, 1), (x, -56), (88, 88))
    # Sound and vibration under pause and reset: beside them they met the clock on a standing screen.
    second_row = lambda x: rect((0, 1), (0, 1), (0, 1), (x, -156), (88, 88))
    stars = []
    for i in range(3):
        x = -32 - i * 64
        # Dark outlines of the stars still to find: a pale one vanished against the sky.
        stars.append(image(f"Slot{i + 1}", "Star", "#0D0F1480", rect((1, 1), (1, 1), (1, 1), (x, -146), (56, 56)),
                           raycast=False))
    lit = []
    for i in range(3):
        x = -32 - (2 - i) * 64
        lit.append(image(f"Star{i + 1}", "Star", "#FFD23F", rect((1, 1), (1, 1), (1, 1), (x, -146), (56, 56)),
                         active=False, raycast=False))
    pedal = lambda name, anchor_x, pos, size, kind, label: {
        "name": name, "components": [rect((anchor_x, 0), (anchor_x, 0), (anchor_x, 0), pos, size),
                                     {"type": "Image", "sprite": "Pedal" if label else "RoundedPanel",
                                      "color": ACCENT if label == "GAS" else ("#5A6172" if label else "#0D0F14A0")},
                                     {"type": "Kora_TouchButton", "button": kind, "pressedColor": [0.7, 0.7, 0.7, 1]}],
        "children": [text("Label", label, 26, rect((0, 0), (1, 0), (0.5, 0), (0, 14), (0, 40)))] if label else [
            image("Icon", "ArrowLeft" if kind == "Left" else "ArrowRight", ACCENT,
                  rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (-68, -68)), raycast=False)]}
    return {"name": "GamePanel", "active": False, "components": [fill()], "children": [
        button("Pause", top_left(28), [call("PauseButton")], sprite="Circle", icon="Pause", sound=True),
        button("Reset", top_left(128), [call("ResetCarButton")], sprite="Circle", icon="ResetCar"),
        button("Sound", second_row(28), [call("SoundButton")], sprite="Circle", colour="#3A3F4B", icon="SoundOn", sound=True,
               children=[strike("OffLine")]),
        button("Vibrate", second_row(128), [call("VibrateButton")], sprite="Circle", colour="#3A3F4B", sound=True,
               children=[text("Glyph", "VIB", 24, fill()), strike("OffLine")]),
        # An upright phone is 640-720 units wide: there the clock would cover reset and the coin box,
        # so it sits under the two rows of buttons and the stars.
        upright(image("TimeBox", "RoundedPanel", DIM, rect((0.5, 1), (0.5, 1), (0.5, 1), (0, -60), (240, 80)), [
            text("Time", " 0Sec", 44, fill())], raycast=False), rect((0.5, 1), (0.5, 1), (0.5, 1), (0, -262), (240, 80))),
        image("CoinBox", "RoundedPanel", DIM, rect((1, 1), (1, 1), (1, 1), (-32, -56), (196, 76)), [
            image("Icon", "Coin", "#FFC83D", rect((0, 0.5), (0, 0.5), (0, 0.5), (12, 0), (52, 52)), raycast=False),
            text("Amount", "0", 40, rect((0, 0), (1, 1), (1, 0.5), (-14, 0), (-78, 0)), align="middleRight")],
              raycast=False),
        {"name": "Stars", "components": [fill()], "children": stars + lit},
        # Upright, the four pads close up a little so the steering and the brake do not meet.
        upright(pedal("SteerLeft", 0, (32, 32), (150, 150), "Left", None),
                rect((0, 0), (0, 0), (0, 0), (24, 32), (130, 150))),
        upright(pedal("SteerRight", 0, (200, 32), (150, 150), "Right", None),
                rect((0, 0), (0, 0), (0, 0), (166, 32), (130, 150))),
        upright(pedal("Gas", 1, (-32, 32), (128, 220), "Gas", "GAS"),
                rect((1, 0), (1, 0), (1, 0), (-24, 32), (128, 220))),
        upright(pedal("Brake", 1, (-180, 32), (128, 160), "Brake", "BRAKE"),
                rect((1, 0), (1, 0), (1, 0), (-168, 32), (128, 160))),
    ]}


def coin_pop_up():
    """The "+1" each coin shows under the coin box: a canvas of its own (a copy is made at the
    scene's root), rising and fading, gone after a second. The template stays inactive; the pickup
    wakes each copy."""
    rise = {"name": "Rise", "curves": [
        {"path": "Label", "component": "RectTransform", "property": "anchoredPosition.y", "ease": "easeOut",
         "keys": [{"time": 0, "value": -236}, {"time": 0.8, "value": -200}]},
        {"path": "Label", "component": "Text", "property": "color.a",
         "keys": [{"time": 0, "value": 1}, {"time": 0.45, "value": 1}, {"time": 0.8, "value": 0}]}]}
    label = text("Label", "+1", 40, rect((1, 1), (1, 1), (1, 1), (-40, -236), (120, 60)), "#FFD23F",
                 align="middleRight")
    o = canvas("CoinPopUp", 5, [label], active=False)
    o["components"] += [{"type": "SimpleAnimation", "clips": [rise]}, {"type": "Kora_SelfDestroy"}]
    return o


def start_animation():
    def pop(path, t0, t1, t2):
        return {"path": path, "property": "localScale", "ease": "easeOut", "keys": [
            {"time": 0, "vector": [0, 0, 0]}, {"time": t0, "vector": [0, 0, 0]},
            {"time": t0 + 0.25, "vector": [1.15, 1.15, 1.15]}, {"time": t0 + 0.4, "vector": [1, 1, 1]},
            {"time": t1, "vector": [1, 1, 1]}, {"time": t2, "vector": [0, 0, 0]}]}
    clip = {"name": "Intro", "curves": [pop("Ready", 0.1, 1.5, 1.7), pop("Three", 1.7, 2.1, 2.25),
                                        pop("Two", 2.25, 2.65, 2.8), pop("One", 2.8, 3.2, 3.35),
                                        pop("Go", 3.35, 3.9, 4.0)]}
    big = lambda name, value, colour: {**text(name, value, 120, centred((0, 80), (900, 160)), colour),
                                       "scale": [0, 0, 0]}
    title = text("Title", "LEVEL", 48, centred((0, -40), (1000, 70)), "#FFD23F")
    title["components"].append({"type": "LevelTitle"})
    return {"name": "StartAnimation", "active": False,
            "components": [fill(), {"type": "Animator", "defaultState": "Intro",
                                    "states": [{"name": "Intro", "clip": "Intro"}], "clips": [clip]}],
            "children": [big("Ready", "GET READY", "#FFFFFF"), big("Three", "3", ACCENT), big("Two", "2", ACCENT),
                         big("One", "1", ACCENT), big("Go", "GO!", "#7CFF6B"), title]}


def panels():
    pause = panel("PausePanel", "PAUSED", [], [
        ("Resume", "Play", [call("ResumeButton")], ACCENT),
        ("Restart", "Restart", [call("RestartButton")], "#3A3F4B"),
        ("Home", "Home", [call("HomeButton")], "#3A3F4B")], size=(640, 360))
    failed = panel("LevelFailedPanel", "LEVEL FAILED", [
        text("Hint", "Mind the water and the barrels, and beat the clock!", 28,
             rect((0, 1), (1, 1), (0.5, 1), (0, -120), (-60, 60)), "#C8D2E6")], [
        ("Restart", "Restart", [call("RestartButton")], ACCENT),
        ("Home", "Home", [call("HomeButton")], "#3A3F4B")], title_colour="#FF6B6B", size=(640, 380))
    complete = panel("LevelCompletePanel", "LEVEL COMPLETE", [
        result_row("EarningRow", "Earning", -120, "Value"),
        result_row("TimeRow", "Time left", -182, "Value"),
        result_row("CoinsRow", "Coins", -244, "Value"),
        result_row("ScoreRow", "Final score", -306, "Value")], [
        ("Next", "Play", [call("NextButton")], ACCENT),
        ("Restart", "Restart", [call("RestartButton")], "#3A3F4B"),
        ("Home", "Home", [call("HomeButton")], "#3A3F4B")], title_colour="#7CFF6B", size=(660, 540))
    loading = {"name": "LoadingPanel", "active": False,
               "components": [fill(), {"type": "Image", "sprite": "White", "color": "#0D0F14"}], "children": [
                   text("Title", "LOADING", 60, centred((0, 80), (800, 90))),
                   {"name": "Bar", "components": [centred((0, -20), (640, 34)),
                                                  {"type": "Slider", "minValue": 0, "maxValue": 100, "value": 0,
                                                   "wholeNumbers": True, "interactable": False,
                                                   "fillRect": "PanelCanvas/LoadingPanel/Bar/FillArea/Fill"}],
                    "children": [
                        image("Track", "Bar", "#FFFFFF30", fill(), raycast=False),
                        {"name": "FillArea", "components": [fill()], "children": [
                            image("Fill", "Bar", ACCENT, centred((0, 0), (0, 0)), raycast=False)]}]},
                   text("Percent", " 0%", 40, centred((0, -80), (400, 60)))]}
    rate = panel("RateUsPanel", "ENJOYING KORA RC?", [
        text("Ask", "Rate the game: it helps a lot!", 30, rect((0, 1), (1, 1), (0.5, 1), (0, -120), (-60, 60)),
             "#C8D2E6")], [
        ("Rate", "Star", [call("RateUsButton", "https://kora.example/store")], ACCENT),
        ("Later", "Close", [{"target": "PanelCanvas/RateUsPanel", "method": "SetActive", "component": "SceneObject",
                             "argument": "false"}], "#3A3F4B")], size=(640, 360))
    celebration = {"name": "LevelCompleteObject", "active": False, "components": [fill()], "children": [
        {**text("Banner", "FINISH!", 130, centred((0, 60), (1000, 180)), "#7CFF6B"),
         "components": [centred((0, 60), (1000, 180)),
                        {"type": "Text", "text": "FINISH!", "fontSize": 130, "bold": True,
                         "alignment": "middleCenter", "color": "#7CFF6B", "outlineWidth": 4,
                         "outlineColor": "#000000D9"},
                        {"type": "SimpleAnimation", "clip": "Pulse", "wrapMode": "loop"}]}]}
    return [pause, failed, complete, rate, celebration, loading]


def dump_object(o, depth):
    """One object per line, its children below it: small diffs, and a file a person can scan."""
    pad = " " * depth
    compact = lambda v: json.dumps(v, separators=(",", ":"))
    if "children" not in o:
        return pad + compact(o)
    head = {k: v for k, v in o.items() if k != "children"}
    body = ",\n".join(dump_object(c, depth + 1) for c in o["children"])
    return pad + compact(head)[:-1] + ',"children":[\n' + body + "\n" + pad + "]}"


def main():
    objects = [
        {"name": "Look", "components": [{"type": "SceneLook", "fogStart": 140, "fogEnd": 520,
                                         "skyTop": [0.22, 0.46, 0.95, 1], "skyHorizon": [0.88, 0.92, 1, 1],
                                         "sunDirection": [0.4, -0.8, 0.35]}]},
        {"name": "Ground", "position": [0, -0.5, 150], "layer": "Road",
         "components": [{"type": "BoxCollider", "size": [1200, 1, 1200]}],
         "children": [{"name": "Visual", "scale": [1200, 1, 1200],
                       "components": [{"type": "MeshRenderer", "mesh": "Box", "color": "#7ccf5a", "isStatic": True,
                                       "texture": "Grass", "tilingU": 120, "tilingV": 120,
                                       "castShadows": False}]}]},
        # Past the ground's edge a car would fall for ever while the clock ran: the fall ends the play
        # as a hazard does.
        {"name": "OutOfBounds", "tag": "GameOver", "position": [0, -12, 150],
         "components": [{"type": "BoxCollider", "size": [6000, 4, 6000], "isTrigger": True}]},
    ]
    level_records = []
    coin_counts = []
    for i, plan in enumerate(LEVELS):
        course = build_course(plan)
        root, coins = level_objects(i, plan, course)
        coin_counts.append(coins)
        objects.append(root)
        level_records.append({"levelName": plan["name"], "level": f"Level{i + 1}",
                              "spawnPoint": f"Level{i + 1}/SpawnPoint", "FinishPoint": f"Level{i + 1}/FinishPoint",
                              "levelTime": plan["time"]})

    cars = {"name": "Cars", "children": []}
    for name in CARS:
        cars["children"].append({"name": name, "prefab": name, "active": False, "position": [0, 0.6, -6],
                                 "components": [{"type": "GetPoints", "particle": "Effects/CoinBurst",
                                                 "coin25": "CoinPopUp"}]})
    objects.append(cars)
    objects.append({"name": "Effects", "children": [
        # The burst template stays active (out of sight below the ground) so its copies play at once.
        {"name": "CoinBurst", "position": [0, -50, 0], "components": [
            {"type": "ParticleSystem", "looping": False, "duration": 0.5, "emissionRate": 0,
             "bursts": [{"time": 0, "count": 18}], "lifetime": 0.6, "startSpeed": 5, "startSize": 0.22,
             "startColor": [1, 0.85, 0.2, 1], "startColor2": [1, 1, 0.6, 1], "endColor": [1, 0.8, 0.2, 0],
             "gravity": 1, "spreadAngle": 70, "additive": True, "sprite": "Spark"}]}]})
    objects.append(coin_pop_up())
    objects.append({"name": "VehicleCam", "position": [0, 3, -14], "rotation": [10, 0, 0],
                    "components": [{"type": "Kora_VehicleCamera", "highwayCam": False, "distance": 7,
                                    "height": 2.8, "heightOffset": 0.9, "minimumFOV": 55, "maximumFOV": 70,
                                    "rotationDamping": 3.5, "heightDamping": 3}],
                    "children": [{"name": "Main Camera", "tag": "MainCamera",
                                  "components": [{"type": "Camera", "minHorizontalFov": 64, "fieldOfView": 55,
                                                  "nearClip": 0.2, "farClip": 700}, {"type": "AudioListener"}]}]})
    objects.append({"name": "BackGroundMusic", "active": False, "components": [
        {"type": "AudioSource", "clip": "MusicFreeRoam", "bus": "music", "loop": True, "volume": 0.45,
         "spatialBlend": 0, "priority": 0, "playOnAwake": True}]})
    objects.append({"name": "Sounds", "components": [
        {"type": "AudioSource", "bus": "interface", "spatialBlend": 0, "priority": 0},
        {"type": "AudioScript", "clickClip": "Click", "levelCompleteClip": "LevelComplete",
         "levelFailedClip": "LevelFailed", "settingsClickClip": "Click"}]})
    objects.append({"name": "AdsPlugin", "components": [{"type": "AdsPluginScript",
                                                         "privacyPolicyLink": "https://kora.example/privacy",
                                                         "termAndServicesLink": "https://kora.example/terms"}]})
    objects.append(canvas("GameCanvas", 0, [hud(), start_animation()]))
    objects.append(canvas("PanelCanvas", 10, panels()))
    objects.append({"name": "GameManager", "components": [
        {"type": "LevelKeys"},
        {"type": "GameManager",
         "levels": level_records,
         "cars": [f"Cars/{c}" for c in CARS],
         "levelCompleteObject": "PanelCanvas/LevelCompleteObject",
         "vehicleCam": "VehicleCam",
         "gamePanel": "GameCanvas/GamePanel",
         "pausePanel": "PanelCanvas/PausePanel",
         "levelFailedPanel": "PanelCanvas/LevelFailedPanel",
         "levelCompletePanel": "PanelCanvas/LevelCompletePanel",
         "loadingPanel": "PanelCanvas/LoadingPanel",
         "rateUsPanel": "PanelCanvas/RateUsPanel",
         "startAnimator": "GameCanvas/StartAnimation",
         "backGroundMusic": "BackGroundMusic",
         "soundOffLine": "GameCanvas/GamePanel/Sound/OffLine",
         "vibrateOffLine": "GameCanvas/GamePanel/Vibrate/OffLine",
         "timeRemainingText": "GameCanvas/GamePanel/TimeBox/Time",
         "loadingPercentageText": "PanelCanvas/LoadingPanel/Percent",
         "earningText": "PanelCanvas/LevelCompletePanel/Box/EarningRow/Value",
         "finalTime": "PanelCanvas/LevelCompletePanel/Box/TimeRow/Value",
         "finalScoreText": "PanelCanvas/LevelCompletePanel/Box/ScoreRow/Value",
         "totalCoinsCollectedText": "PanelCanvas/LevelCompletePanel/Box/CoinsRow/Value",
         "coinsCollectedText": "GameCanvas/GamePanel/CoinBox/Amount",
         "levelCompleteTime": 1.5,
         "levelFailedTime": 1.5,
         "starsPick": [f"GameCanvas/GamePanel/Stars/Star{i + 1}" for i in range(3)],
         "loadingBar": "PanelCanvas/LoadingPanel/Bar"}]})
    with open(OUT, "w") as f:
        f.write('{"comment": "Written by tools/make_gameplay_scene.py; edit the script, not this file.",\n')
        f.write(' "objects": [\n')
        f.write(",\n".join(dump_object(o, 1) for o in objects))
        f.write("\n ]}\n")
    print(f"wrote {os.path.normpath(OUT)}: {len(LEVELS)} levels, coins per level {coin_counts}")


if __name__ == "__main__":
    main()
