#!/usr/bin/env python3
"""Prints the sha256 of a fixed set of prints and previews made through tvq-invoke.

    python3 tests/tools/export_hashes.py build/tvq-invoke > before.txt
    ... change the code, build ...
    python3 tests/tools/export_hashes.py build/tvq-invoke > after.txt
    diff before.txt after.txt

A change meant to leave every file as it was (a refactoring) shows no difference. The sources
are drawn by ImageMagick from a fixed seed into a private folder; their own hashes head the
list, so that two runs that drew different sources are told apart from changed prints. The
answers are hashed with the run's folder replaced by a fixed name (they carry file paths).
"""

import hashlib
import json
import os
import subprocess
import sys
import tempfile

WORK_NAME = "/WORK"


def sha(data: bytes) -> str:
    return hashlib.sha256(data).hexdigest()


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    tool = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="tvq-export-hashes-") as work:
        return run_all(tool, work)


def run_all(tool: str, work: str) -> int:
    env = dict(os.environ, HOME=work, XDG_DATA_HOME=f"{work}/data",
               XDG_CONFIG_HOME=f"{work}/config")
    src = f"{work}/src"
    out = f"{work}/out"
    os.makedirs(src)
    os.makedirs(out)
    failures = 0

    def magick(*args: str) -> None:
        # PNG files carry their creation time unless told not to.
        subprocess.run(["convert", "-define", "png:exclude-chunks=date,time", *args], check=True)

    magick("-size", "480x320", "-seed", "7", "plasma:fractal", "-quality", "90",
           f"{src}/photo.jpg")
    magick("-size", "320x480", "-seed", "11", "plasma:fractal", f"{src}/tall.png")
    magick("-size", "400x300", "-seed", "13", "plasma:fractal", "-compress", "lzw",
           f"{src}/wide.tif")
    magick("-size", "64x64", "xc:none", "-fill", "red", "-draw", "circle 32,32 32,8",
           f"{src}/logo.png")
    for name in sorted(os.listdir(src)):
        with open(f"{src}/{name}", "rb") as f:
            print(f"source {name} {sha(f.read())}")

    def call(name: str, args: object) -> str | None:
        nonlocal failures
        done = subprocess.run([tool, name, json.dumps(args)], env=env, capture_output=True)
        text = done.stdout.decode().strip()
        if done.returncode != 0:
            print(f"FAILED {name}: {text}")
            failures += 1
            return None
        return text

    calls: dict[str, dict] = {}

    def answer(label: str, name: str, args: object) -> str | None:
        if isinstance(args, dict):
            calls.setdefault(name, args)
        text = call(name, args)
        if text is not None:
            print(f"answer {label} {sha(text.replace(work, WORK_NAME).encode())}")
        return text

    def files(label: str, folder: str) -> None:
        for name in sorted(os.listdir(folder)):
            with open(f"{folder}/{name}", "rb") as f:
                print(f"file {label}/{name} {sha(f.read())}")

    canvas = {"widthMm": 120, "heightMm": 80, "frameDepthMm": 20, "overlapMm": 3,
              "backMarginMm": 12, "wrapMethod": {"type": "mirror"}, "outputDpi": 120}
    markers = {"showCutLines": True, "showFoldLines": True, "showStapleMarks": True,
               "stapleSpacingMm": 40, "lineColor": [91, 156, 245], "lineWidth": 2,
               "showPrintDirection": True}
    # The label's fields are ones that do not change from day to day.
    label = {"enabled": True, "fields": ["fileName", "format", "dpiInfo", "customText",
                                         "photographer"],
             "position": "bottom", "alignment": "center",
             "fontColor": {"type": "custom", "color": [20, 20, 20]},
             "customText": "Probe", "photographerName": "Studio"}
    logo = {"id": "logo-1", "name": "Studio", "filePath": f"{src}/logo.png",
            "thumbnailDataUrl": "data:image/png;base64,AAAA", "position": "bottomCenter",
            "sizePercent": 20, "opacity": 80, "marginMm": 5}
    jpeg = {"format": "jpeg", "jpegQuality": 92, "includeMarkers": True,
            "tiffCompression": True}
    wraps = [{"type": "mirror"}, {"type": "stretch"}, {"type": "averageColor"},
             {"type": "solidColor", "color": "#c81e3c"}, {"type": "imageWrap"}]
    formats = [jpeg, {"format": "tiff", "jpegQuality": 92, "includeMarkers": True,
                      "tiffCompression": True},
               {"format": "tiff", "jpegQuality": 92, "includeMarkers": False,
                "tiffCompression": False},
               {"format": "pdf", "jpegQuality": 92, "includeMarkers": True,
                "tiffCompression": True}]

    def canvas_export(tag: str, image: str, wrap: dict, export: dict, extra: dict) -> None:
        folder = f"{out}/{tag}"
        os.makedirs(folder)
        ext = {"jpeg": "jpg", "tiff": "tif", "pdf": "pdf"}[export["format"]]
        args = {"imagePath": image, "outputPath": f"{folder}/print.{ext}",
                "config": dict(canvas, wrapMethod=wrap), "exportConfig": export,
                "markerConfig": markers, "edgeLabelConfig": label, "crop": None, "feather": 3,
                "backsideConfig": None, "logoProfile": logo, "orientation": None}
        args.update(extra)
        if answer(f"canvas/{tag}", "export_canvas", args) is not None:
            files(f"canvas/{tag}", folder)

    for w, wrap in enumerate(wraps):
        for f, export in enumerate(formats):
            canvas_export(f"w{w}-f{f}", f"{src}/photo.jpg", wrap, export, {})
    canvas_export("png-crop", f"{src}/tall.png", wraps[0], jpeg,
                  {"crop": {"x": 20, "y": 40, "width": 200, "height": 300}, "feather": 0})
    canvas_export("tiff-source", f"{src}/wide.tif", wraps[1], formats[1],
                  {"orientation": "crosswise", "logoProfile": None})

    def previews(tag: str) -> None:
        base = {"imagePath": f"{src}/photo.jpg", "config": canvas,
                "crop": {"x": 10, "y": 0, "width": 450, "height": 300}, "feather": 3,
                "markerConfig": markers, "edgeLabelConfig": label, "fileName": "photo.jpg",
                "logoProfile": logo, "origWidth": 480, "origHeight": 320}
        answer(f"{tag}/preview", "prepare_canvas", base)
        answer(f"{tag}/preview-full", "prepare_canvas",
               dict(base, previewLongEdge=400, fullSource=True))
        answer(f"{tag}/quality", "check_quality",
               {"imageWidth": 480, "imageHeight": 320, "config": canvas})

    previews("plain")

    def triptych(tag: str, config: dict, export: dict) -> None:
        folder = f"{out}/triptych-{tag}"
        os.makedirs(folder)
        args = {"imagePath": f"{src}/photo.jpg", "outputDir": folder, "config": canvas,
                "triptychConfig": config, "exportConfig": export, "markerConfig": markers,
                "edgeLabelConfig": label, "crop": None, "feather": 3, "orientation": None}
        if answer(f"triptych/{tag}", "export_triptych", args) is not None:
            files(f"triptych/{tag}", folder)

    triptych("equal", {"panelCount": 3, "gapMm": 20, "offsetsMm": [0, 0, 0], "mode": "equal"},
             jpeg)
    triptych("offset", {"panelCount": 3, "gapMm": 10, "offsetsMm": [0, 15, -10],
                        "mode": "equal"}, formats[1])

    panels = {"panels": [{"index": 0, "widthMm": 60, "heightMm": 80},
                         {"index": 1, "widthMm": 60, "heightMm": 80},
                         {"index": 2, "widthMm": 60, "heightMm": 80}],
              "layout": {"type": "horizontal"}, "gapMm": 0}
    rects = [{"index": i, "x": 160 * i, "y": 0, "width": 160, "height": 320}
             for i in range(3)]
    answer("panels/arrangement", "calculate_panel_arrangement",
           {"multiPanelConfig": panels, "imageWidth": 480, "imageHeight": 320,
            "frameDepthMm": 20, "isImageWrap": False, "overlapMm": 3})
    answer("panels/assembly", "prepare_assembly_view",
           {"imagePath": f"{src}/photo.jpg", "multiPanelConfig": panels, "panelRects": rects,
            "canvasConfig": canvas, "origWidth": 480, "origHeight": 320})
    answer("panels/preview", "prepare_canvas",
           {"imagePath": f"{src}/photo.jpg", "config": dict(canvas, widthMm=60),
            "crop": rects[1], "feather": 3, "markerConfig": markers,
            "edgeLabelConfig": label, "logoProfile": logo, "multiPanelConfig": panels,
            "currentPanelIndex": 1})
    for tag, export, orientation in [("jpeg", jpeg, "lengthwise"), ("pdf", formats[3], None)]:
        folder = f"{out}/panels-{tag}"
        os.makedirs(folder)
        args = {"imagePath": f"{src}/photo.jpg", "outputDir": folder,
                "multiPanelConfig": panels, "panelRects": rects, "canvasConfig": canvas,
                "exportConfig": export, "markerConfig": markers, "edgeLabelConfig": label,
                "feather": 3, "backsideConfig": None, "logoProfile": logo,
                "orientation": orientation}
        if answer(f"panels/{tag}", "export_multi_panel", args) is not None:
            files(f"panels/{tag}", folder)

    folder = f"{out}/batch"
    os.makedirs(folder)
    batch = {"jobs": [{"inputPath": f"{src}/photo.jpg", "outputDir": folder, "orientation": None,
                       "config": None},
                      {"inputPath": f"{src}/tall.png", "outputDir": folder,
                       "orientation": "crosswise", "config": dict(canvas, widthMm=80, heightMm=120)}],
             "config": canvas, "exportConfig": jpeg, "markerConfig": markers, "feather": 3,
             "edgeLabelConfig": label, "logoProfile": logo}
    if answer("batch", "batch_process", batch) is not None:
        files("batch", folder)

    def item(n: int, image: str | None, x: float, y: float, w: float, h: float,
             **more: object) -> dict:
        base = {"id": f"00000000-0000-4000-8000-00000000000{n}", "imagePath": image,
                "sourcePreview": None, "x": x, "y": y, "widthMm": w, "heightMm": h,
                "cropRect": None, "rotation": 0, "zIndex": n, "border": None, "shadow": None,
                "opacity": 1}
        base.update(more)
        return base

    collage = {"items": [
        item(1, f"{src}/photo.jpg", 4, 4, 60, 40),
        item(2, f"{src}/tall.png", 66, 4, 40, 60, rotation=7, opacity=0.8,
             border={"widthMm": 1.5, "color": "#223344"},
             shadow={"color": "#00000080", "blur": 4, "offsetX": 2, "offsetY": 2}),
        item(3, f"{src}/wide.tif", 10, 46, 50, 30,
             cropRect={"x": 40, "y": 30, "width": 240, "height": 180}),
        item(4, None, 80, 66, 30, 10)],
        "backgroundColor": "#eeddcc", "backgroundImagePath": None}
    answer("collage/preview", "prepare_collage_preview",
           {"collageConfig": collage, "canvasConfig": canvas, "markerConfig": markers,
            "edgeLabelConfig": label, "logoProfile": logo})
    for tag, config, export in [
            ("jpeg", collage, jpeg),
            ("tiff-background", dict(collage, backgroundImagePath=f"{src}/wide.tif",
                                     backgroundScale=1.3, backgroundPosX=0.2), formats[1])]:
        folder = f"{out}/collage-{tag}"
        os.makedirs(folder)
        ext = "jpg" if export["format"] == "jpeg" else "tif"
        args = {"collageConfig": config, "canvasConfig": canvas, "exportConfig": export,
                "markerConfig": markers, "edgeLabelConfig": label, "logoProfile": logo,
                "outputPath": f"{folder}/collage.{ext}", "feather": 3, "orientation": None}
        if answer(f"collage/{tag}", "export_collage", args) is not None:
            files(f"collage/{tag}", folder)

    for variant, lang in [("realistic", "en"), ("simple", "de")]:
        folder = f"{out}/calibration-{variant}"
        os.makedirs(folder)
        args = {"widthMm": 120, "heightMm": 90, "variant": variant, "lang": lang,
                "unit": "metric", "outputPath": f"{folder}/sheet.jpg"}
        if answer(f"calibration/{variant}", "export_calibration_pattern", args) is not None:
            files(f"calibration/{variant}", folder)

    # With an active calibration: the prints grow by its factors and carry them by the marker.
    saved = call("save_calibration_profile",
                 {"profile": {"id": "", "name": "Cotton", "factorLength": 1.0125,
                              "factorWidth": 0.99, "testWidthMm": 500, "testLengthMm": 500,
                              "defaultOrientation": "crosswise", "rollWidthMm": 1100,
                              "notes": "", "createdAt": ""}})
    if saved is not None:
        profile = json.loads(saved)
        profile_id = profile["id"] if isinstance(profile, dict) else profile[-1]["id"]
        settings = json.loads(call("load_settings", {}) or "{}")
        settings["activeCalibrationProfileId"] = profile_id
        call("save_settings", {"settings": settings})
        canvas_export("calibrated", f"{src}/photo.jpg", wraps[0], jpeg, {})
        canvas_export("calibrated-pdf", f"{src}/photo.jpg", wraps[3], formats[3],
                      {"orientation": "lengthwise"})
        triptych("calibrated", {"panelCount": 3, "gapMm": 20, "offsetsMm": [0, 0, 0],
                                "mode": "equal"}, jpeg)
        previews("calibrated")

    # Each command's answer to calls it must refuse: each key left out, null and of a wrong
    # type, and arguments that are no object. The texts are printed as they stand.
    def refused(name: str, args: object, how: str) -> None:
        done = subprocess.run([tool, name, json.dumps(args)], env=env, capture_output=True)
        text = done.stdout.decode().strip().replace(work, WORK_NAME)
        print(f"refused {name} {how}: {text if done.returncode else 'accepted'}")

    for name, args in sorted(calls.items()):
        for bad in [{}, [], None]:
            refused(name, bad, json.dumps(bad))
        for key in args:
            refused(name, {k: v for k, v in args.items() if k != key}, f"without {key}")
            for value in [None, 7.5, {}]:
                refused(name, dict(args, **{key: value}), f"{key}={json.dumps(value)}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
