#!/usr/bin/python3
"""The program's main window as a screen reader finds it on the accessibility bus (AT-SPI).

The program built here is started from a folder of its own (the sample catalogue, a catalogue
service that refuses at once) on a virtual display (Xvfb) with a private session bus, which
starts the accessibility bus when asked. Once its player is loaded, the window's tree is
walked with pyatspi in each of the three languages: every control a user acts on that shows
has a name, and the names of the player's bar, the side buttons, the channel list and the
filter boxes are the localizer file's texts of that language.

Usage: accessibility_tree.py PROGRAM_FOLDER SAMPLE_CATALOGUE
Exit status 0 when every check holds, 1 otherwise (there is no skipping).
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree

DEADLINE_S = 90  # only a hang runs into it
CAPTION = "  Pelnatro"


def start_xvfb(folder):
    """Xvfb on the first free display; returns the process and ":N"."""
    read_end, write_end = os.pipe()
    with open(os.path.join(folder, "xvfb.err"), "wb") as errors:
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x800x24",
             "-nolisten", "tcp"],
            pass_fds=(write_end,), stderr=errors)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    if not number.strip():
        raise RuntimeError("Xvfb gave no display")
    return xvfb, ":" + number.decode().strip()


def start_session_bus(folder):
    """A private session bus; returns the process and its address."""
    bus = subprocess.Popen(
        ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
        stdout=subprocess.PIPE, stderr=open(os.path.join(folder, "dbus.err"), "wb"))
    address = bus.stdout.readline().decode().strip()
    if not address:
        raise RuntimeError("dbus-daemon gave no address")
    return bus, address


def prepare_program(program_folder, catalogue, folder, language):
    """The program, its modules and texts in folder, the catalogue beside it."""
    for name in os.listdir(program_folder):
        if (name == "pelnatro" or name.endswith(".so") or name.startswith("Localizer_")
                or name == "Vista.ico"):
            shutil.copy2(os.path.join(program_folder, name), folder)
    shutil.copy(catalogue, os.path.join(folder, "DataTV.xml"))
    with open(os.path.join(folder, "mod64.dll"), "w") as service:
        service.write("http://127.0.0.1:9/tv/service.asmx\n")
    with open(os.path.join(folder, "settings.xml"), "w") as settings:
        settings.write('<?xml version="1.0" encoding="UTF-8"?><Settings><skin>0</skin>'
                       "<Language>%s</Language></Settings>" % language)


def localizer_texts(program_folder, language):
    """The texts of language in the shipped localizer file, by key."""
    root = ElementTree.parse(os.path.join(program_folder, "Localizer_eng.xml")).getroot()
    return {child.tag: (child.text or "") for child in root.find(language)}


def walk(accessible, depth=0):
    """accessible and everything under it."""
    yield accessible
    if depth > 60:
        return
    for i in range(accessible.childCount):
        child = accessible.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def main_window(pyatspi, pid):
    """The frame of the program's process whose name is the main window's caption."""
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        application = desktop.getChildAtIndex(i)
        try:
            if application is None or application.get_process_id() != pid:
                continue
            for j in range(application.childCount):
                frame = application.getChildAtIndex(j)
                if frame is not None and frame.name.startswith(CAPTION):
                    return frame
        except Exception:  # an application leaving the bus while it is asked
            continue
    return None


def check_language(pyatspi, program_folder, catalogue, environment, language):
    """Starts the program in language and checks its tree; returns the failures."""
    failures = []
    texts = localizer_texts(program_folder, language)
    with tempfile.TemporaryDirectory() as folder:
        prepare_program(program_folder, catalogue, folder, language)
        errors = open(os.path.join(folder, "stderr.txt"), "wb")
        program = subprocess.Popen([os.path.join(folder, "pelnatro")], cwd=folder,
                                   env=environment, stderr=errors, stdout=errors)
        try:
            started = time.monotonic()
            window = None
            controls = []
            interactive = {
                pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX,
                pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_SLIDER,
                pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_ENTRY, pyatspi.ROLE_LIST,
                pyatspi.ROLE_LIST_BOX, pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE,
                pyatspi.ROLE_TABLE, pyatspi.ROLE_LINK, pyatspi.ROLE_PAGE_TAB,
            }
            # The player's bar (its volume slider) comes once the module is loaded.
            while time.monotonic() - started < DEADLINE_S:
                if program.poll() is not None:
                    break
                window = main_window(pyatspi, program.pid)
                if window is not None:
                    controls = []
                    for accessible in walk(window):
                        try:
                            role = accessible.getRole()
                            states = accessible.getState()
                            editable = (role == pyatspi.ROLE_TEXT
                                        and states.contains(pyatspi.STATE_EDITABLE))
                            if ((role in interactive or editable)
                                    and states.contains(pyatspi.STATE_SHOWING)):
                                controls.append((accessible.getRoleName(), accessible.name,
                                                 accessible.description))
                        except Exception:
                            continue
                    if any(role == "slider" for role, _, _ in controls):
                        break
                time.sleep(0.5)
            if not any(role == "slider" for role, _, _ in controls):
                errors.flush()
                with open(os.path.join(folder, "stderr.txt"), errors="replace") as said:
                    failures.append("%s: no window with the player's bar on the bus within "
                                    "%d s (program %s)\n%s"
                                    % (language, DEADLINE_S,
                                       "running" if program.poll() is None else "ended",
                                       said.read()))
                return failures
            names = [name for _, name, _ in controls]
            for role, name, description in controls:
                print("%s  %-14s %-28r %r" % (language, role, name, description))
                if not name.strip():
                    failures.append("%s: a %s without a name" % (language, role))
            # Names the localizer gives: the player's bar, the side buttons, the list, the
            # filter boxes' descriptions.
            for key in ("Play", "Stop", "Mute", "Volume", "SB1Hint", "SB2Hint", "SB3Hint",
                        "SB4Hint", "ChannelListName"):
                if texts[key] not in names:
                    failures.append("%s: no control named %r (%s)" % (language, texts[key], key))
            descriptions = [description for _, _, description in controls]
            for key in ("CountryFilter", "GenreFilter", "LanguageFilter", "OpensMenu"):
                if texts[key] not in descriptions:
                    failures.append("%s: no control described %r (%s)"
                                    % (language, texts[key], key))
        finally:
            program.kill()
            program.wait()
            errors.close()
    return failures


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 1
    program_folder, catalogue = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as folder:
        runtime = os.path.join(folder, "runtime")
        os.mkdir(runtime, 0o700)
        xvfb, display = start_xvfb(folder)
        bus = None
        try:
            environment = {key: value for key, value in os.environ.items()
                           if key not in ("QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY",
                                          "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS",
                                          "NO_AT_BRIDGE")}
            environment["XDG_RUNTIME_DIR"] = runtime
            environment["XDG_CACHE_HOME"] = os.path.join(folder, "cache")
            environment["XDG_CONFIG_HOME"] = os.path.join(folder, "config")
            bus, address = start_session_bus(folder)
            environment.update({
                "DISPLAY": display,
                "DBUS_SESSION_BUS_ADDRESS": address,
                "QT_QPA_PLATFORM": "xcb",
                # The toolkit's bridge registers on the accessibility bus without asking
                # whether a screen reader runs.
                "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
                "QT_ACCESSIBILITY": "1",
                "ASAN_OPTIONS": "detect_leaks=0:new_delete_type_mismatch=0",
            })
            # pyatspi finds the accessibility bus through the session bus it starts with.
            os.environ.update(environment)
            import pyatspi  # noqa: E402 (after the bus is set)

            failures = []
            for language in ("English", "French", "German"):
                failures += check_language(pyatspi, program_folder, catalogue, environment,
                                           language)
        finally:
            if bus is not None:
                bus.send_signal(signal.SIGTERM)
                bus.wait()
            xvfb.send_signal(signal.SIGTERM)
            xvfb.wait()
    for failure in failures:
        print("FAIL: " + failure)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
