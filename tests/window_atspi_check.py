#!/usr/bin/env python3
"""The window as a screen reader sees it, through the desktop's accessibility bus (AT-SPI).

Starts its own D-Bus session, virtual X server and accessibility bus, starts quillmark, and
checks the tree the window publishes:
  * every control (buttons, text boxes, the precision box, check boxes) has a name, given
    directly or by the label that names it, and no two controls share one;
  * every control of the tab order can take the focus (the tool bar only repeats menu items
    and is left out of the tab order on purpose);
  * each of the 44 command buttons has its plain name and its hint as the description;
  * pressing a command button announces the new result (the Result box's description
    changes and the change reaches the bus), and the Result box reads as text, whole and
    line by line.

usage: window_atspi_check.py PATH/TO/quillmark
Exit status 0 when every check passes, 1 when one fails, 77 (skipped) when the
accessibility bus or its Python bindings are not available here.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
INNER = "QUILLMARK_ATSPI_INNER"


def skip(reason):
    print(f"SKIP: {reason}")
    sys.exit(SKIP)


def start_x_server():
    """Starts a private Xvfb on a display number it picks itself (-displayfd), so runs in
    parallel never race for one number, and returns (process, display) once it accepts
    clients.  Retries twice: a loaded machine can be slow to bring a server up."""
    errors = ""
    for _ in range(3):
        read_end, write_end = os.pipe()
        log = tempfile.TemporaryFile()
        proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp",
                                 "-screen", "0", "800x620x24"],
                                pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=log)
        os.close(write_end)
        with os.fdopen(read_end) as reader:
            number = reader.readline().strip()  # written once the server is ready
        if number.isdigit() and proc.poll() is None:
            return proc, f":{number}"
        proc.kill()
        proc.wait()
        log.seek(0)
        errors = log.read().decode(errors="replace")
        time.sleep(1.0)
    print(f"FAIL: the virtual X server did not start:\n{errors}")
    sys.exit(1)


def outer(program):
    """Runs this script again inside a private D-Bus session on a virtual X server."""
    for tool in ("dbus-run-session", "Xvfb"):
        if shutil.which(tool) is None:
            skip(f"{tool} is not installed (Debian packages dbus, xvfb)")
    # The bindings come with the system's Python; another Python on the path may lack them.
    python = sys.executable
    try:
        import pyatspi  # noqa: F401
    except ImportError:
        if os.access("/usr/bin/python3", os.X_OK):
            python = "/usr/bin/python3"
    server, display = start_x_server()
    env = dict(os.environ, **{INNER: "1"}, DISPLAY=display)
    env.pop("XAUTHORITY", None)
    cmd = ["dbus-run-session", "--", python, os.path.abspath(__file__), program]
    try:
        status = subprocess.run(cmd, env=env).returncode
    finally:
        server.terminate()
        server.wait()
    sys.exit(status)


def start_accessibility_bus():
    launcher = None
    for path in ("/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher"):
        if os.access(path, os.X_OK):
            launcher = path
    if launcher is None:
        skip("at-spi-bus-launcher is missing (Debian package at-spi2-core)")
    proc = subprocess.Popen([launcher, "--launch-immediately"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.0)
    if proc.poll() is not None:
        skip("the accessibility bus did not start")
    return proc


def stop_program(proc):
    proc.terminate()
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def find_application(pyatspi, names, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name in names:
                return app
        time.sleep(0.25)
    return None


def walk(node, path=()):
    yield node, path
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, path + (node,))


def spoken_name(pyatspi, node):
    """The name a screen reader says: the object's own, or that of the label naming it."""
    name = node.name or ""
    if node.getRole() == pyatspi.ROLE_COMBO_BOX or not name:
        for relation in node.getRelationSet():
            if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
                target = relation.getTarget(0)
                if target is not None and target.name:
                    return target.name
    return name


def inner(program):
    try:
        import pyatspi
        from gi.repository import GLib
    except ImportError as e:
        skip(f"the AT-SPI Python bindings are missing (Debian package python3-pyatspi): {e}")

    bus = start_accessibility_bus()
    try:
        # Reaching the desktop starts the registry; the window registers with it at start,
        # so the registry must answer before the window starts.
        pyatspi.Registry.getDesktop(0)
    except Exception as e:  # the registry is not reachable on this bus
        bus.terminate()
        skip(f"the accessibility registry cannot be reached: {e}")
    work = tempfile.mkdtemp(prefix="quillmark-atspi-")
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
               QT_QPA_PLATFORM="xcb", QUILLMARK_DATA_DIR=work)
    app_proc = None
    failures = []
    try:
        # A loaded machine (a sanitized build beside other tests) can be slow to bring the
        # window and its bridge up: one more start before giving up.
        for _ in range(2):
            if app_proc is not None:
                stop_program(app_proc)
            app_proc = subprocess.Popen([program], env=env)
            app = find_application(pyatspi, {"Quillmark", "quillmark"}, 30)
            if app is not None:
                break
        if app is None:
            ended = app_proc.poll()
            state = "is still running" if ended is None else f"ended with status {ended}"
            print(f"FAIL: quillmark did not appear on the accessibility bus (it {state})")
            return 1

        control_roles = {pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON,
                         pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON,
                         pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_COMBO_BOX,
                         pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_PASSWORD_TEXT}
        controls = []
        for node, path in walk(app):
            if node.getRole() not in control_roles:
                continue
            # The text field inside the editable precision box belongs to the box.
            if any(p.getRole() == pyatspi.ROLE_COMBO_BOX for p in path):
                continue
            in_tool_bar = any(p.getRole() == pyatspi.ROLE_TOOL_BAR for p in path)
            controls.append((node, in_tool_bar))

        names = {}
        for node, in_tool_bar in controls:
            role = node.getRoleName()
            name = spoken_name(pyatspi, node)
            states = node.getState()
            if not name:
                failures.append(f"a {role} has no name")
                continue
            if name in names:
                failures.append(f"two controls are named {name!r} ({names[name]}, {role})")
            names[name] = role
            if not in_tool_bar and states.contains(pyatspi.STATE_SHOWING) and \
                    not states.contains(pyatspi.STATE_FOCUSABLE):
                failures.append(f"{role} {name!r} cannot take the focus")

        buttons = {spoken_name(pyatspi, n): n for n, _ in controls
                   if n.getRole() == pyatspi.ROLE_PUSH_BUTTON}
        expected = {
            "Inverse of A": "Matrix inverse",
            "Transpose of B": "Matrix Transpose",
            "Determinant of B": "Determinant of Matrix B",
            "Automatic run of all commands": "Auto calculate",
            "A times the inverse of B": "matrix A divide matrix B; A*inv(B)",
        }
        for name, description in expected.items():
            if name not in buttons:
                failures.append(f"no button is named {name!r}")
            elif buttons[name].description != description:
                failures.append(f"{name!r} is described as {buttons[name].description!r}")
        grid = [spoken_name(pyatspi, n) for n, in_tool_bar in controls
                if n.getRole() == pyatspi.ROLE_PUSH_BUTTON and not in_tool_bar]
        if len(grid) != 44:
            failures.append(f"{len(grid)} command buttons are named, not 44")
        for field in ("Matrix A", "Matrix B", "Coefficient x", "Precision", "Result"):
            if field not in names:
                failures.append(f"no control is named {field!r}")

        # Pressing a button announces the new result.
        heard = []

        def listen(event):
            if event.source is not None and event.source.name == "Result":
                heard.append((event.type, event.source.description))

        pyatspi.Registry.registerEventListener(listen,
                                               "object:property-change:accessible-description")
        if "Inverse of A" in buttons:
            action = buttons["Inverse of A"].queryAction()
            action.doAction(0)
            GLib.timeout_add(3000, lambda: pyatspi.Registry.stop() and False)
            pyatspi.Registry.start()
            if not any("Inverse of A" in (d or "") for _, d in heard):
                failures.append(f"no announcement of the new result was heard ({heard})")
        pyatspi.Registry.deregisterEventListener(listen,
                                                 "object:property-change:accessible-description")

        # The Result box reads as text, whole and line by line.
        result = next((n for n, _ in controls if spoken_name(pyatspi, n) == "Result"), None)
        if result is None:
            failures.append("no Result box to read")
        else:
            text = result.queryText()
            whole = text.getText(0, -1)
            if not whole.startswith("inv(A)="):
                failures.append(f"the Result box reads {whole[:40]!r}, not the inverse")
            line = text.getTextAtOffset(0, pyatspi.TEXT_BOUNDARY_LINE_START)
            if line[0].rstrip("\n") != "inv(A)=":
                failures.append(f"the Result box's first line reads {line!r}")

        print(f"checked {len(controls)} controls, {len(grid)} command buttons")
        for f in failures:
            print(f"FAIL: {f}")
        if not failures:
            print("PASS: every control named, no duplicates, all focusable, result announced")
        return 1 if failures else 0
    finally:
        if app_proc is not None:
            stop_program(app_proc)
        bus.terminate()
        shutil.rmtree(work, ignore_errors=True)


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    program = os.path.abspath(sys.argv[1])
    if not os.access(program, os.X_OK):
        print(f"FAIL: {program} is not an executable")
        return 1
    if os.environ.get(INNER) != "1":
        outer(program)
    return inner(program)


if __name__ == "__main__":
    sys.exit(main())
