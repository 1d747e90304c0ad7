#!/usr/bin/env python3
"""Makes the example drama's art, sound, video and scene files.

Everything under examples/drama/ that is not hand-written story text comes
from here: pictures drawn with ImageMagick, music, ambience and effects from
sox, the voice line from espeak-ng, the short video from ffmpeg, the two
characters (one skeleton per format, drawn as simple shapes), the particle
effect, the scene file of every chapter (JSON that tbsd packs at build time)
and the staging commands inside the chapters (ids starting "st-", replaced on
every run; the rest of a chapter is left as it is); and the same for the small
landscape drama beside it (examples/landscape).

    tools/drama_assets/make_drama_assets.py [--out examples/drama] [--landscape-out examples/landscape]

Run it again after changing it and commit what it wrote; the build needs none
of these programs.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

CANVAS_W, CANVAS_H = 720, 1280
FONT = "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf"


def run(*args, **kw):
    subprocess.run([str(a) for a in args], check=True, stdout=subprocess.DEVNULL, **kw)


def im(out, *args):
    """One ImageMagick drawing, written as an 8-bit RGBA PNG without metadata."""
    run("convert", *args, "-strip", "-depth", "8", "-define", "png:color-type=6", out)


# --------------------------------------------------------------------------
# Records in the tbsd JSON shape. Every record of a type carries all of the
# type's members (a file holds one member list per type).

NODE = "Kestrova.Player.Scene2DNodes."


def rec(type_name, fields, **values):
    out = {"$type": type_name}
    for name, default in fields:
        out[name] = values.pop(name, default)
    if values:
        raise KeyError(f"{type_name} has no {sorted(values)}")
    return out


def image(id, path, layer, x, y, w, h, blend=0, r=1.0, g=1.0, b=1.0, a=1.0):
    return rec(NODE + "ImageNode+Description",
               [("id", id), ("path", path), ("layer", layer), ("x", float(x)), ("y", float(y)), ("w", float(w)),
                ("h", float(h)), ("blendMode", blend), ("r", r), ("g", g), ("b", b), ("a", a)])


def scroll(id, path, layer, x, y, w, h, speedx=0.0, speedy=0.0, scalex=1.0, scaley=1.0):
    return rec(NODE + "ImageScrollNode+Description",
               [("id", id), ("path", path), ("layer", layer), ("x", float(x)), ("y", float(y)), ("w", float(w)),
                ("h", float(h)), ("blendMode", 0), ("r", 1.0), ("g", 1.0), ("b", 1.0), ("a", 1.0),
                ("speedx", speedx), ("speedy", speedy), ("perspx", 0.0), ("perspy", 0.0), ("scalex", scalex),
                ("scaley", scaley)])


def text(id, value, layer, size=32, r=1.0, g=1.0, b=1.0, variable=None):
    return rec(NODE + "TextNode+Description",
               [("id", id), ("text", value), ("fontSize", size), ("r", r), ("g", g), ("b", b), ("a", 1.0),
                ("alignment", 1), ("layer", layer), ("variable", variable)])


def group(id, x, y, scale, children):
    return rec(NODE + "TransformNode+Description",
               [("id", id), ("x", float(x)), ("y", float(y)), ("scale", float(scale)), ("children", children)])


def variants(id, name, values):
    return rec(NODE + "VariantsNode+Description",
               [("id", id), ("name", name), ("values", {"$dict": [[k, v] for k, v in values]})])


def sequence(id, frames, loop=1):
    return rec(NODE + "SequenceNode+Description",
               [("id", id),
                ("frames", [rec(NODE + "SequenceNode+Frame", [("node", n), ("delay", float(d))]) for n, d in frames]),
                ("loop", loop)])


def breath(id, target, heightmap):
    return rec(NODE + "Legacy.BreathNode+Description",
               [("id", id), ("target", target), ("heightmap", heightmap), ("weightRX", 0.01), ("weightRY", 0.02),
                ("speedR", 0.8), ("weightGX", 0.0), ("weightGY", 0.0), ("speedG", 1.0), ("weightBX", 0.0),
                ("weightBY", 0.0), ("speedB", 1.0), ("weightAX", 0.0), ("weightAY", 0.0), ("speedA", 1.0)])


def camera_alpha(id, targets, scale_from, alpha_from, scale_to, alpha_to):
    return rec(NODE + "Legacy.CameraAlphaNode+Description",
               [("id", id), ("targets", targets), ("scaleFrom", scale_from), ("scaleAlphaFrom", alpha_from),
                ("scaleTo", scale_to), ("scaleAlphaTo", alpha_to)])


def particles(id, path, atlas, emitter, layer, x, y, scale=1.0):
    return rec(NODE + "ParticlesNode+Description",
               [("id", id), ("path", path), ("atlasPath", atlas), ("emitter", emitter), ("layer", layer),
                ("x", float(x)), ("y", float(y)), ("scale", float(scale)), ("rotation", 0.0)])


def video(id, path, layer, x, y, w, h):
    return rec(NODE + "VideoNode+Description",
               [("id", id), ("path", path), ("layer", layer), ("loop", 1), ("x", float(x)), ("y", float(y)),
                ("w", float(w)), ("h", float(h)), ("r", 1.0), ("g", 1.0), ("b", 1.0), ("a", 1.0),
                ("separateAlpha", 0)])


def dragonbones(id, path, armature, layer, animation, interaction=None):
    # No atlas paths: the node derives NAME_tex.json from NAME_ske.json and finds
    # the page beside it. Listed atlas paths would take each atlas's imagePath as a
    # path in the content as it stands, and the editor writes it relative to the atlas.
    return rec(NODE + "DragonbonesNode+Description",
               [("id", id), ("path", path), ("atlasPaths", None), ("armature", armature), ("layer", layer),
                ("animation", animation), ("interaction", interaction)])


def draggable(bone, limit, area):
    """A bone the reader can pull within `limit` units, wobbling back; taken
    inside the box `area` (x, y, w, h: its centre from the bone, and its size)."""
    x, y, w, h = area
    return rec(NODE + "DragonbonesNode+Description+Interaction",
               [("bone", bone), ("limitX", float(limit)), ("limitY", float(limit)), ("limitR", 0.3),
                ("wobbleFactor", 0.91), ("wobbleSpeed", 0.06), ("weight", 1.0), ("interactRadius", 0.0),
                ("interactArea", rec(NODE + "DragonbonesNode+Description+Interaction+Area",
                                     [("x", float(x)), ("y", float(y)), ("w", float(w)), ("h", float(h))])),
                ("drawBorder", 0)])


def spine(id, path, atlas, layer, skin, animation):
    return rec(NODE + "SpineNode+Description",
               [("id", id), ("path", path), ("atlasPath", atlas), ("layer", layer), ("skin", skin),
                ("animation", animation)])


def db_variants(id, target, slots):
    """Per slot, each display and the variable values that show it."""
    def when(name, value, negative=False):
        condition = rec(NODE + "DragonbonesVariantsNode+Condition",
                        [("negative", int(negative)), ("name", name), ("values", [value])])
        return rec(NODE + "DragonbonesVariantsNode+Conditions", [("conditions", [condition])])
    table = {"$dict": [[slot, {"$dict": [[display, when(*rule)] for display, rule in displays]}]
                       for slot, displays in slots]}
    return rec(NODE + "DragonbonesVariantsNode+Description",
               [("id", id), ("dragonbonesID", target), ("slots", table), ("animations", None)])


def db_skin(id, target, path):
    return rec(NODE + "DragonbonesSkinNode+Description",
               [("id", id), ("dragonbonesID", target), ("path", path), ("atlasPaths", None)])


def db_anchor(id, target, bone, scale=1.0):
    return rec(NODE + "DragonbonesAnchorNode+Description",
               [("id", id), ("dragonbonesID", target), ("bone", bone), ("scale", float(scale))])


def db_tags(id, target, tags, ignore=None):
    return rec(NODE + "Legacy.DragonbonesTagsNode+Description",
               [("id", id), ("dragonbonesID", target), ("tags", tags), ("ignoreSlots", ignore)])


def spine_skin(id, target, skin):
    return rec(NODE + "SpineSkinNode+Description", [("id", id), ("spineID", target), ("skin", skin)])


def animation_node(id, target, animation, track=1, weight=1.0, speed=1.0, mix=0.2, loop=True):
    return rec(NODE + "AnimationNode+Description",
               [("id", id), ("targetID", target), ("animation", animation), ("track", track),
                ("weight", float(weight)), ("speed", float(speed)), ("mix", float(mix)), ("loop", int(loop))])


def anchor(id, layer, x, y, scale=1.0):
    return rec(NODE + "AnchorNode+Description",
               [("id", id), ("layer", layer), ("x", float(x)), ("y", float(y)), ("scale", float(scale))])


def layer(name, influence):
    return rec("Kestrova.Player.Scene2D.LayerDescription", [("name", name), ("influence", influence)])


def scene_file(descriptions, width=CANVAS_W, height=CANVAS_H):
    return rec("Kestrova.Player.Drama.Scene2DData",
               [("width", width), ("height", height),
                ("layers", [layer("back", 0.4), layer("middle", 0.8), layer("front", 1.0), layer("fx", 1.0)]),
                ("descriptions", descriptions)])


# --------------------------------------------------------------------------
# Commands the chapters stage the scene with.

CMD = "Kestrova.Player.Commands."


def cmd(type_name, id, t, fields=(), **values):
    return rec(CMD + type_name, [("id", "st-" + id), ("startTime", float(t))] + list(fields), **values)


def add(id, t, obj, desc, condition=""):
    return cmd("Scene2D.AddObject", id, t, [("objectID", obj), ("descriptionID", desc), ("condition", condition)])


def move(id, t, obj, x, y, time=0.0, scale=1.0, easing=0):
    return cmd("Scene2D.MoveObjectXY", id, t, [("objectID", obj), ("time", float(time)), ("easing", easing),
                                               ("x", float(x)), ("y", float(y)), ("scale", float(scale))])


def camera(id, t, x, y, scale, time=0.0, easing=0):
    return cmd("Scene2D.MoveCameraXY", id, t, [("time", float(time)), ("easing", easing), ("x", float(x)),
                                               ("y", float(y)), ("scale", float(scale))])


def object_transition(id, t, obj, kind, out=0, time=0.6):
    return cmd("Scene2D.ObjectTransition", id, t, [("objectID", obj), ("time", time), ("type", kind),
                                                   ("outTransition", out)])


def colour(id, t, obj, r, g, b, saturation=1.0, time=0.5):
    return cmd("Scene2D.SetObjectColor", id, t, [("objectID", obj), ("r", r), ("g", g), ("b", b),
                                                 ("saturation", saturation), ("time", time)])


def camera_colour(id, t, layers, r, g, b, saturation=1.0, time=0.5):
    return cmd("Scene2D.CameraColor", id, t, [("layers", layers), ("r", r), ("g", g), ("b", b),
                                              ("saturation", saturation), ("time", time)])


def flip(id, t, obj):
    return cmd("Scene2D.FlipObject", id, t, [("objectID", obj)])


def animate(id, t, obj, animation):
    return cmd("Scene2D.AnimateObject", id, t, [("objectID", obj), ("animation", animation), ("time", 0.0)])


def set_vars(id, t, obj, pairs):
    return cmd("Scene2D.SetObjectVars", id, t, [("objectID", obj), ("variables", {"$dict": [list(p) for p in pairs]})])


def shake(id, t, layers, amount, time=0.4):
    return cmd("Scene2D.ShakeCamera", id, t, [("layers", layers), ("amountX", amount), ("amountY", amount),
                                              ("time", time)])


def scene_transition(kind, id, t, time=0.8, **extra):
    fields = [("time", time), ("easing", 0)]
    if kind == "Fade":
        fields += [("r", 0.0), ("g", 0.0), ("b", 0.0)]
    elif kind == "Mask":
        fields += [("maskTexture", extra.pop("mask")), ("soft", 0.2)]
    elif kind == "Shader":
        fields += [("name", extra.pop("name"))]
    return cmd("SceneTransition." + kind, id, t, fields, **extra)


def move_to(id, t, obj, target, anchor=None, time=0.0, easing=0):
    return cmd("Scene2D.MoveObjectID", id, t, [("objectID", obj), ("time", float(time)), ("easing", easing),
                                               ("targetID", target), ("anchor", anchor)])


def follow(id, t, obj, target, anchor=None, time=0.0):
    return cmd("Scene2D.FollowObject", id, t, [("objectID", obj), ("targetID", target), ("anchor", anchor),
                                               ("time", float(time))])


def remove(id, t, obj):
    return cmd("Scene2D.RemoveObject", id, t, [("objectID", obj)])


def to_front(id, t, obj):
    return cmd("Scene2D.PushObjectFront", id, t, [("objectID", obj)])


def clickable(id, t, obj, next_id):
    return cmd("Scene2D.SetObjectClickable", id, t, [("objectID", obj), ("nextID", next_id)])


def camera_on(id, t, target, anchor=None, scale=None, time=0.0, easing=0):
    """The camera onto an object (or a point of it); with a scale, zoomed so."""
    fields = [("time", float(time)), ("easing", easing), ("targetID", target), ("anchor", anchor)]
    if scale is None:
        return cmd("Scene2D.MoveCameraID", id, t, fields)
    return cmd("Scene2D.MoveCameraIDS", id, t, fields + [("scale", float(scale))])


def camera_rest(id, t, time=0.0, easing=0):
    """The camera back at rest (no target: the scene's own view)."""
    return cmd("Scene2D.MoveCamera", id, t, [("time", float(time)), ("easing", easing)])


def move_home(id, t, obj, time=0.0, easing=0):
    """An object back at its place of origin, at its own size."""
    return cmd("Scene2D.MoveObject", id, t, [("objectID", obj), ("time", float(time)), ("easing", easing)])


def camera_follow(id, t, target, anchor=None, time=0.0):
    return cmd("Scene2D.CameraFollow", id, t, [("targetID", target), ("anchor", anchor), ("time", float(time))])


def burst(id, t, path, atlas, emitter, layer, x, y, scale=1.0):
    return cmd("Scene2D.Particles", id, t, [("path", path), ("atlasPath", atlas), ("emitter", emitter),
                                            ("layer", layer), ("x", float(x)), ("y", float(y)),
                                            ("scale", float(scale)), ("rotation", 0.0)])


def full_video(id, t, path, layer):
    return cmd("Scene2D.Video", id, t, [("path", path), ("layer", layer)])


def stop(kind, id, t, fade=None):
    """Audio.StopBGM / StopAmbient (with a fade), StopAllSFX / StopAllVoices."""
    fields = [("fadeTime", float(fade))] if fade is not None else [("name", None)]
    return cmd("Audio." + kind, id, t, fields)


def bgm(id, t, name):
    return cmd("Audio.PlayBGM", id, t, [("name", name), ("fadeTime", 0.5)])


def ambient(id, t, name):
    return cmd("Audio.PlayAmbient", id, t, [("name", name), ("fadeTime", 0.5)])


def sfx(id, t, name):
    return cmd("Audio.PlaySFX", id, t, [("name", name)])


def voice(id, t, name):
    return cmd("Audio.PlayVoice", id, t, [("name", name)])


# --------------------------------------------------------------------------
# Pictures.

def make_pictures(out):
    img = os.path.join(out, "images")
    os.makedirs(img, exist_ok=True)
    # A sky that scrolls, a room in front of it and a window frame.
    # A rainy sky (it tiles sideways as it scrolls): grey clouds and faint streaks.
    streaks = sum([["-draw", f"line {x},{y} {x - 3},{y + 8}"]
                   for x, y in [(10, 14), (34, 60), (52, 22), (70, 96), (88, 44), (106, 10), (120, 70), (22, 104),
                                (60, 112), (96, 116)]], [])
    im(os.path.join(img, "sky.png"), "-size", "128x128", "gradient:#6f7f96-#c3c8cf",
       "-fill", "#9aa3b0c0", "-draw", "ellipse 64,14 40,9 0,360",
       "-fill", "#e6e9eec0", "-draw", "ellipse 30,40 18,7 0,360", "-draw", "ellipse 90,80 22,8 0,360",
       "-stroke", "#ffffff60", "-strokewidth", "1", *streaks)
    # The room (drawn at a quarter of the screen's size): a wall with a
    # window whose panes are cut out, so the sky shows through them; the
    # café's name board under the menu bar's strip; the bezel the video plays
    # in; a wooden floor.
    im(os.path.join(img, "room.png"), "-size", "180x320", "xc:#c9a27a", "-alpha", "set",
       "(", "-size", "33x74", "xc:black", ")", "-geometry", "+22+64", "-compose", "DstOut", "-composite",
       "(", "-size", "33x74", "xc:black", ")", "-geometry", "+63+64", "-compose", "DstOut", "-composite",
       "-compose", "Over", "-fill", "#6b4a34", "-draw", "rectangle 14,56 103,63", "-draw", "rectangle 14,138 103,145",
       "-draw", "rectangle 14,56 21,145", "-draw", "rectangle 96,56 103,145", "-draw", "rectangle 55,56 62,145",
       "-fill", "#8a6a50", "-draw", "rectangle 10,146 107,150",
       "-fill", "#d9b35a", "-draw", "rectangle 48,28 132,48", "-fill", "#4a3324", "-draw", "rectangle 49,29 131,47",
       "-fill", "#222226", "-draw", "rectangle 108,58 175,103", "-fill", "#000000", "-draw", "rectangle 112,62 171,99",
       "-fill", "#5a3d2b", "-draw", "rectangle 0,220 180,320", "-fill", "#4a3122", "-draw", "rectangle 0,220 180,223")
    # The street (same scale): a row of houses with lit windows and a shop
    # with an awning above the pavement; the sky shows above the roofs.
    houses = [(0, 96, 48, "#8c5b4a"), (48, 70, 44, "#b28c5e"), (92, 112, 46, "#6d7890"), (138, 84, 42, "#9a6f7f")]
    draw = []
    for x, top, w, colour in houses:
        draw += ["-fill", colour, "-draw", f"rectangle {x},{top} {x + w - 1},215",
                 "-fill", "#3b2f2f", "-draw", f"polygon {x - 2},{top} {x + w + 1},{top} {x + w // 2},{top - 14}"]
        for wy in range(top + 12, 176, 26):
            for wx in range(x + 7, x + w - 12, 16):
                lit = "#ffd98a" if (wx // 16 + wy // 26) % 3 else "#44506a"
                draw += ["-fill", lit, "-draw", f"rectangle {wx},{wy} {wx + 8},{wy + 12}"]
    # The crowd Ai hurries into: passers-by under umbrellas on the far side of the pavement.
    for x, colour, brolly in [(52, "#4a4550", "#2d4b73"), (86, "#5a4d5f", "#7a2f3a"), (146, "#3f4a5a", "#3c6e3c"),
                              (170, "#4d4040", "#2a2a30")]:
        draw += ["-fill", colour, "-draw", f"rectangle {x - 3},196 {x + 3},212",
                 "-fill", "#d8b49a", "-draw", f"circle {x},193 {x},190",
                 "-fill", brolly, "-draw", f"ellipse {x},188 9,5 180,360",
                 "-fill", "#2a2a30", "-draw", f"line {x},188 {x},196"]
    im(os.path.join(img, "street.png"), "-size", "180x320", "xc:none", *draw,
       "-fill", "#c84b31", "-draw", "polygon 92,176 138,176 134,186 96,186",
       "-fill", "#2a2a30", "-draw", "rectangle 98,188 132,215",
       "-fill", "#9c968c", "-draw", "rectangle 0,212 180,232", "-fill", "#77726a", "-draw", "rectangle 0,212 180,214",
       "-fill", "#4c4c54", "-draw", "rectangle 0,232 180,320")
    # Episode thumbnails in the season list's tile shape.
    im(os.path.join(img, "thumb_ep1.png"), "-size", "300x130", "gradient:#6f7f96-#c3c8cf",
       "-fill", "#c9a27a", "-draw", "rectangle 0,0 299,14", "-draw", "rectangle 0,106 299,129",
       "-draw", "rectangle 0,0 40,129", "-draw", "rectangle 260,0 299,129",
       "-fill", "#6b4a34", "-draw", "rectangle 40,14 260,20", "-draw", "rectangle 40,100 260,106",
       "-draw", "rectangle 40,14 46,106", "-draw", "rectangle 254,14 260,106", "-draw", "rectangle 147,14 153,106",
       "-fill", "#ffffffc0", "-draw", "ellipse 100,44 36,10 0,360", "-draw", "ellipse 205,62 30,8 0,360",
       "-fill", "#d9577a", "-draw", "polygon 186,129 226,129 218,96 194,96",
       "-fill", "#f2c9a8", "-draw", "circle 206,84 206,72", "-fill", "#4a2c20", "-draw", "ellipse 206,78 13,8 180,360",
       "-fill", "#3a4f7a", "-draw", "rectangle 82,96 118,129",
       "-fill", "#e8b892", "-draw", "circle 100,84 100,72", "-fill", "#1e1e1e", "-draw", "ellipse 100,78 13,8 180,360")
    im(os.path.join(img, "thumb_ep2.png"), "-size", "300x130", "gradient:#f3b37a-#6a5a9a",
       "-fill", "#ffffffa0", "-draw", "ellipse 70,30 40,9 0,360",
       "-fill", "#3b2f3f", "-draw", "polygon 0,130 0,70 40,70 40,50 90,50 90,80 150,80 150,40 200,40 200,75 "
       "260,75 260,60 300,60 300,130",
       "-fill", "#ffd98a", *sum([["-draw", f"rectangle {x},{y} {x + 7},{y + 9}"]
                                 for x, y in [(12, 84), (58, 62), (104, 92), (164, 52), (180, 88), (226, 90),
                                              (276, 74)]], []))
    im(os.path.join(img, "glow.png"), "-size", "64x64", "radial-gradient:#ffe9a8-#000000")
    # A soft shadow for the multiply blend: white (no change) at every edge.
    im(os.path.join(img, "shadow.png"), "-size", "64x32", "xc:white", "-fill", "#404060",
       "-draw", "ellipse 32,16 22,8 0,360", "-blur", "0x4")
    im(os.path.join(img, "lamp.png"), "-size", "32x48", "xc:none", "-fill", "#d8b04a",
       "-draw", "polygon 4,20 28,20 22,4 10,4", "-fill", "#333333", "-draw", "rectangle 14,20 18,46")
    for i, colour in enumerate(["#e0406080", "#e04060c0", "#e04060ff", "#e04060c0"]):
        size = 16 + 4 * i
        im(os.path.join(img, f"heart{i}.png"), "-size", "32x32", "xc:none", "-fill", colour,
           "-draw", f"circle {16 - size // 4},12 {16 - size // 4 + size // 4},12",
           "-draw", f"circle {16 + size // 4},12 {16 + size // 4 + size // 4},12",
           "-draw", f"polygon {16 - size // 2},14 {16 + size // 2},14 16,{14 + size // 2 + 2}")
    im(os.path.join(img, "mood_happy.png"), "-size", "32x32", "xc:none", "-fill", "#ffd23c",
       "-draw", "circle 16,16 16,2", "-fill", "#000000", "-draw", "circle 11,12 11,14", "-draw", "circle 21,12 21,14",
       "-fill", "none", "-stroke", "#000000", "-strokewidth", "2", "-draw", "arc 8,12 24,26 20,160")
    im(os.path.join(img, "mood_sad.png"), "-size", "32x32", "xc:none", "-fill", "#7aa6ff",
       "-draw", "circle 16,16 16,2", "-fill", "#000000", "-draw", "circle 11,12 11,14", "-draw", "circle 21,12 21,14",
       "-fill", "none", "-stroke", "#000000", "-strokewidth", "2", "-draw", "arc 8,20 24,32 200,340")
    im(os.path.join(img, "plant.png"), "-size", "48x64", "xc:none", "-fill", "#8a5a3a",
       "-draw", "polygon 12,44 36,44 32,63 16,63", "-fill", "#3f9e4d",
       "-draw", "ellipse 24,26 10,18 0,360", "-draw", "ellipse 12,32 8,12 0,360", "-draw", "ellipse 36,32 8,12 0,360")
    # The breath height map: leaves high (bright red), the pot fixed (black).
    im(os.path.join(img, "plant_height.png"), "-size", "16x16", "gradient:#ff0000-#000000")
    # A bakery's sign across the street.
    im(os.path.join(img, "far_sign.png"), "-size", "64x24", "xc:#2d4b73", "-fill", "#f0f0f0",
       "-draw", "rectangle 2,2 61,21", "-fill", "#2d4b73", "-font", FONT, "-pointsize", "13", "-gravity", "center",
       "-annotate", "+0+0", "BAKERY")
    # The fountain's stone basin: a bowl with a spout whose top is the
    # emitter and whose water line is the effect's floor.
    im(os.path.join(img, "basin.png"), "-size", "48x32", "xc:none",
       "-fill", "#8f8a84", "-draw", "rectangle 22,2 26,22", "-fill", "#a7a19a",
       "-draw", "polygon 4,18 44,18 38,28 10,28", "-fill", "#6b8fb0", "-draw", "ellipse 24,18 20,3 0,360",
       "-fill", "#77716b", "-draw", "rectangle 16,28 32,31")
    # A left-to-right mask for the mask transition.
    im(os.path.join(img, "wipe_mask.png"), "-size", "64x64", "gradient:#000000-#ffffff", "-rotate", "90")


# --------------------------------------------------------------------------
# The particle effect: a fountain of drops that splash on their floor.

def make_particles(out):
    fx = os.path.join(out, "fx")
    os.makedirs(fx, exist_ok=True)
    im(os.path.join(fx, "fountain.png"), "-size", "32x16", "xc:none", "-fill", "#ffffff",
       "-draw", "ellipse 4,8 3,6 0,360", "-draw", "circle 12,4 12,2", "-fill", "#ffffffc0",
       "-draw", "polygon 24,0 26,6 32,8 26,10 24,16 22,10 16,8 22,6")

    def frame(x, y, w, h):
        return {"frame": {"x": x, "y": y, "w": w, "h": h}, "rotated": False, "trimmed": False,
                "spriteSourceSize": {"x": 0, "y": 0, "w": w, "h": h}, "sourceSize": {"w": w, "h": h},
                "pivot": {"x": 0.5, "y": 0.5}}

    atlas = {"frames": {"drop.png": frame(0, 0, 8, 16), "dot.png": frame(8, 0, 8, 8), "star.png": frame(16, 0, 16, 16)},
             "meta": {"image": "fountain.png", "format": "RGBA8888", "size": {"w": 32, "h": 16}, "scale": "1",
                      "version": "1.0"}}
    drop = {"componentType": 0, "componentID": "drop.png", "componentParams": {"anchorX": 0.5, "anchorY": 0.5},
            "durationMin": 1.0, "durationMax": 1.6, "moveSpeedMin": 2.4, "moveSpeedMax": 3.4, "bounceFacMin": 0.1,
            "bounceFacMax": 0.2, "frictionMin": 0.1, "frictionMax": 0.3, "useMotion": True, "align": True,
            "useAlpha": True, "alphaStartMin": 0.8, "alphaStartMax": 1, "alphaEndMin": 0, "alphaEndMax": 0.1,
            "alphaEase": "easeInQuad", "useTint": True, "tintStart": 0x80CBFF, "tintEnd": 0xFFFFFF,
            "tintEase": "easeOutSine", "useScale": True, "uniformScale": True, "scaleStartMin": 0.6,
            "scaleStartMax": 1, "scaleEndMin": 0.3, "scaleEndMax": 0.5, "scaleEase": "easeOutSine",
            "blendMode": 0, "useSpawns": True,
            "spawn": {"onStart": [], "onHalfway": [], "onBounce": [{"type": 0, "id": 2}], "onComplete": []}}
    bundle = {"name": "fountain", "maxParticles": 400, "emitters": [
        {"id": 1, "name": "fountain", "type": 0,
         "core": {"type": "circle", "params": {"radius": 4, "angle": 0.3, "radial": True}},
         "spawnFrequencyMin": 0.06, "spawnFrequencyMax": 0.1, "spawnCountMin": 1, "spawnCountMax": 3,
         "duration": 0, "infinite": True, "useGravity": True, "gravity": 0.25, "useFloor": True, "floorY": 16,
         "rotation": -1.5707964, "particleSettings": drop},
        {"id": 2, "name": "splash", "core": {"type": "ring", "params": {"radius": 2, "angle": 3.1415927,
                                                                          "uniform": True, "radial": True}},
         "spawnFrequencyMin": 1, "spawnFrequencyMax": 1, "spawnCountMin": 2, "spawnCountMax": 2, "duration": 0,
         "particleSettings": {"componentType": 0, "componentID": "dot.png",
                              "componentParams": {"anchorX": 0.5, "anchorY": 0.5}, "durationMin": 0.15,
                              "durationMax": 0.3, "useMotion": True, "distanceMin": 3, "distanceMax": 7,
                              "distanceEase": "easeOutQuad", "useAlpha": True, "alphaStartMin": 0.5,
                              "alphaStartMax": 0.6, "alphaEndMin": 0, "alphaEndMax": 0, "useScale": True,
                              "uniformScale": True, "scaleStartMin": 0.5, "scaleStartMax": 0.7, "scaleEndMin": 0.2,
                              "scaleEndMax": 0.3, "scaleEase": "easeOutSine", "blendMode": 1}}],
        "sequences": []}
    with open(os.path.join(fx, "fountain_atlas.json"), "w") as f:
        json.dump(atlas, f, indent=1)
    with open(os.path.join(fx, "fountain.json"), "w") as f:
        json.dump(bundle, f, indent=1)


def make_sparkle(out):
    """The second season's sparkle: twinkling stars (a frame animation) rising
    from a box; each star's end starts a sequence that rings out dots twice."""
    fx = os.path.join(out, "fx")
    os.makedirs(fx, exist_ok=True)
    im(os.path.join(fx, "sparkle.png"), "-size", "56x16", "xc:none", "-fill", "#fff6c0",
       "-draw", "polygon 8,5 9,7 11,8 9,9 8,11 7,9 5,8 7,7",
       "-draw", "polygon 24,2 26,6 30,8 26,10 24,14 22,10 18,8 22,6",
       "-draw", "polygon 40,0 42,6 48,8 42,10 40,16 38,10 32,8 38,6",
       "-fill", "#ffffff", "-draw", "circle 52,8 52,5")

    def frame(x, y, w, h):
        return {"frame": {"x": x, "y": y, "w": w, "h": h}, "rotated": False, "trimmed": False,
                "spriteSourceSize": {"x": 0, "y": 0, "w": w, "h": h}, "sourceSize": {"w": w, "h": h},
                "pivot": {"x": 0.5, "y": 0.5}}

    atlas = {"frames": {"mc_twinkle_0": frame(0, 0, 16, 16), "mc_twinkle_1": frame(16, 0, 16, 16),
                        "mc_twinkle_2": frame(32, 0, 16, 16), "dot.png": frame(48, 0, 8, 16)},
             "meta": {"image": "sparkle.png", "format": "RGBA8888", "size": {"w": 56, "h": 16}, "scale": "1",
                      "version": "1.0"}}
    star = {"componentType": 1, "componentID": "twinkle",
            "componentParams": {"anchorX": 0.5, "anchorY": 0.5, "animationSpeedMin": 8, "animationSpeedMax": 12,
                                "loop": True},
            "durationMin": 0.8, "durationMax": 1.2, "moveSpeedMin": 0.4, "moveSpeedMax": 0.8, "useMotion": True,
            "useAlpha": True, "alphaStartMin": 1, "alphaStartMax": 1, "alphaEndMin": 0, "alphaEndMax": 0.2,
            "alphaEase": "easeInQuad", "useScale": True, "uniformScale": True, "scaleStartMin": 1,
            "scaleStartMax": 1.5, "scaleEndMin": 0.6, "scaleEndMax": 0.8, "scaleEase": "easeOutSine",
            "blendMode": 1, "useSpawns": True,
            "spawn": {"onStart": [], "onHalfway": [], "onBounce": [], "onComplete": [{"type": 1, "id": 10}]}}
    dot = {"componentType": 0, "componentID": "dot.png", "componentParams": {"anchorX": 0.5, "anchorY": 0.5},
           "durationMin": 0.3, "durationMax": 0.4, "useMotion": True, "distanceMin": 8, "distanceMax": 14,
           "distanceEase": "easeOutQuad", "useAlpha": True, "alphaStartMin": 0.8, "alphaStartMax": 1,
           "alphaEndMin": 0, "alphaEndMax": 0, "blendMode": 1}
    bundle = {"name": "sparkle", "maxParticles": 300, "emitters": [
        {"id": 1, "name": "sparkle", "type": 0, "core": {"type": "box", "params": {"width": 120, "height": 40}},
         "spawnFrequencyMin": 0.15, "spawnFrequencyMax": 0.25, "spawnCountMin": 1, "spawnCountMax": 2,
         "duration": 0, "infinite": True, "rotation": -1.5707964, "particleSettings": star},
        {"id": 2, "name": "ring", "core": {"type": "ring", "params": {"radius": 3, "angle": 0, "uniform": True,
                                                                      "radial": True}},
         "spawnFrequencyMin": 1, "spawnFrequencyMax": 1, "spawnCountMin": 6, "spawnCountMax": 6, "duration": 0,
         "particleSettings": dot}],
        "sequences": [{"id": 10, "name": "twice", "delay": 0, "scaleMin": 1, "scaleMax": 1, "effects": [
            {"componentId": "2", "componentType": 2, "delay": 0, "scaleMin": 1, "scaleMax": 1},
            {"componentId": "2", "componentType": 2, "delay": 0.15, "scaleMin": 1, "scaleMax": 1}]}]}
    with open(os.path.join(fx, "sparkle_atlas.json"), "w") as f:
        json.dump(atlas, f, indent=1)
    with open(os.path.join(fx, "sparkle.json"), "w") as f:
        json.dump(bundle, f, indent=1)


# --------------------------------------------------------------------------
# Sound.

def make_sound(out, work):
    snd = os.path.join(out, "sound")
    os.makedirs(snd, exist_ok=True)
    # sox -R (here and for the video's track): the same noise on every run, so
    # running the script again rewrites only what a change to it changed.
    ogg = ["-C", "0", "-r", "22050", "-c", "1"]
    # Music: a slow four-chord loop.
    parts = []
    for i, chord in enumerate([("A3", "C4", "E4"), ("F3", "A3", "C4"), ("C3", "E3", "G3"), ("G3", "B3", "D4")]):
        p = os.path.join(work, f"chord{i}.wav")
        run("sox", "-R", "-n", "-r", "22050", "-c", "1", p, "synth", "1.5", *sum([["pluck", n] for n in chord], []),
            "fade", "0", "1.5", "0.3", "gain", "-6")
        parts.append(p)
    run("sox", "-R", *parts, *ogg, os.path.join(snd, "music.ogg"))
    # Ambience: rain as filtered noise.
    run("sox", "-R", "-n", *ogg, os.path.join(snd, "rain.ogg"), "synth", "4", "brownnoise", "lowpass", "1200",
        "gain", "-12", "fade", "0.2", "4", "0.2")
    # An effect: a two-note chime.
    run("sox", "-R", "-n", *ogg, os.path.join(snd, "chime.ogg"), "synth", "0.6", "sine", "1320", "sine", "1760",
        "fade", "0", "0.6", "0.5", "gain", "-8")
    # The voice line.
    spoken = os.path.join(work, "voice.wav")
    run("espeak-ng", "-v", "en", "-s", "150", "-w", spoken, "Welcome back. The usual?")
    run("sox", "-R", spoken, *ogg, os.path.join(snd, "ai_hello.ogg"))


def make_video(out, work):
    vid = os.path.join(out, "video")
    os.makedirs(vid, exist_ok=True)
    # Two seconds of the rainy street outside, as the café's screen shows it:
    # drawn frames of a walker with an umbrella passing lit houses in the
    # rain, over soft rain and a quiet two-note hum.
    fps, count, w, h = 12, 24, 160, 100
    houses = [(0, 38, 34, "#5a3f3a"), (34, 24, 30, "#6b5a44"), (64, 46, 36, "#3f4a63"), (100, 30, 28, "#5d4656"),
              (128, 40, 32, "#4a5a4a")]
    for i in range(count):
        draw = []
        for x, top, hw, colour in houses:
            draw += ["-fill", colour, "-draw", f"rectangle {x},{top} {x + hw - 1},78"]
            for wy in range(top + 6, 70, 12):
                for wx in range(x + 4, x + hw - 6, 9):
                    lit = (wx * 7 + wy * 3 + (i // 6 if wx % 2 else 0)) % 5
                    draw += ["-fill", "#ffd98a" if lit else "#2c3346",
                             "-draw", f"rectangle {wx},{wy} {wx + 4},{wy + 6}"]
        # The walker crosses from left to right, bobbing with each step.
        px = 20 + i * 5
        bob = (i % 4 == 1) + (i % 4 == 2)
        legs = 3 if i % 2 else -3
        draw += ["-fill", "#2a2a30", "-draw", f"line {px},{84 - bob} {px - legs},{95}",
                 "-draw", f"line {px},{84 - bob} {px + legs},{95}",
                 "-fill", "#c84b31", "-draw", f"rectangle {px - 4},{70 - bob} {px + 4},{85 - bob}",
                 "-fill", "#f2c9a8", "-draw", f"circle {px},{66 - bob} {px},{63 - bob}",
                 "-fill", "#2a2a30", "-draw", f"line {px + 5},{56 - bob} {px + 5},{74 - bob}",
                 "-fill", "#5aa0d9", "-draw", f"ellipse {px + 5},{56 - bob} 14,8 180,360"]
        # Rain: slanted streaks that fall a step each frame, and rings on the puddles.
        draw += ["-stroke", "#c8d8f0a0", "-strokewidth", "1"]
        for k in range(40):
            rx = (k * 37 + i * 3) % (w + 20) - 10
            ry = (k * 53 + i * 9) % h
            draw += ["-draw", f"line {rx},{ry} {rx - 2},{ry + 6}"]
        draw += ["-stroke", "none", "-fill", "none", "-stroke", "#9fb4d0", "-strokewidth", "1"]
        for k in range(3):
            r = (i + 4 * k) % 8 + 1
            draw += ["-draw", f"ellipse {30 + 45 * k},{90 + k % 2 * 4} {r * 2},{r // 2 + 1} 0,360"]
        im(os.path.join(work, f"street{i:03d}.png"), "-size", f"{w}x{h}", "gradient:#1c2340-#4a4f78",
           "-fill", "#3a3d48", "-draw", f"rectangle 0,78 {w},{h}",
           "-fill", "#59607a", "-draw", f"rectangle 0,78 {w},79",
           *draw)
    sound = os.path.join(work, "street.wav")
    run("sox", "-R", "-n", "-r", "22050", "-c", "1", os.path.join(work, "rain_soft.wav"), "synth", "2", "brownnoise",
        "lowpass", "900", "gain", "-18")
    run("sox", "-R", "-n", "-r", "22050", "-c", "1", os.path.join(work, "hum.wav"), "synth", "2", "sine", "220",
        "sine", "330", "gain", "-26", "fade", "0.4", "2", "0.6")
    run("sox", "-R", "-m", os.path.join(work, "rain_soft.wav"), os.path.join(work, "hum.wav"), sound,
        "fade", "0.2", "2", "0.3")
    run("ffmpeg", "-y", "-loglevel", "error", "-framerate", fps, "-i", os.path.join(work, "street%03d.png"),
        "-i", sound, "-c:v", "libx264", "-pix_fmt", "yuv420p", "-preset", "veryslow", "-crf", "30",
        "-c:a", "aac", "-b:a", "32k", "-ac", "1", "-shortest", "-map_metadata", "-1", "-fflags", "+bitexact",
        os.path.join(vid, "street.mp4"))


# --------------------------------------------------------------------------
# The two characters: Ai in the DragonBones format, Ren in the Spine format.
# Each is a few shapes on a small atlas: a body, a head, two arms, a scarf as
# a mesh, two animations and a second skin.

def draw_ai_atlas(path):
    """Ai's pieces in their atlas boxes: a rose dress with a collar and a
    belt, a face with eyes, blush and a smile under a fringe, a sleeved arm
    with its hand, a striped scarf and the green dress of her second outfit."""
    im(path, "-size", "64x64", "xc:none",
       # dress 0,20 32x44: the skirt flares, darker down its right side
       "-fill", "#d9577a", "-draw", "polygon 2,62 30,62 24,20 8,20",
       "-fill", "#b8405f", "-draw", "polygon 20,20 24,20 30,62 23,62",
       "-fill", "#fbe9ee", "-draw", "polygon 10,20 22,20 19,25 13,25",
       "-fill", "#7a2a40", "-draw", "rectangle 6,38 26,40",
       "-fill", "#f0b43c", "-draw", "rectangle 15,38 17,40",
       "-fill", "#f4a3b8", "-draw", "rectangle 3,58 29,59",
       # head 36,0 24x24: hair behind, the face, a side-swept fringe
       "-fill", "#4a2c20", "-draw", "circle 48,11 48,0",
       "-fill", "#f2c9a8", "-draw", "ellipse 48,13 9,10 0,360",
       "-fill", "#4a2c20", "-draw", "polygon 38,10 42,3 50,1 58,6 58,10 52,6 46,9",
       "-draw", "rectangle 38,9 39,19", "-draw", "rectangle 57,9 58,19",
       "-fill", "#2b1d24", "-draw", "ellipse 44,13 1.3,1.8 0,360", "-draw", "ellipse 52,13 1.3,1.8 0,360",
       "-fill", "#f29aa6", "-draw", "ellipse 42,17 1.6,0.9 0,360", "-draw", "ellipse 54,17 1.6,0.9 0,360",
       "-fill", "none", "-stroke", "#a8485a", "-strokewidth", "0.8", "-draw", "arc 45,16 51,21 20,160",
       "-stroke", "none",
       # arm 36,26 6x22: a rose sleeve, the forearm, a round hand
       "-fill", "#f2c9a8", "-draw", "rectangle 37,26 40,44", "-draw", "circle 38.5,45 38.5,47",
       "-fill", "#d9577a", "-draw", "rectangle 36,26 41,33",
       # scarf 44,26 19x8 (mesh): blue with two white stripes
       "-fill", "#5aa0d9", "-draw", "rectangle 44,26 62,33",
       "-fill", "#e9f3fb", "-draw", "rectangle 44,28 62,28", "-draw", "rectangle 44,31 62,31",
       # green dress 44,38 19x25, with the same collar and belt
       "-fill", "#3c6e3c", "-draw", "polygon 44,62 62,62 58,38 48,38",
       "-fill", "#2e572e", "-draw", "polygon 56,38 58,38 62,62 57,62",
       "-fill", "#eef5e6", "-draw", "polygon 50,38 56,38 54,41 52,41",
       "-fill", "#1f3a1f", "-draw", "rectangle 47,49 59,50")


def draw_ren_atlas(path):
    """Ren's pieces in their atlas boxes: a navy jacket with lapels and
    buttons over a white shirt, a face with brows under short dark hair, a
    sleeved arm with its hand, a striped red scarf and a gold cap."""
    im(path, "-size", "64x64", "xc:none",
       # body 0,20 30x44: the jacket, the shirt's V, lapels, buttons, a pocket
       "-fill", "#3a4f7a", "-draw", "roundrectangle 0,20 29,63 3,3",
       "-fill", "#2c3d60", "-draw", "rectangle 22,20 29,63",
       "-fill", "#f2f2f0", "-draw", "polygon 10,20 19,20 15,34",
       "-fill", "#2a3656", "-draw", "polygon 8,20 11,20 15,36 12,36", "-draw", "polygon 18,20 21,20 18,36 15,36",
       "-fill", "#d9b35a", "-draw", "circle 15,41 15,42", "-draw", "circle 15,48 15,49",
       "-fill", "#2a3656", "-draw", "rectangle 3,44 9,45",
       # head 32,0 24x24: the face, short hair with a parting, brows and eyes
       "-fill", "#e8b892", "-draw", "ellipse 44,12 9,10 0,360",
       "-fill", "#1e1e1e", "-draw", "polygon 34,10 36,3 42,0 50,1 54,5 55,10 51,6 45,7 40,5 37,10",
       "-draw", "rectangle 34,8 35,14", "-draw", "rectangle 53,8 54,14",
       "-fill", "#3a2a22", "-draw", "rectangle 38,10 42,10", "-draw", "rectangle 46,10 50,10",
       "-fill", "#1b1b22", "-draw", "ellipse 40,13 1.2,1.6 0,360", "-draw", "ellipse 48,13 1.2,1.6 0,360",
       "-fill", "#d49a78", "-draw", "rectangle 43,14 44,16",
       "-fill", "none", "-stroke", "#8a4a3a", "-strokewidth", "0.8", "-draw", "line 42,19 46,19",
       "-stroke", "none",
       # arm 32,26 6x22: a navy sleeve, the hand below
       "-fill", "#3a4f7a", "-draw", "rectangle 32,26 37,42",
       "-fill", "#f2f2f0", "-draw", "rectangle 32,42 37,43",
       "-fill", "#e8b892", "-draw", "roundrectangle 32,43 37,47 2,2",
       # scarf 40,26 23x8 (mesh): red with cream stripes
       "-fill", "#c84b31", "-draw", "rectangle 40,26 62,33",
       "-fill", "#f3dcc2", "-draw", "rectangle 46,26 47,33", "-draw", "rectangle 55,26 56,33",
       # cap 40,36 23x11: a gold cap with a darker band and peak
       "-fill", "#d9a93b", "-draw", "polygon 40,46 62,46 58,36 44,36",
       "-fill", "#a87d22", "-draw", "rectangle 41,43 61,46")


def make_characters(out):
    ch = os.path.join(out, "chars")
    os.makedirs(ch, exist_ok=True)

    # Ai: atlas 64x64.
    draw_ai_atlas(os.path.join(ch, "ai_tex.png"))
    tex = {"name": "ai", "imagePath": "ai_tex.png", "width": 64, "height": 64, "SubTexture": [
        {"name": "dress", "x": 0, "y": 20, "width": 32, "height": 44},
        {"name": "head", "x": 36, "y": 0, "width": 24, "height": 24},
        {"name": "arm", "x": 36, "y": 26, "width": 6, "height": 22},
        {"name": "scarf", "x": 44, "y": 26, "width": 19, "height": 8},
        {"name": "dress_green", "x": 44, "y": 38, "width": 19, "height": 25}]}
    scale = 4.0
    ske = {"frameRate": 24, "name": "ai", "version": "5.5", "compatibleVersion": "5.5", "armature": [{
        "type": "Armature", "frameRate": 24, "name": "ai",
        "aabb": {"x": -70, "y": -260, "width": 140, "height": 260},
        "bone": [{"name": "root"},
                 {"name": "body", "parent": "root", "transform": {"y": -90}},
                 {"name": "head", "parent": "body", "transform": {"y": -110}},
                 {"name": "arm", "parent": "body", "transform": {"x": 40, "y": -70}},
                 {"name": "scarf", "parent": "body", "transform": {"y": -84}}],
        "slot": [{"name": "dress", "parent": "body"}, {"name": "arm", "parent": "arm"},
                 {"name": "head", "parent": "head"}, {"name": "scarf", "parent": "scarf"}],
        "skin": [{"name": "default", "slot": [
            # The green dress is the slot's second display, for the variants to pick.
            {"name": "dress", "display": [{"name": "dress", "transform": {"scX": scale, "scY": scale}},
                                          {"name": "dress_green", "transform": {"scX": scale * 1.6,
                                                                                "scY": scale * 1.76}}]},
            {"name": "arm", "display": [{"name": "arm", "transform": {"y": 40, "scX": scale, "scY": scale}}]},
            {"name": "head", "display": [{"name": "head", "transform": {"y": -30, "scX": scale, "scY": scale}}]},
            {"name": "scarf", "display": [{
                "type": "mesh", "name": "scarf", "width": 19, "height": 8,
                "vertices": [-38, -16, 38, -16, 38, 16, -38, 16, 0, -14, 0, 18],
                "uvs": [0, 0, 1, 0, 1, 1, 0, 1, 0.5, 0, 0.5, 1],
                "triangles": [0, 4, 3, 4, 5, 3, 4, 1, 5, 1, 2, 5],
                "edges": [0, 4, 4, 1, 1, 2, 2, 5, 5, 3, 3, 0], "userEdges": [4, 5]}]}]},
            {"name": "green", "slot": [
                {"name": "dress", "display": [{"name": "dress_green", "transform": {"scX": scale * 1.6,
                                                                                    "scY": scale * 1.76}}]}]}],
        "animation": [
            {"name": "idle", "duration": 48, "playTimes": 0,
             "bone": [{"name": "head", "rotateFrame": [{"duration": 24, "tweenEasing": 0, "rotate": -4},
                                                       {"duration": 24, "tweenEasing": 0, "rotate": 4},
                                                       {"duration": 0, "rotate": -4}]},
                      {"name": "scarf", "translateFrame": [{"duration": 24, "tweenEasing": 0, "x": 0, "y": 0},
                                                           {"duration": 24, "tweenEasing": 0, "x": 4, "y": 2},
                                                           {"duration": 0, "x": 0, "y": 0}]}]},
            {"name": "wave", "duration": 24, "playTimes": 0,
             "bone": [{"name": "arm", "rotateFrame": [{"duration": 12, "tweenEasing": 0, "rotate": -150},
                                                      {"duration": 12, "tweenEasing": 0, "rotate": -110},
                                                      {"duration": 0, "rotate": -150}]}]}],
        "defaultActions": [{"gotoAndPlay": "idle"}]}]}
    with open(os.path.join(ch, "ai_tex.json"), "w") as f:
        json.dump(tex, f, indent=1)
    with open(os.path.join(ch, "ai_ske.json"), "w") as f:
        json.dump(ske, f, indent=1)

    # Ren: atlas 64x64, the Spine text atlas beside it.
    draw_ren_atlas(os.path.join(ch, "ren.png"))
    atlas = ("\nren.png\nsize: 64,64\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
             "body\n  rotate: false\n  xy: 0, 20\n  size: 30, 44\n  orig: 30, 44\n  offset: 0, 0\n  index: -1\n"
             "head\n  rotate: false\n  xy: 32, 0\n  size: 24, 24\n  orig: 24, 24\n  offset: 0, 0\n  index: -1\n"
             "arm\n  rotate: false\n  xy: 32, 26\n  size: 6, 22\n  orig: 6, 22\n  offset: 0, 0\n  index: -1\n"
             "scarf\n  rotate: false\n  xy: 40, 26\n  size: 23, 8\n  orig: 23, 8\n  offset: 0, 0\n  index: -1\n"
             "cap\n  rotate: false\n  xy: 40, 36\n  size: 23, 11\n  orig: 23, 11\n  offset: 0, 0\n  index: -1\n")
    with open(os.path.join(ch, "ren.atlas"), "w") as f:
        f.write(atlas)
    skel = {
        "skeleton": {"hash": "ren", "spine": "4.0.64", "x": -70, "y": 0, "width": 140, "height": 270,
                     "images": "./", "audio": ""},
        "bones": [{"name": "root"},
                  {"name": "body", "parent": "root", "y": 90},
                  {"name": "head", "parent": "body", "y": 118},                  # chin on the scarf
                  {"name": "arm", "parent": "body", "x": -72, "y": 70, "rotation": -90},   # beside the body
                  {"name": "scarf", "parent": "body", "y": 84}],
        "slots": [{"name": "body", "bone": "body", "attachment": "body"},
                  {"name": "arm", "bone": "arm", "attachment": "arm"},
                  {"name": "head", "bone": "head", "attachment": "head"},
                  {"name": "scarf", "bone": "scarf", "attachment": "scarf"},
                  {"name": "cap", "bone": "head", "attachment": "cap"}],
        "skins": [
            {"name": "default", "attachments": {
                "body": {"body": {"width": 30 * scale, "height": 44 * scale}},
                "arm": {"arm": {"x": 40, "rotation": 90, "width": 6 * scale, "height": 22 * scale}},
                "head": {"head": {"y": 30, "width": 24 * scale, "height": 24 * scale}},
                "scarf": {"scarf": {"type": "mesh", "uvs": [1, 1, 0, 1, 0, 0, 1, 0, 0.5, 1, 0.5, 0],
                                    "triangles": [1, 4, 2, 4, 5, 2, 4, 0, 5, 0, 3, 5],
                                    "vertices": [46, -16, -46, -16, -46, 16, 46, 16, 0, -18, 0, 14],
                                    "hull": 4, "edges": [0, 4, 4, 1, 1, 2, 2, 5, 5, 3, 3, 0],
                                    "width": 23 * scale, "height": 8 * scale}}}},
            {"name": "cap", "attachments": {
                "cap": {"cap": {"y": 78, "width": 23 * scale, "height": 11 * scale}}}}],
        "animations": {
            "idle": {"bones": {"head": {"rotate": [{"time": 0, "value": -3}, {"time": 1, "value": 3},
                                                   {"time": 2, "value": -3}]},
                               "body": {"scale": [{"time": 0}, {"time": 1, "x": 1.0, "y": 1.02}, {"time": 2}]}}},
            "nod": {"bones": {"head": {"translate": [{"time": 0}, {"time": 0.25, "y": -10}, {"time": 0.5}]}}}}}
    with open(os.path.join(ch, "ren.json"), "w") as f:
        json.dump(skel, f, indent=1)


# --------------------------------------------------------------------------
# Scene files and the staging commands of each chapter.

def characters():
    return [
        dragonbones("ai", "chars/ai_ske.json", "ai", "front", "idle"),
        spine("ren", "chars/ren.json", "chars/ren.atlas", "front", "default", "idle"),
    ]


def cafe_descriptions():
    return [
        group("cafe", 0, 0, 1, [
            scroll("sky", "images/sky.png", "back", 0, 500, 720, 780, speedx=0.03, scalex=2.0),
            image("room", "images/room.png", "middle", 0, 0, 720, 1280),
        ]),
        # A wall lamp under the screen.
        group("lamp", 560, 754, 1, [
            group("lamp_light", 0, 0, 1, [
                image("lamp_glow", "images/glow.png", "fx", -64, -60, 192, 192, blend=6),   # screen
                image("lamp_body", "images/lamp.png", "middle", 0, 0, 64, 96),
            ]),
        ]),
        # The fountain's basin on the floor, its shadow under it.
        group("basin", 0, 0, 1, [
            image("basin_shadow", "images/shadow.png", "middle", -16, -18, 128, 40, blend=2),  # multiply
            image("basin_img", "images/basin.png", "middle", 0, 0, 96, 64),
        ]),
        # The café's name on its board, clear of the menu bar's strip at the top.
        text("sign", "Café Kestrel", "middle", size=12, r=1.0, g=0.9, b=0.6),
        variants("mood", "mood", [("happy", image("mood_happy", "images/mood_happy.png", "front", 0, 0, 64, 64)),
                                  ("sad", image("mood_sad", "images/mood_sad.png", "front", 0, 0, 64, 64))]),
        sequence("hearts", [(image(f"heart{i}", f"images/heart{i}.png", "front", 0, 0, 64, 64), 0.15)
                            for i in range(4)]),
        group("plant", 0, 0, 1, [image("plant_img", "images/plant.png", "middle", 0, 0, 144, 192),
                                 breath("plant_breath", "plant_img", "images/plant_height.png")]),
        group("far", 0, 0, 1, [image("far_img", "images/far_sign.png", "back", 0, 0, 128, 48),
                               camera_alpha("far_fade", ["far_img"], 1.0, 1.0, 1.3, 0.0)]),
        # On the basin's layer, so a zoom moves the spray with its basin.
        particles("fountain", "fx/fountain.json", "fx/fountain_atlas.json", "fountain", "middle", 0, 0, 2.0),
        video("tv", "video/street.mp4", "middle", 0, 0, 236, 148),
    ] + characters()


def dressed_cast():
    """The second season's cast: Ai in the dress her "outfit" variable picks
    (green once it says so, her own until then), her scarf tagged, a point on her hand;
    Ren in his cap, nodding on a second track over his idle."""
    return [
        group("ai_dressed", 0, 0, 1, [
            # Her scarf can be pulled and swings back.
            dragonbones("ai_rig", "chars/ai_ske.json", "ai", "front", "idle",
                        interaction=[draggable("scarf", 24, (0, 0, 80, 50))]),
            db_skin("ai_skin", "ai_rig", "chars/ai_ske.json"),
            db_variants("ai_dress", "ai_rig", [("dress", [("dress_green", ("outfit", "green")),
                                                          ("dress", ("outfit", "green", True))])]),
            db_tags("ai_tags", "ai_rig", "scarf:scarf", ["dress"]),
            db_anchor("ai_hand", "ai_rig", "arm"),
            anchor("ai_face", "front", -40, 330),  # where a close look at her centres
        ]),
        group("ren_capped", 0, 0, 1, [
            spine("ren_rig", "chars/ren.json", "chars/ren.atlas", "front", "default", "idle"),
            spine_skin("ren_cap", "ren_rig", "cap"),
            animation_node("ren_nodding", "ren_rig", "nod"),
        ]),
        anchor("table_spot", "front", 300, 400),
        anchor("room_middle", "front", 360, 640),  # the camera at rest looks here
    ]


def season_two_descriptions():
    return cafe_descriptions() + dressed_cast()


def street_descriptions():
    return [
        group("street", 0, 0, 1, [
            scroll("sky", "images/sky.png", "back", 0, 0, 720, 1280, speedx=0.05, scalex=3.0),
            image("houses", "images/street.png", "middle", 0, 0, 720, 1280),
            image("far_row", "images/far_sign.png", "middle", 380, 636, 160, 48, r=0.9, g=0.9, b=0.95),
            image("basin_img", "images/basin.png", "middle", 40, 410, 144, 96),
        ]),
        particles("fountain", "fx/fountain.json", "fx/fountain_atlas.json", "fountain", "middle", 0, 0, 3.0),
    ] + characters()


def cafe_set(t, tag):
    """The café and its props, declared again in each segment that shows them
    (a segment keeps only the objects it declares)."""
    return [add(f"cafe-{tag}", t, "cafe", "cafe"), add(f"lamp-{tag}", t, "lamp", "lamp"),
            add(f"sign-{tag}", t, "sign", "sign"), move(f"sign-at-{tag}", t, "sign", 360, 1128),
            add(f"basin-{tag}", t, "basin", "basin"), move(f"basin-at-{tag}", t, "basin", 600, 416),
            add(f"plant-{tag}", t, "plant", "plant"), move(f"plant-at-{tag}", t, "plant", 40, 330),
            add(f"far-{tag}", t, "far", "far"), move(f"far-at-{tag}", t, "far", 254, 900),
            add(f"tv-{tag}", t, "tv", "tv"), move(f"tv-at-{tag}", t, "tv", 448, 884),
            add(f"fountain-{tag}", t, "fountain", "fountain"), move(f"fountain-at-{tag}", t, "fountain", 648, 476)]


def with_cast(t, tag, ai=(470, 420), ren=(230, 420)):
    out = [add(f"ai-{tag}", t, "ai", "ai"), move(f"ai-at-{tag}", t, "ai", *ai)]
    if ren:
        out += [add(f"ren-{tag}", t, "ren", "ren"), move(f"ren-at-{tag}", t, "ren", *ren)]
    return out


# The camera close on the two faces.
ZOOMED = (0, -20, 1.4)


def stage_ep1_ch1(chapter):
    return {
        "s1": [bgm("music", 0.0, "sound/music.ogg"), ambient("rain", 0.0, "sound/rain.ogg"),
               scene_transition("Fade", "fade-in", 0.0, time=0.4)] + cafe_set(0.0, "s1") +
              with_cast(0.0, "s1", ren=None) +
              [object_transition("ai-in", 0.0, "ai", 2, time=0.4), voice("hello", 0.1, "sound/ai_hello.ogg")],
        "s2": cafe_set(0.0, "s2") + with_cast(0.0, "s2") +
              [object_transition("ren-in", 0.0, "ren", 6),               # pop in from the left
               animate("ai-wave", 0.0, "ai", "wave"),
               add("mood", 0.0, "mood", "mood"), move("mood-at", 0.0, "mood", 438, 704),
               set_vars("mood-happy", 0.0, "mood", [("mood", "happy")]),
               camera("zoom", 0.0, *ZOOMED, time=0.4, easing=3)],
        "s3a": cafe_set(0.0, "s3a") + with_cast(0.0, "s3a") +
               [colour("ren-warm", 0.0, "ren", 1.0, 0.85, 0.7), sfx("chime-a", 0.0, "sound/chime.ogg")],
        "s3b": cafe_set(0.0, "s3b") + with_cast(0.0, "s3b") + [flip("ren-turn", 0.0, "ren")],
        "s3c": cafe_set(0.0, "s3c") + with_cast(0.0, "s3c") +
               [add("hearts", 0.0, "hearts", "hearts"), move("hearts-at", 0.0, "hearts", 318, 620),
                sfx("chime-c", 0.0, "sound/chime.ogg")],
        "s4": cafe_set(0.0, "s4") + with_cast(0.0, "s4") +
              # A segment starts from the camera at rest: the zoom it comes
              # back from is set again first.
              [camera("zoomed", 0.0, *ZOOMED), camera("back", 0.0, 0, 0, 1.0, time=0.45),
               object_transition("ai-flip-out", 0.0, "ai", 4, out=1, time=0.4),
               add("mood", 0.0, "mood", "mood"), move("mood-at-s4", 0.0, "mood", 198, 730),
               # The coffee's hearts stay on: the choice's own segment passes at once.
               add("hearts-s4", 0.0, "hearts", "hearts", condition="love >= 5"),
               move("hearts-at-s4", 0.0, "hearts", 318, 620),
               set_vars("mood-sad", 0.0, "mood", [("mood", "sad")])],
        # The condition's segment passes at once; declaring the set keeps it
        # standing (a segment that declares nothing clears the scene, and the
        # next one would build the sign, the screen and the fountain anew).
        "s5": cafe_set(0.0, "s5") + [add("ren-s5", 0.0, "ren", "ren"), move("ren-at-s5", 0.0, "ren", 230, 420)],
        "s6good": cafe_set(0.0, "s6") + with_cast(0.0, "s6") +
                  [object_transition("ai-flip-in", 0.0, "ai", 4, time=0.4),
                   camera_colour("dusk", 0.0, ["back", "middle"], 0.8, 0.7, 0.9, time=0.4),
                   shake("bump", 0.0, ["front"], 6.0, time=0.3), scene_transition("Blend", "blend", 0.0, time=0.4)],
    }


def street_set(t, tag):
    return [add(f"street-{tag}", t, "street", "street"), add(f"fountain-{tag}", t, "fountain", "fountain"),
            move(f"fountain-at-{tag}", t, "fountain", 112, 500)]


def stage_ep1_ch2(chapter):
    return {
        "s1": [bgm("music", 0.0, "sound/music.ogg"), ambient("rain", 0.0, "sound/rain.ogg"),
               scene_transition("Mask", "mask-in", 0.0, time=0.4, mask="images/wipe_mask.png")] +
              street_set(0.0, "s1") + with_cast(0.0, "s1", ai=(420, 420), ren=None) +
              [object_transition("ai-run", 0.0, "ai", 9, out=1, time=0.4)],               # wipe out to the left
        "s2": street_set(0.0, "s2") + with_cast(0.0, "s2", ai=(420, 420), ren=(260, 420)) +
              [object_transition("ren-pop", 0.0, "ren", 5, time=0.4), scene_transition("PageCurl", "curl", 0.0,
                                                                                        time=0.4)],
        "s3": street_set(0.0, "s3") + with_cast(0.0, "s3", ai=(420, 420), ren=(260, 420)) +
              [scene_transition("WaterDrop", "drop", 0.0, time=0.4),
               object_transition("ren-blur", 0.0, "ren", 3, out=1, time=0.4)],
        "s4": street_set(0.0, "s4") + with_cast(0.0, "s4", ai=(360, 420), ren=None) +
              [object_transition("ai-pop-r", 0.0, "ai", 7, time=0.4), scene_transition("Zoom", "zoom", 0.0, time=0.4),
               voice("caught", 0.0, "sound/ai_hello.ogg")],
        "s5": street_set(0.0, "s5") + with_cast(0.0, "s5", ai=(360, 420), ren=None) +
              [object_transition("ai-wipe-b", 0.0, "ai", 8, out=1, time=0.4), sfx("chime", 0.0, "sound/chime.ogg")],
        "s6": street_set(0.0, "s6") + with_cast(0.0, "s6", ai=(360, 420), ren=None) +
              [scene_transition("Shader", "shader", 0.0, time=0.4, name="Kestrova/Transition Swirl"),
               object_transition("ai-wipe-r", 0.0, "ai", 10, time=0.4)],
        "s7": street_set(0.0, "s7") + with_cast(0.0, "s7", ai=(360, 420), ren=None),
    }


def dressed_set(t, tag):
    """The café with the dressed cast and the hearts on the table between them."""
    return cafe_set(t, tag) + [
        add(f"ai-{tag}", t, "ai", "ai_dressed"), move(f"ai-at-{tag}", t, "ai", 470, 420),
        add(f"ren-{tag}", t, "ren", "ren_capped"), move(f"ren-at-{tag}", t, "ren", 230, 420),
        add(f"spot-{tag}", t, "spot", "table_spot"), add(f"middle-{tag}", t, "middle", "room_middle"),
        add(f"hearts-{tag}", t, "hearts", "hearts"), move(f"hearts-at-{tag}", t, "hearts", 318, 620)]


SPARKLE = ("fx/sparkle.json", "fx/sparkle_atlas.json")


def dressed_by_choice(tag, outfit):
    """Ai in the dress the reader picked, seen close, then the camera back to
    the room; Ren walks to the table, the hearts go to her hand and stay with
    it, sparkles rise."""
    # The blend first: it takes its picture of what is on the screen when it starts.
    return [scene_transition("Blend", f"blend-{tag}", 0.0, time=0.4)] + dressed_set(0.0, tag) + [
        set_vars(f"outfit-{tag}", 0.0, "ai", [("outfit", outfit)]),
        to_front(f"ai-front-{tag}", 0.0, "ai"),
        camera_on(f"close-{tag}", 0.0, "ai", anchor="ai_face", scale=1.3),
        camera_on(f"back-{tag}", 0.6, "middle", anchor="room_middle", time=0.4),
        move_to(f"hearts-hand-{tag}", 0.0, "hearts", "ai", anchor="ai_hand", time=0.3),
        follow(f"hearts-follow-{tag}", 0.3, "hearts", "ai", anchor="ai_hand", time=0.9),
        move_to(f"ren-walk-{tag}", 0.0, "ren", "spot", anchor="table_spot", time=0.6),
        shake(f"ren-bump-{tag}", 0.6, ["front"], 4.0, time=0.2),          # he bumps the table
        clickable(f"ren-tap-{tag}", 0.0, "ren", "lights"),
        burst(f"sparkle-{tag}", 0.2, *SPARKLE, "sparkle", "fx", 470, 560),
        sfx(f"chime-{tag}", 0.2, "sound/chime.ogg"), voice(f"hello-{tag}", 0.3, "sound/ai_hello.ogg"),
        remove(f"hearts-gone-{tag}", 1.2, "hearts")]


def stage_ep2_ch1(chapter):
    return {
        # The fade first: it takes its picture of what is on the screen when it starts.
        "s1": [scene_transition("Fade", "fade-in", 0.0, time=0.4), bgm("music", 0.0, "sound/music.ogg"),
               ambient("rain", 0.0, "sound/rain.ogg")] + dressed_set(0.0, "s1") +
              [animate("ren-nod", 0.0, "ren", "nod")],
        "dress": dressed_set(0.0, "dress") + [camera_on("look-ai", 0.0, "ai", anchor="ai_face", scale=1.3, time=0.4)],
        "green": dressed_by_choice("green", "green"),
        "own": dressed_by_choice("own", "own"),
        # The screen's film over the dimmed café, the camera drifting up with
        # the room's middle and back; the music, the rain and every sound stop.
        "lights": [scene_transition("WaterDrop", "drop", 0.0, time=0.4)] + dressed_set(0.0, "lights") +
                  [full_video("film", 0.0, "video/street.mp4", "fx"),
                   camera_colour("dim", 0.0, ["back", "middle"], 0.5, 0.5, 0.6, time=0.5),
                   flip("ren-turns", 0.3, "ren"),                                 # to watch the film
                   move("middle-up", 0.0, "middle", 0, 40, time=2.0),
                   camera_follow("drift", 0.0, "middle", anchor="room_middle", time=2.0),
                   move_home("middle-back", 2.0, "middle", time=0.5), camera_rest("rest", 2.0, time=0.5),
                   stop("StopBGM", "music-off", 0.0, fade=0.5), stop("StopAmbient", "rain-off", 0.0, fade=0.5),
                   stop("StopAllSFX", "sfx-off", 0.0), stop("StopAllVoices", "voices-off", 0.0)],
    }


CHAPTERS = [
    ("ep1/ch1", cafe_descriptions, stage_ep1_ch1),
    ("ep1/ch2", street_descriptions, stage_ep1_ch2),
    ("ep2/ch1", season_two_descriptions, stage_ep2_ch1),
]


# --------------------------------------------------------------------------
# A second drama, in landscape: one chapter on a terrace over the sea, its
# scene 1280x720. Ai comes along from the first drama's files.

LANDSCAPE_W, LANDSCAPE_H = 1280, 720


def make_terrace(out, drama_out):
    img = os.path.join(out, "images")
    os.makedirs(img, exist_ok=True)
    # The view at a quarter of the scene's size: a dusk sky, the sun low over
    # the sea, the railing, and the terrace's floor in front, whose lower half
    # the text box covers (Ai stands at its back edge, clear of the box).
    posts = sum([["-draw", f"rectangle {x},72 {x + 3},98"] for x in range(6, 320, 28)], [])
    im(os.path.join(img, "terrace.png"), "-size", "320x180", "gradient:#6a5a9a-#f3b37a",
       "-fill", "#ffe3a0", "-draw", "circle 96,58 96,42",
       "-fill", "#3d5f8a", "-draw", "rectangle 0,60 320,98",
       "-fill", "#f3c98a", "-draw", "rectangle 70,63 122,65",
       "-fill", "#ffffffa0", "-draw", "ellipse 230,22 34,7 0,360", "-draw", "ellipse 270,38 24,5 0,360",
       "-fill", "#4a3b3a", *posts, "-draw", "rectangle 0,70 320,74",
       "-fill", "#8a6a50", "-draw", "rectangle 0,98 320,180", "-fill", "#6b4a34", "-draw", "rectangle 0,98 320,100",
       *sum([["-draw", f"line 0,{y} 320,{y}"] for y in (120, 145, 172)], []))
    im(os.path.join(img, "thumb_ep1.png"), "-size", "300x130", "gradient:#6a5a9a-#f3b37a",
       "-fill", "#ffe3a0", "-draw", "circle 90,74 90,62", "-fill", "#3d5f8a", "-draw", "rectangle 0,78 300,130",
       "-fill", "#4a3b3a", "-draw", "rectangle 0,96 300,100")
    chars = os.path.join(out, "chars")
    os.makedirs(chars, exist_ok=True)
    for name in ("ai_ske.json", "ai_tex.json", "ai_tex.png"):
        shutil.copyfile(os.path.join(drama_out, "chars", name), os.path.join(chars, name))


def terrace_descriptions():
    return [image("view", "images/terrace.png", "back", 0, 0, LANDSCAPE_W, LANDSCAPE_H),
            dragonbones("ai", "chars/ai_ske.json", "ai", "front", "idle")]


def stage_terrace(chapter):
    def terrace(tag):
        return [add(f"view-{tag}", 0.0, "view", "view"), add(f"ai-{tag}", 0.0, "ai", "ai"),
                move(f"ai-at-{tag}", 0.0, "ai", 760, 330)]
    return {"s1": [scene_transition("Fade", "fade-in", 0.0, time=0.4)] + terrace("s1"),
            "s2": terrace("s2") + [animate("ai-wave", 0.0, "ai", "wave")]}


LANDSCAPE_CHAPTERS = [("ep1/ch1", terrace_descriptions, stage_terrace)]


def write_json(path, value):
    with open(path, "w") as f:
        json.dump(value, f, indent=1, ensure_ascii=False)
        f.write("\n")


def files_named(out, value, found):
    """Every text in a record tree that names a file of the drama."""
    if isinstance(value, dict):
        for v in value.values():
            files_named(out, v, found)
    elif isinstance(value, list):
        for v in value:
            files_named(out, v, found)
    elif isinstance(value, str) and "/" in value and os.path.isfile(os.path.join(out, value)):
        found.add(value)


def companions(out, name):
    """The files a named file brings along: an armature's atlas and page, a
    Spine atlas's page, a particle atlas's image."""
    folder = os.path.dirname(name)
    if name.endswith("_ske.json"):
        return [name[:-len("_ske.json")] + "_tex.json", name[:-len("_ske.json")] + "_tex.png"]
    if name.endswith(".atlas"):
        with open(os.path.join(out, name)) as f:
            page = next((line.strip() for line in f if line.strip()), "")
        return [os.path.join(folder, page)] if page else []
    if name.endswith(".json"):
        with open(os.path.join(out, name)) as f:
            doc = json.load(f)
        image = doc.get("imagePath") or (doc.get("meta") or {}).get("image") if isinstance(doc, dict) else None
        return [os.path.join(folder, image)] if image else []
    return []


def chapter_assets(out, scene, chapter):
    """What a chapter shows and plays, for the download before it starts."""
    found = set()
    files_named(out, scene, found)
    files_named(out, chapter, found)
    for name in list(found):
        found.update(c for c in companions(out, name) if os.path.isfile(os.path.join(out, c)))
    return sorted(found)


def stage_chapters(out, chapters=CHAPTERS, size=(CANVAS_W, CANVAS_H)):
    assets = {}
    for name, descriptions, stage in chapters:
        scene = scene_file(descriptions(), *size)
        write_json(os.path.join(out, name + "_scene.json"), scene)
        path = os.path.join(out, name + ".json")
        with open(path) as f:
            chapter = json.load(f)
        added = stage(chapter)
        for state in chapter["states"]:
            kept = [c for c in state["commands"] if not str(c.get("id", "")).startswith("st-")]
            state["commands"] = added.get(state["id"], []) + kept
        write_json(path, chapter)
        assets[name + ".tbsd"] = chapter_assets(out, scene, chapter)
    # The drama names each episode's thumbnail and each chapter's scene file in its modules.
    drama_path = os.path.join(out, "drama.json")
    with open(drama_path) as f:
        drama = json.load(f)
    for n, episode in enumerate(drama["episodes"]):
        episode["thumbnail"] = f"images/thumb_ep{n + 1}.png"
        for chapter in episode["chapters"]:
            scene = chapter["path"].replace(".tbsd", "_scene.tbsd")
            chapter["modules"] = {"$dict": [["Scene2D", scene]]}
            chapter["assets"] = assets.get(chapter["path"], [])
    write_json(drama_path, drama)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser.add_argument("--out", default=os.path.join(root, "examples", "drama"))
    parser.add_argument("--landscape-out", default=os.path.join(root, "examples", "landscape"))
    parser.add_argument("--scenes-only", action="store_true",
                        help="write the scene files, staging and asset lists only, keeping the media as they are")
    args = parser.parse_args()
    landscape = (args.landscape_out, LANDSCAPE_CHAPTERS, (LANDSCAPE_W, LANDSCAPE_H))
    if args.scenes_only:
        stage_chapters(args.out)
        stage_chapters(*landscape)
        return
    for tool in ("convert", "sox", "espeak-ng", "ffmpeg"):
        if not shutil.which(tool):
            sys.exit(f"make_drama_assets: {tool} is missing (scripts/install-deps installs it)")
    with tempfile.TemporaryDirectory() as work:
        make_pictures(args.out)
        make_particles(args.out)
        make_sparkle(args.out)
        make_sound(args.out, work)
        make_video(args.out, work)
        make_characters(args.out)
        make_terrace(args.landscape_out, args.out)
    stage_chapters(args.out)
    stage_chapters(*landscape)


if __name__ == "__main__":
    main()
