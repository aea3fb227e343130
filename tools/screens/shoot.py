#!/usr/bin/env python3
"""Takes a picture of every screen of the game at two window sizes, as a player reaches it.

Each shot starts the game headless on a fresh data folder (a save of a player at some level,
written here), presses its way from the loading scene through the menus and saves the frame
with --screenshot. Presses are found by node path in the UI dump (--dump-ui) at the frame
they happen, so the shots follow the looks when they move. Runs are deterministic (fixed
seed, fixed clock, a sixtieth of a second per frame), so the presses found at the reference
size hold at every window size.

    tools/screens/shoot.py [--bubble build/default/app/bubble] [--out /tmp/screens]
                           [--sizes 1080x1920,540x960] [--only menu,garden] [--jobs 4]

Writes OUT/<size>/<shot>.png and OUT/<size>/<shot>.json (the UI dump of that frame) and
lists the shots whose presses could not be found. Look at every picture.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass, field

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FPS = 60
NOW = "2024-03-12T10:00"  # a Tuesday morning


# --- the player's save --------------------------------------------------------------


def write_player(folder, level=5, stars=2, coins=1600, health=5, settings=None, save_extra=None):
    """A returning player: every level before `level` won, the settings a few weeks leave."""
    save = {
        "curLevelId": level,
        "coin": coins,
        "health": health,
        "levelData": [{"levelId": i, "starCount": stars} for i in range(1, level)],
    }
    save.update(save_extra or {})
    values = {"init": 1, "musicOn": 1, "soundOn": 1}
    values.update(settings or {})
    prefs = {
        "format": 1,
        "values": {
            k: ({"type": "int", "value": v} if isinstance(v, int) else {"type": "string", "value": v})
            for k, v in values.items()
        },
    }
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "Save.json"), "w") as f:
        json.dump(save, f, indent=2)
    with open(os.path.join(folder, "settings.json"), "w") as f:
        json.dump(prefs, f, indent=2)


# --- shots --------------------------------------------------------------------------


@dataclass
class Shot:
    name: str
    steps: list  # ("wait", s) ("tap", path) ("close",) ("tapxy", x, y) ("drag", x0, y0, x1, y1)
    player: dict = field(default_factory=dict)
    ads_mode: str = "all=no_fill"
    ads_setting: str = ""
    now: str = NOW
    fresh: bool = False  # a first start: no save at all


MENU = [("wait", 9.0), ("close",), ("wait", 1.0)]  # the loading scene, then the pop-ups away
GARDEN_PLAYER = dict(
    level=36,
    coins=5000,
    settings={"gardenNewbie": 1},
    save_extra={
        "plantingList": [
            {"id": 2, "flowerId": 3, "flowerState": 2, "plantingTime": "2024-03-12T09:50:00"},
            {"id": 3, "flowerId": 5, "flowerState": 3, "plantingTime": "2024-03-11T09:00:00"},
        ],
        "bagItems": [
            {"id": 1, "itemType": 1, "number": 2, "random": 0},
            {"id": 4, "itemType": 1, "number": 1, "random": 0},
            {"id": 1, "itemType": 2, "number": 3, "random": 0},
        ],
    },
)


def battle(level, extra=()):
    """A level started from the map as a player starts it."""
    return [*MENU, ("level", level), ("wait", 0.8), ("play",), ("wait", 4.0), ("tip",), ("wait", 1.0), *extra]


SHOTS = [
    Shot("loading", [("wait", 1.0)], player=dict(level=5)),
    Shot("consent", [("wait", 3.5)], fresh=True, ads_setting="preinstalled=true"),
    Shot("first_level", [("wait", 12.0)], fresh=True),
    Shot("menu", MENU, player=dict(level=12)),
    Shot("daily_bonus", [*MENU, ("tap", "Left/DailyBonusBtn"), ("wait", 2.0)], player=dict(level=12)),
    Shot("free_coins", [*MENU, ("tap", "Left/GetCoinsBtn"), ("wait", 1.0)], player=dict(level=40)),
    Shot("sign_in", [*MENU, ("tap", "Bars/Bottom/LoginBtn"), ("wait", 1.0)], player=dict(level=12)),
    Shot("coin_shop", [*MENU, ("tap", "Bars/Bottom/OpenShopBtn"), ("wait", 1.0)], player=dict(level=12)),
    Shot("map_far", [*MENU, ("drag", 540, 700, 540, 1500), ("wait", 1.5)], player=dict(level=40)),
    Shot("shop", [*MENU, ("tap", "Bars/Top/ShopBtn"), ("wait", 1.0)], player=dict(level=12)),
    Shot("health", [*MENU, ("tap", "Bars/Top/Lives/Add"), ("wait", 1.0)], player=dict(level=12, health=2)),
    Shot("settings", [*MENU, ("tap", "Bars/Top/SettingBtn"), ("wait", 1.0)], player=dict(level=12)),
    Shot("daily_task", [*MENU, ("tap", "Left/DailyTaskBtn"), ("wait", 1.0)], player=dict(level=40)),
    Shot("lucky_wheel", [*MENU, ("tap", "Left/LuckyWheelBtn"), ("wait", 1.0)], player=dict(level=20)),
    Shot("star_rewards", [*MENU, ("tap", "Left/StageRewardBtn"), ("wait", 1.0)], player=dict(level=20)),
    Shot("garden", [*MENU, ("tap", "Bars/Bottom/GardenBtn"), ("wait", 2.5)], player=GARDEN_PLAYER),
    Shot("bag", [*MENU, ("tap", "Bars/Bottom/GardenBtn"), ("wait", 1.5), ("tap", "GardenScreen/Bottom/Bag"), ("wait", 1.0)],
         player=GARDEN_PLAYER),
    Shot("seed_shop", [*MENU, ("tap", "Bars/Bottom/GardenBtn"), ("wait", 1.5), ("tap", "GardenScreen/Bottom/Shop"), ("wait", 1.0)],
         player=GARDEN_PLAYER),
    Shot("collection", [*MENU, ("tap", "Bars/Bottom/GardenBtn"), ("wait", 1.5), ("tap", "GardenScreen/Bottom/Collection"),
                        ("wait", 1.0)], player=GARDEN_PLAYER),
    Shot("penguin_race", [*MENU, ("tap", "Right/PenguinComeHomeBtn"), ("wait", 1.5)], player=dict(level=40)),
    Shot("guard_planet", [*MENU, ("tap", "Right/GuardBubblePlanetBtn"), ("wait", 1.5)], player=dict(level=40, settings={"devActivity": 1})),
    Shot("plant_event", [*MENU, ("tap", "Right/PlantBtn"), ("wait", 1.5)],
         player=dict(level=40, settings={"devPlantConfig": 1, "devPlantData": 20240310})),
    Shot("collect_bubbles", [*MENU, ("tap", "Right/CollectBubblesBtn"), ("wait", 1.5)], player=dict(level=40)),
    Shot("daily_challenge", [*MENU, ("tap", "Right/DailyChallengeBtn"), ("wait", 1.5)], player=dict(level=40)),
    Shot("wow_challenge", [*MENU, ("tap", "Right/WowChallengeBtn"), ("wait", 1.5)], player=dict(level=40)),
    Shot("play_panel", [*MENU, ("level", 12), ("wait", 1.0)], player=dict(level=12)),
    Shot("battle_12", battle(12), player=dict(level=12)),
    Shot("battle_25", battle(25), player=dict(level=25)),
    Shot("battle_48", battle(48), player=dict(level=48)),
    Shot("battle_75", battle(75), player=dict(level=75)),
    # Fanned shots clear level 12 and run out of bubbles on level 48.
    Shot("win", battle(12, [("shoot", 30), ("wait", 2.0)]), player=dict(level=12)),
    Shot("continue_offer", battle(48, [("shoot", 45)]), player=dict(level=48)),
    Shot("lose", battle(48, [("shoot", 45), ("tap", "ContinuePanel/Popup/Close"), ("wait", 1.5)]), player=dict(level=48)),
    Shot("pause", battle(12, [("tap", "PlayMainTop/Pause"), ("wait", 1.0)]), player=dict(level=12)),
]


# --- running the game ---------------------------------------------------------------


class Runner:
    def __init__(self, bubble, work):
        self.bubble = bubble
        self.work = work

    def run(self, shot, script_lines, frame, size=None, picture=None, dump=None):
        """Runs the shot's game to `frame` with the presses so far; the dump of that frame."""
        folder = tempfile.mkdtemp(dir=self.work)
        try:
            data = os.path.join(folder, "data")
            if shot.fresh:
                os.makedirs(data)
            else:
                write_player(data, **shot.player)
            script = os.path.join(folder, "input.txt")
            with open(script, "w") as f:
                f.write("\n".join(script_lines) + "\n")
            dump = dump or os.path.join(folder, "ui.json")
            cmd = [self.bubble, "--headless", "--data-dir", data, "--seed", "1", "--now", shot.now,
                   "--ads-mode", shot.ads_mode, "--script", script, "--frames", str(frame + 1), "--at", str(frame),
                   "--dump-ui", dump]
            if shot.ads_setting:
                cmd += ["--ads-setting", shot.ads_setting]
            if size:
                cmd += ["--window", size]
            if picture:
                cmd += ["--screenshot", picture]
            env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER=os.environ.get("SDL_VIDEODRIVER", "dummy"))
            try:
                subprocess.run(cmd, cwd=REPO, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
            except (OSError, subprocess.SubprocessError) as e:
                print(f"{shot.name}: the game did not run ({e})", file=sys.stderr)
                return None
            try:
                with open(dump) as f:
                    return json.load(f)
            except (OSError, ValueError):
                return None
        finally:
            shutil.rmtree(folder, ignore_errors=True)


def nodes(ui):
    return (ui or {}).get("nodes", [])


def centre(node):
    r = node["rect"]
    if isinstance(r, dict):
        return r["x"] + r["width"] / 2, r["y"] + r["height"] / 2
    return r[0] + r[2] / 2, r[1] + r[3] / 2


def find(ui, path):
    for n in reversed(nodes(ui)):
        p = n.get("path", "")
        if (p == path or p.endswith("/" + path)) and not n.get("covered", False):
            return n
    return None


def plan(runner, shot, log):
    """Turns the shot's steps into script lines and the frame of its picture."""
    lines, frame, missing = [], 1, []

    def tap(x, y):
        nonlocal frame
        lines.append(f"frame {frame} tap {x:.0f} {y:.0f}")
        frame += 3

    for step in shot.steps:
        kind = step[0]
        if kind == "wait":
            frame += int(step[1] * FPS)
        elif kind == "tapxy":
            tap(step[1], step[2])
        elif kind == "drag":
            x0, y0, x1, y1 = step[1:]
            lines.append(f"frame {frame} down {x0} {y0}")
            for i in range(1, 13):
                lines.append(f"frame {frame + i} move {x0 + (x1 - x0) * i / 12:.0f} {y0 + (y1 - y0) * i / 12:.0f}")
            lines.append(f"frame {frame + 13} up {x1} {y1}")
            frame += 16
        elif kind == "shoot":
            # Shots fanned across the board: a drag up from the launcher and a release.
            for i in range(step[1]):
                x = 540 + ((i * 7) % 11 - 5) * 60
                lines.append(f"frame {frame} down 540 1300")
                lines.append(f"frame {frame + 2} move {x} 900")
                lines.append(f"frame {frame + 4} up {x} 900")
                frame += 4 + int(1.6 * FPS)
        elif kind == "tap":
            for _ in range(6):  # up to three seconds for it to come
                node = find(runner.run(shot, lines, frame), step[1])
                if node:
                    tap(*centre(node))
                    break
                frame += 30
            else:
                missing.append(step[1])
        elif kind == "close":
            for _ in range(8):
                ui = runner.run(shot, lines, frame)
                close = next((n for n in reversed(nodes(ui)) if n.get("control") and n.get("interactable")
                              and not n.get("covered") and n.get("path", "").endswith("/Close")), None)
                if not close:
                    break
                tap(*centre(close))
                frame += 45
        elif kind == "level":
            # The map node of a level is its number's label; the map scrolls to the current one.
            ui = runner.run(shot, lines, frame)
            label = next((n for n in reversed(nodes(ui)) if n.get("text") == str(step[1])
                          and "/Levels/Level" in n.get("path", "") and n.get("path", "").endswith("/Label")
                          and not n.get("covered")), None)
            if label:
                tap(*centre(label))
            else:
                missing.append(f"level {step[1]} on the map")
        elif kind == "play":
            # Early levels start plainly; later ones offer an ad start beside the plain one.
            ui = runner.run(shot, lines, frame)
            play = find(ui, "PlayPanel/Popup/Buttons/Plain") or find(ui, "PlayPanel/Popup/Buttons/Start")
            if play:
                tap(*centre(play))
            else:
                missing.append("the play panel's start")
        elif kind == "tip":
            # A level's start tip, when it has one.
            ui = runner.run(shot, lines, frame)
            start = next((n for n in reversed(nodes(ui)) if n.get("control") and not n.get("covered")
                          and "NewbieGuide_Level" in n.get("path", "") and n.get("path", "").endswith("/Start")), None)
            if start:
                tap(*centre(start))
                frame += 60
        else:
            raise ValueError(f"{shot.name}: unknown step {step}")
    frame += 2
    log(f"{shot.name}: frame {frame}" + (f", not found: {', '.join(missing)}" if missing else ""))
    return lines, frame, missing


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bubble", default=os.path.join(REPO, "build/default/app/bubble"))
    ap.add_argument("--out", default="/tmp/screens")
    ap.add_argument("--sizes", default="1080x1920,540x960")
    ap.add_argument("--only", default="")
    ap.add_argument("--jobs", type=int, default=4)
    args = ap.parse_args()
    if not os.access(args.bubble, os.X_OK):
        sys.exit(f"no game at {args.bubble}; build it first (cmake --build --preset default --target bubble)")
    only = {s for s in args.only.split(",") if s}
    shots = [s for s in SHOTS if not only or s.name in only]
    sizes = [s for s in args.sizes.split(",") if s]
    work = tempfile.mkdtemp(prefix="screens_")
    runner = Runner(os.path.abspath(args.bubble), work)
    problems = []

    def one(shot):
        lines, frame, missing = plan(runner, shot, print)
        if missing:
            problems.append(f"{shot.name}: {', '.join(missing)}")
        for size in sizes:
            out = os.path.join(args.out, size)
            os.makedirs(out, exist_ok=True)
            runner.run(shot, lines, frame, size=size, picture=os.path.join(out, shot.name + ".png"),
                       dump=os.path.join(out, shot.name + ".json"))
        with open(os.path.join(args.out, shot.name + ".input.txt"), "w") as f:
            f.write("\n".join(lines) + "\n")

    try:
        with ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            list(pool.map(one, shots))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"{len(shots)} shots at {', '.join(sizes)} in {args.out}")
    for p in problems:
        print("not found:", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
