#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Finishes the LV2 description that juce_lv2_helper writes into a bundle.

Names the audio ports after their speakers and repairs what lv2_validate rejects
without taking away anything a host reads. Safe to run again on its own output.
Usage: lv2_description.py BUNDLE_DIR
"""
import pathlib
import re
import sys

PG = "http://lv2plug.in/ns/ext/port-groups#"

# Ports in index order as (designation, name). The framework orders a bus's
# channels by channel type, so the four heights, which the port-groups vocabulary
# has no designation for, come before the rear surrounds.
INPUTS = [("left", "L"), ("right", "R")]
OUTPUTS = [("left", "L"), ("right", "R"), ("center", "C"), ("lowFrequencyEffects", "LFE"),
           ("sideLeft", "Ls"), ("sideRight", "Rs"),
           (None, "Ltf"), (None, "Rtf"), (None, "Ltb"), (None, "Rtb"),
           ("rearLeft", "Lrs"), ("rearRight", "Rrs")]

# The UI description lists a feature as extension data and the other way round;
# each entry moves to the list it belongs in.
MISFILED_UI_ENTRIES = [("lv2:extensionData", "ui:noUserResize", "lv2:optionalFeature"),
                       ("lv2:optionalFeature", "opts:interface", "lv2:extensionData")]

PORT_BLOCK = re.compile(r"(?<=\[\n)((?:\t\t[^\n]*\n)+?)(?=\t\])")


class UnexpectedDescription(Exception):
    pass


def name_audio_ports(text):
    ports = {"InputPort": [], "OutputPort": []}
    for match in PORT_BLOCK.finditer(text):
        body = match.group(1)
        kind = re.search(r"a lv2:(InputPort|OutputPort) , lv2:AudioPort ;", body)
        if kind:
            index = int(re.search(r"lv2:index (\d+) ;", body).group(1))
            designation = re.search(r"lv2:designation <" + re.escape(PG) + r"(\w+)> ;", body)
            ports[kind.group(1)].append((index, designation.group(1) if designation else None, match.span(1)))

    renames = []
    for kind, expected in (("InputPort", INPUTS), ("OutputPort", OUTPUTS)):
        found = sorted(ports[kind])
        designations = [d for _, d, _ in found]
        if designations != [d for d, _ in expected]:
            raise UnexpectedDescription(
                f"audio {kind}s carry designations {designations}, expected {[d for d, _ in expected]}; "
                f"the speaker names in {pathlib.Path(__file__).name} no longer match the framework's port order")
        renames += [(span, name) for (_, _, span), (_, name) in zip(found, expected)]

    for (start, end), name in sorted(renames, reverse=True):
        body, count = re.subn(r'lv2:name "[^"]*" ;', f'lv2:name "{name}" ;', text[start:end])
        if count != 1:
            raise UnexpectedDescription(f"audio port at offset {start} does not have exactly one lv2:name")
        text = text[:start] + body + text[end:]
    return text


def type_plugin_as_project(text):
    # doap:maintainer and doap:release apply to a doap:Project.
    if "\ta lv2:Plugin , doap:Project ;\n" in text:
        return text
    if text.count("\ta lv2:Plugin ;\n") != 1:
        raise UnexpectedDescription("found no single 'a lv2:Plugin' statement to add doap:Project to")
    return text.replace("\ta lv2:Plugin ;\n", "\ta lv2:Plugin , doap:Project ;\n")


def define_state_keys(text):
    # Preset states use keys of the plug-in's own that nothing defines.
    keys = sorted(set(re.findall(r"state:state \[ <([^>]+)> ", text)))
    if not keys:
        raise UnexpectedDescription("found no preset state key to define")
    for key in keys:
        if f"<{key}>\n\ta <http://www.w3.org/1999/02/22-rdf-syntax-ns#Property>" not in text:
            label = re.split(r"[:#/]", key)[-1]
            text += (f"\n<{key}>\n\ta <http://www.w3.org/1999/02/22-rdf-syntax-ns#Property> ;\n"
                     f"\trdfs:label \"{label}\" .\n")
    return text


def list_items(text, predicate):
    match = re.search(r"\t" + re.escape(predicate) + r"\n((?:\t\t[^\n]+\n)+)", text)
    if not match:
        raise UnexpectedDescription(f"found no {predicate} list")
    return match, [line.strip().rstrip(",;").strip() for line in match.group(1).splitlines()]


def replace_list(text, predicate, items):
    match, _ = list_items(text, predicate)
    lines = "".join(f"\t\t{item} ,\n" for item in items[:-1]) + f"\t\t{items[-1]} ;\n"
    return text[:match.start(1)] + lines + text[match.end(1):]


def refile_ui_entries(text):
    for wrong, entry, right in MISFILED_UI_ENTRIES:
        _, wrong_items = list_items(text, wrong)
        if entry in wrong_items:
            text = replace_list(text, wrong, [i for i in wrong_items if i != entry])
            _, right_items = list_items(text, right)
            if entry not in right_items:
                text = replace_list(text, right, right_items + [entry])
    return text


STEPS = {
    "dsp.ttl": [name_audio_ports, type_plugin_as_project],
    "manifest.ttl": [define_state_keys],
    "ui.ttl": [refile_ui_entries],
}


def main(bundle):
    for file_name, steps in STEPS.items():
        path = pathlib.Path(bundle) / file_name
        if not path.is_file():
            raise UnexpectedDescription(f"{path} is missing")
        text = original = path.read_text()
        for step in steps:
            try:
                text = step(text)
            except UnexpectedDescription as e:
                raise UnexpectedDescription(f"{path}: {e}") from None
        if text != original:
            path.write_text(text)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip().splitlines()[-1])
    try:
        main(sys.argv[1])
    except UnexpectedDescription as e:
        sys.exit(f"The generated LV2 description is not as expected: {e}")
