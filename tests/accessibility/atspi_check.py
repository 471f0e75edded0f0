#!/usr/bin/env python3
"""The kit's programs as a screen reader sees them, through AT-SPI 2.

Starts a desktop of its own (Xvfb, a session bus, the accessibility bus and
its registry), starts a program on it and reads it from outside with
pyatspi, as Orca does:

  atspi_check.py pendrel PENDREL FAKE_GOGO
      the real program, with two wave files and the fake encoder
  atspi_check.py textview PROGRAM
      a window holding a BTextView with a known text
  atspi_check.py orca PENDREL
      Orca itself, its speech logged: it says "Codifica!" when Tab reaches
      the button (skipped where Orca is not installed)

Exits 77 (skipped) when Xvfb, the session bus, at-spi2-core or pyatspi are
missing; 0 when every check holds, 1 with what failed otherwise.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import warnings

SKIP = 77
TIMEOUT = 30.0


def skip(why):
    print("SKIP: " + why)
    sys.exit(SKIP)


def note(text):
    if os.environ.get("ATSPI_CHECK_VERBOSE"):
        print(text, file=sys.stderr)


def dump(reader, accessible, depth=0):
    if not os.environ.get("ATSPI_CHECK_VERBOSE"):
        return
    print("%s%s %r %r" % ("  " * depth, accessible.get_role_name(), accessible.get_name(),
                          accessible.get_description()), file=sys.stderr)
    for child in reader.children(accessible):
        dump(reader, child, depth + 1)


class Failure(Exception):
    pass


def wait_for(what, condition, timeout=TIMEOUT, pump=None):
    """Polls condition() until it gives a true value; fails after timeout."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        if pump is not None:
            pump()
        try:
            value = condition()
            if value:
                return value
        except Exception as error:  # the object may be going or not there yet
            last_error = error
        if time.monotonic() > deadline:
            raise Failure("non è successo in tempo: %s%s" % (
                what, " (%s)" % last_error if last_error else ""))
        time.sleep(0.05)


def find_tool(names, folders=()):
    for name in names:
        for folder in folders:
            path = os.path.join(folder, name)
            if os.access(path, os.X_OK):
                return path
        path = shutil.which(name)
        if path:
            return path
    return None


class Desktop:
    """Xvfb, a session bus and the accessibility bus, all of this run's own."""

    def __init__(self, root):
        self.root = root
        self.processes = []
        xvfb = find_tool(["Xvfb"])
        dbus = find_tool(["dbus-daemon"])
        folders = ["/usr/libexec", "/usr/lib/at-spi2-core", "/usr/libexec/at-spi2-core"]
        self.launcher = find_tool(["at-spi-bus-launcher"], folders)
        self.registryd = find_tool(["at-spi2-registryd"], folders)
        if xvfb is None:
            skip("Xvfb manca")
        if dbus is None:
            skip("dbus-daemon manca")
        if self.launcher is None or self.registryd is None:
            skip("at-spi2-core manca")

        read, write = os.pipe()
        self.processes.append(subprocess.Popen(
            [xvfb, "-displayfd", str(write), "-screen", "0", "1280x1024x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=[write], stderr=subprocess.DEVNULL))
        os.close(write)
        number = b""
        with os.fdopen(read, "rb") as pipe:
            while not number.endswith(b"\n"):
                byte = pipe.read(1)
                if not byte:
                    break
                number += byte
        if not number.strip():
            skip("Xvfb non parte")
        self.display = ":" + number.decode().strip()

        bus = subprocess.Popen(
            [dbus, "--session", "--nofork", "--print-address=1"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.processes.append(bus)
        self.bus = bus.stdout.readline().decode().strip()
        if not self.bus:
            skip("il bus di sessione non parte")

        self.environment = dict(os.environ)
        self.environment.update({
            "DISPLAY": self.display,
            "DBUS_SESSION_BUS_ADDRESS": self.bus,
            "XDG_RUNTIME_DIR": self.root,
            "HOME": os.path.join(root, "home"),
            "XDG_CONFIG_HOME": os.path.join(root, "config"),
            "XDG_DATA_HOME": os.path.join(root, "data"),
            "XDG_STATE_HOME": os.path.join(root, "state"),
            "XDG_CACHE_HOME": os.path.join(root, "cache"),
        })
        for key in ("AT_SPI_BUS_ADDRESS", "NO_AT_BRIDGE", "GDK_SCALE", "PENDREL_SCALE"):
            self.environment.pop(key, None)
        for folder in ("home", "config", "data", "state", "cache"):
            os.makedirs(os.path.join(root, folder), exist_ok=True)
        self.start([self.launcher, "--launch-immediately", "--a11y=1"],
                   log="bus-launcher")
        wait_for("il bus dell'accessibilità", self._accessibility_bus)

    def _accessibility_bus(self):
        out = subprocess.run(
            ["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus",
             "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
            env=self.environment, capture_output=True, text=True, timeout=10)
        return out.returncode == 0 and out.stdout.strip() != ""

    def start(self, argv, log, extra=None):
        environment = dict(self.environment)
        environment.update(extra or {})
        # A program built without ThreadSanitizer reads no TSAN_OPTIONS.
        suppressions = "suppressions=" + os.path.join(
            os.path.dirname(os.path.abspath(__file__)), "tsan.supp")
        given = environment.get("TSAN_OPTIONS", "")
        environment["TSAN_OPTIONS"] = given + ":" + suppressions if given else suppressions
        out = open(os.path.join(self.root, log + ".log"), "wb")
        process = subprocess.Popen(argv, env=environment, stdout=out, stderr=out,
                                   start_new_session=True)
        self.processes.append(process)
        return process

    def log(self, name):
        try:
            with open(os.path.join(self.root, name + ".log"), errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                try:
                    os.killpg(process.pid, signal.SIGKILL)
                except OSError:
                    process.kill()
        for process in self.processes:
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                pass


# #pragma mark - Reading the tree

class Reader:
    def __init__(self, pyatspi, Atspi, GLib):
        self.pyatspi = pyatspi
        self.Atspi = Atspi
        self.context = GLib.MainContext.default()
        self.events = []

    def pump(self):
        while self.context.iteration(False):
            pass

    def fresh(self, accessible):
        """The live object: what the library kept of it is let go."""
        try:
            accessible.clear_cache_single()
        except AttributeError:
            accessible.clear_cache()
        return accessible

    def children(self, accessible):
        self.fresh(accessible)
        result = []
        for index in range(accessible.get_child_count()):
            child = accessible.get_child_at_index(index)
            if child is not None:
                result.append(child)
        return result

    def application(self, name):
        desktop = self.Atspi.get_desktop(0)
        for app in self.children(desktop):
            if app is not None and app.get_name() == name:
                app.set_cache_mask(self.Atspi.Cache.NONE)
                return app
        return None

    def walk(self, accessible, depth=0):
        yield accessible
        if depth > 40:
            return
        for child in self.children(accessible):
            yield from self.walk(child, depth + 1)

    def find(self, root, role, name=None):
        for accessible in self.walk(root):
            if accessible.get_role() == role and (name is None or accessible.get_name() == name):
                return accessible
        return None

    def window(self, app, name):
        for window in self.children(app):
            if window.get_name() == name:
                return window
        return None

    def states(self, accessible):
        self.fresh(accessible)
        return accessible.get_state_set()

    def press(self, accessible):
        action = accessible.get_action_iface()
        if action is None or action.get_n_actions() < 1:
            raise Failure("%s non ha azioni" % accessible.get_name())
        if not action.do_action(0):
            raise Failure("l'azione di %s non è riuscita" % accessible.get_name())

    def listen(self, event_type):
        def heard(event):
            try:
                data = event.any_data
            except Exception:
                data = None
            self.events.append((event.type, event.source, event.detail1, data))
        listener = self.Atspi.EventListener.new(heard)
        listener.register(event_type)
        self._listeners = getattr(self, "_listeners", []) + [listener]

    def heard(self, event_type, source_name, detail1, data=None):
        for kind, source, value, what in self.events:
            try:
                if (kind == event_type and source.get_name() == source_name and value == detail1
                        and (data is None or what == data)):
                    return True
            except Exception:
                pass
        return False


def import_atspi():
    # The interface getters are all this library's version offers.
    warnings.simplefilter("ignore", DeprecationWarning)
    try:
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi, GLib
        import pyatspi
    except (ImportError, ValueError) as error:
        skip("pyatspi manca (%s)" % error)
    return pyatspi, Atspi, GLib


# #pragma mark - The checks

def ended_clean(desktop, process, log):
    """The program ended with 0, and no sanitizer had anything to say."""
    text = desktop.log(log)
    for mark in ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                 "WARNING: ThreadSanitizer", "runtime error:"):
        if mark in text:
            raise Failure("il programma ha dato un errore: %s" % text[-6000:])
    if process.returncode != 0:
        raise Failure("il programma è finito con %s" % process.returncode)


def check_pendrel(desktop, reader, program, fake_gogo):
    Role = reader.Atspi.Role
    State = reader.Atspi.StateType
    root = desktop.root
    sounds = os.path.join(root, "suoni")
    runs = os.path.join(root, "runs")
    os.makedirs(sounds)
    os.makedirs(runs)
    files = []
    for name in ("uno.wav", "due.wav"):
        files.append(os.path.join(sounds, name))
        open(files[-1], "wb").close()
    settings = os.path.join(root, "config", "pendrel")
    os.makedirs(settings)
    settings = os.path.join(settings, "impostazioni")
    open(settings, "wb").close()
    os.setxattr(settings, "user.gogo_location", b"CSTR" + fake_gogo.encode() + b"\0")

    process = desktop.start([program] + files, log="pendrel", extra={
        "PENDREL_FAKE_GOGO_DIR": runs,
        "PENDREL_FAKE_GOGO_MODE": "progress,fail",
        "PENDREL_FAKE_GOGO_REASON": "file danneggiato",
    })

    def alive():
        if process.poll() is not None:
            raise Failure("Pendrel è finito (%s): %s" % (process.returncode,
                                                         desktop.log("pendrel")))
        return True

    app = wait_for('l\'applicazione "Pendrel" nell\'elenco',
                   lambda: alive() and reader.application("Pendrel"), pump=reader.pump)
    window = wait_for('la finestra "Pendrel 1.2"',
                      lambda: reader.window(app, "Pendrel 1.2"), pump=reader.pump)
    if window.get_role() != Role.FRAME:
        raise Failure("la finestra è %s" % window.get_role_name())

    dump(reader, window)
    tabs = wait_for("l'elenco delle pagine", lambda: reader.find(window, Role.PAGE_TAB_LIST))
    pages = reader.children(tabs)
    if len(pages) != 3 or any(page.get_role() != Role.PAGE_TAB for page in pages):
        raise Failure("le pagine sono %s" % [p.get_role_name() for p in pages])

    files_list = reader.find(window, Role.LIST)
    if files_list is None:
        raise Failure("manca l'elenco dei file")
    wait_for("un elemento per file", lambda: len(reader.children(files_list)) == 2)
    names = sorted(item.get_name() for item in reader.children(files_list))
    if not all(any(os.path.basename(f) in n for n in names) for f in files):
        raise Failure("gli elementi dell'elenco sono %s" % names)

    encode = reader.find(window, Role.PUSH_BUTTON, "Codifica!")
    close = reader.find(window, Role.PUSH_BUTTON, "Esci")
    if encode is None or close is None:
        raise Failure("mancano i pulsanti Codifica! ed Esci")
    # A reader walks up from the focus: each button's parent holds it.
    for button in (encode, close):
        parent = button.get_parent()
        index = button.get_index_in_parent()
        siblings = reader.children(parent)
        if index < 0 or index >= len(siblings) or siblings[index].get_name() != button.get_name():
            raise Failure("%s non è tra i figli di suo padre" % button.get_name())

    # The options page's bit rate: a combo box named by its marked item,
    # labelled by the label beside it.
    label = reader.find(window, Role.LABEL, "Bit rate:")
    if label is None:
        raise Failure('manca l\'etichetta "Bit rate:"')
    relations = [r for r in label.get_relation_set()
                 if r.get_relation_type() == reader.Atspi.RelationType.LABEL_FOR]
    if not relations:
        raise Failure("l'etichetta non nomina nulla")
    combo = relations[0].get_target(0)
    if combo.get_role() != Role.COMBO_BOX:
        raise Failure("l'etichetta nomina %s" % combo.get_role_name())
    back = [r for r in combo.get_relation_set()
            if r.get_relation_type() == reader.Atspi.RelationType.LABELLED_BY]
    if not back or back[0].get_target(0).get_name() != "Bit rate:":
        raise Failure("la casella non dice da che etichetta è nominata")
    marked = [e for e in reader.walk(combo)
              if e.get_role() == Role.RADIO_MENU_ITEM and reader.states(e).contains(State.CHECKED)]
    if len(marked) != 1 or combo.get_name() != marked[0].get_name():
        raise Failure("la casella dice %r" % combo.get_name())
    choice = reader.find(combo, Role.RADIO_MENU_ITEM, "128 kbps")
    if choice is None:
        raise Failure('manca la voce "128 kbps"')
    reader.press(choice)
    wait_for('la casella dice "128 kbps"',
             lambda: reader.fresh(combo).get_name() == "128 kbps")

    # "Aggiungi..." opens the file panel, which is listed.
    add = reader.find(window, Role.PUSH_BUTTON, "Aggiungi...")
    if add is None:
        raise Failure('manca il pulsante "Aggiungi..."')
    reader.listen("window:create")
    reader.press(add)
    panel = wait_for("la finestra del pannello dei file",
                     lambda: alive() and next((w for w in reader.children(app)
                                               if w.get_name() == "Aggiungi file"), None))
    wait_for("l'evento della finestra aperta",
             lambda: any(kind == "window:create" and source.get_name() == "Aggiungi file"
                         for kind, source, _, _ in reader.events), pump=reader.pump)
    cancel = reader.find(panel, Role.PUSH_BUTTON, "Annulla")
    if cancel is not None:
        reader.press(cancel)
        wait_for("il pannello che si chiude",
                 lambda: all(w.get_name() != "Aggiungi file" for w in reader.children(app)))

    # Ticking the check box through its action: checked, and said so.
    reader.listen("object:state-changed:checked")
    box = reader.find(window, Role.CHECK_BOX, "Elimina file wave dopo la codifica")
    if box is None:
        raise Failure("manca la casella di spunta")
    if reader.states(box).contains(State.CHECKED):
        raise Failure("la casella è già spuntata")
    reader.press(box)
    wait_for("la casella spuntata", lambda: reader.states(box).contains(State.CHECKED),
             pump=reader.pump)
    wait_for("l'evento della casella spuntata",
             lambda: reader.heard("object:state-changed:checked",
                                  "Elimina file wave dopo la codifica", 1),
             pump=reader.pump)
    reader.press(box)
    wait_for("la casella di nuovo vuota",
             lambda: not reader.states(box).contains(State.CHECKED), pump=reader.pump)

    # An output folder that is not there: the program asks, its window
    # waiting for the answer, and that window is still listed meanwhile.
    folder = reader.find(window, Role.ENTRY, "Cartella di destinazione:")
    if folder is None:
        raise Failure("manca la cartella di destinazione")
    missing = os.path.join(root, "manca")
    if not folder.get_editable_text_iface().set_text_contents(missing):
        raise Failure("la cartella di destinazione non si scrive")
    wait_for("la cartella scritta",
             lambda: reader.fresh(folder).get_text_iface().get_text(0, -1) == missing)
    reader.press(encode)

    def question():
        alive()
        for other in reader.children(app):
            if other.get_role() == Role.ALERT and missing in other.get_description():
                return other
        return None

    asked = wait_for("la domanda sulla cartella che manca", question)
    names = [w.get_name() for w in reader.children(app)]
    if "Pendrel 1.2" not in names:
        raise Failure("mentre la domanda aspetta, le finestre sono %s" % names)
    reader.press(reader.find(asked, Role.PUSH_BUTTON, "Annulla"))
    wait_for("la domanda che si chiude",
             lambda: all(w.get_role() != Role.ALERT for w in reader.children(app)))
    if os.path.exists(missing):
        raise Failure("la cartella è stata creata")
    wait_for("la finestra di nuovo libera",
             lambda: len(reader.children(reader.window(app, "Pendrel 1.2"))) > 0)
    folder.get_editable_text_iface().set_text_contents("")
    wait_for("la cartella vuota",
             lambda: reader.fresh(folder).get_text_iface().get_text(0, -1) == "")

    # A run: its progress bar grows.
    reader.press(encode)
    values = []

    def progress_grows():
        alive()
        bar = None
        for other in reader.children(app):
            if other.get_name() != "Pendrel 1.2":
                bar = reader.find(other, Role.PROGRESS_BAR)
                if bar is not None:
                    break
        if bar is None:
            return False
        value = bar.get_value_iface()
        values.append(value.get_current_value())
        return len(values) > 1 and max(values) > min(values) and value.get_maximum_value() > 0

    wait_for("la barra di avanzamento che cresce", progress_grows)
    note("valori della barra: %s" % sorted(set(values)))
    open(os.path.join(runs, "release-1"), "wb").close()

    # The second file fails: the end alert says so.
    def failure_alert():
        alive()
        for other in reader.children(app):
            if other.get_role() == Role.ALERT and "due.wav" in other.get_description():
                return other
        return None

    alert = wait_for("l'avviso della fine con i file non riusciti", failure_alert)
    note("avviso %r: %r" % (alert.get_name(), alert.get_description()))
    if "file danneggiato" not in alert.get_description():
        raise Failure("l'avviso dice %r" % alert.get_description())
    ok = reader.find(alert, Role.PUSH_BUTTON)
    if ok is None:
        raise Failure("l'avviso non ha pulsanti")
    reader.press(ok)
    wait_for("l'avviso che si chiude",
             lambda: all(w.get_role() != Role.ALERT for w in reader.children(app)))
    reader.press(close)
    wait_for("Pendrel che finisce", lambda: process.poll() is not None)
    ended_clean(desktop, process, "pendrel")


def check_textview(desktop, reader, program):
    Role = reader.Atspi.Role
    process = desktop.start([program], log="textview")

    def alive():
        if process.poll() is not None:
            raise Failure("il programma è finito: %s" % desktop.log("textview"))
        return True

    name = os.path.basename(program)
    app = wait_for("l'applicazione nell'elenco",
                   lambda: alive() and reader.application(name), pump=reader.pump)
    window = wait_for("la finestra", lambda: reader.window(app, "Editor di testo"))
    text = wait_for("la vista del testo", lambda: reader.find(window, Role.TEXT))
    iface = text.get_text_iface()
    expected = "Città di prova\nseconda riga è qui"
    contents = iface.get_text(0, -1)
    if contents != expected:
        raise Failure("il testo è %r" % contents)
    if iface.get_character_count() != len(expected):
        raise Failure("i caratteri sono %d" % iface.get_character_count())
    line = iface.get_string_at_offset(len("Città di prova") + 3,
                                      reader.Atspi.TextGranularity.LINE)
    if line.content != "seconda riga è qui" or line.start_offset != 15:
        raise Failure("la riga è %r da %d" % (line.content, line.start_offset))
    # What changes is said, where and what, for a reader to echo it.
    reader.listen("object:text-changed:insert")
    editable = text.get_editable_text_iface()
    if editable is None or not editable.insert_text(0, "Una ", 4):
        raise Failure("il testo non si modifica")
    wait_for("il testo modificato",
             lambda: reader.fresh(text).get_text_iface().get_text(0, 4) == "Una ")
    wait_for("l'evento del testo inserito",
             lambda: any(kind == "object:text-changed:insert" and value == 0 and what == "Una "
                         for kind, _, value, what in reader.events), pump=reader.pump)
    # A quit signal, as a desktop's logout sends.
    process.terminate()
    wait_for("il programma che finisce", lambda: process.poll() is not None)
    ended_clean(desktop, process, "textview")


def check_orca(desktop, program):
    """Orca, run with its speech logged, says "Codifica!" when Tab reaches it."""
    orca = find_tool(["orca"])
    if orca is None:
        skip("Orca manca")
    for tool in ("openbox", "xdotool"):
        if find_tool([tool]) is None:
            skip(tool + " manca")
    log = os.path.join(desktop.root, "orca.debug")

    def spoken():
        try:
            with open(log, errors="replace") as f:
                return [line for line in f if "SPEECH OUTPUT:" in line]
        except OSError:
            return []

    def listening():
        try:
            with open(log, errors="replace") as f:
                return "registering listener for: window:activate" in f.read()
        except OSError:
            return False

    def xdotool(*arguments):
        return subprocess.run(["xdotool"] + list(arguments), env=desktop.environment,
                              capture_output=True, text=True, timeout=30)

    desktop.start(["openbox"], log="openbox")
    wait_for("il gestore delle finestre",
             lambda: subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                    env=desktop.environment, capture_output=True,
                                    text=True).stdout.count("window id") > 0)
    process = desktop.start([orca, "--replace", "--debug-file", log], log="orca")
    wait_for("Orca in ascolto", lambda: process.poll() is None and listening(), timeout=60)
    sounds = os.path.join(desktop.root, "suoni")
    os.makedirs(sounds)
    wave = os.path.join(sounds, "uno.wav")
    open(wave, "wb").close()
    pendrel = desktop.start([program, wave], log="pendrel")
    window = wait_for("la finestra di Pendrel",
                      lambda: pendrel.poll() is None
                      and xdotool("search", "--name", "^Pendrel 1.2$").stdout.split())[0]
    xdotool("windowactivate", "--sync", window)
    # Tab until Orca says the button; a key that Orca answers with nothing
    # (the window not yet focused, say) is pressed again.
    before = len(spoken())
    deadline = time.monotonic() + 2 * TIMEOUT
    presses = 0
    while time.monotonic() < deadline and presses < 40:
        said = len(spoken())
        xdotool("key", "--window", window, "Tab")
        presses += 1
        answered = time.monotonic() + 3
        while len(spoken()) == said and time.monotonic() < answered:
            time.sleep(0.05)
        if any("Codifica!" in line for line in spoken()[before:]):
            note("Orca, dopo %d tasti Tab: %s" % (presses, "".join(spoken()[before:])))
            return
    raise Failure("Orca non ha detto Codifica! dopo %d tasti Tab: %s"
                  % (presses, "".join(spoken()[-20:])))


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("pendrel", "textview", "orca"):
        print(__doc__)
        return 2
    root = tempfile.mkdtemp(prefix="pendrel-atspi-")
    desktop = None
    try:
        desktop = Desktop(root)
        # The library connects to the buses of this process's environment.
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = desktop.bus
        os.environ["DISPLAY"] = desktop.display
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)
        pyatspi, Atspi, GLib = import_atspi()
        reader = Reader(pyatspi, Atspi, GLib)
        if sys.argv[1] == "pendrel":
            check_pendrel(desktop, reader, sys.argv[2], sys.argv[3])
        elif sys.argv[1] == "orca":
            check_orca(desktop, sys.argv[2])
        else:
            check_textview(desktop, reader, sys.argv[2])
        print("1 passed, 0 failed")
        return 0
    except Failure as failure:
        print("FAIL: %s" % failure)
        if desktop is not None:
            for log in ("pendrel", "textview", "orca", "bus-launcher"):
                text = desktop.log(log)
                if text:
                    print("--- %s.log\n%s" % (log, text[-4000:]))
        return 1
    finally:
        if desktop is not None:
            desktop.close()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
