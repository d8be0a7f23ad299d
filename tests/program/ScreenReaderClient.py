#!/usr/bin/python3
"""Does the program's whole job as a screen reader would, through AT-SPI only.

    ScreenReaderClient.py FILE HUGE LINES

The program must be running, its window empty, on the accessibility bus of
this session. FILE is loaded through the file dialog; it is the one that
AccessibilityTest.sh writes. HUGE, of LINES lines "%06X %02X", is loaded last:
its addresses are more text than one D-Bus message can carry. Prints one line for each check; the exit status
is the number of checks that failed.
"""

import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

FILE, HUGE, HUGE_LINES, REFERENCE = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
failures = 0
events = []  # (type, source's name, detail1, detail2, any_data)


def check(condition, what, seen=None):
    global failures
    if condition:
        print(f"ok: {what}")
    else:
        failures += 1
        print(f"FAIL: {what}" + ("" if seen is None else f": {seen!r}"))
    return condition


def pump(until, seconds=10.0):
    """Lets events in until `until()` holds or the time is up; says which."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.pending():
            context.iteration(False)
        try:
            if until():
                return True
        except Exception:  # an object going away while it is looked at
            pass
        time.sleep(0.05)
    return False


def heard(event):
    try:
        name = event.source.name
    except Exception:
        name = None
    events.append((event.type, name, event.detail1, event.detail2, event.any_data))


def find(root, role, name=None):
    return pyatspi.findDescendant(
        root, lambda a: a is not None and a.getRoleName() == role and (name is None or a.name == name)
    )


def press(keysym):
    pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)


def do_action(accessible, name):
    action = accessible.queryAction()
    for index in range(action.nActions):
        if action.getName(index) == name:
            return action.doAction(index)
    return False


def text_of(accessible):
    text = accessible.queryText()
    return text.getText(0, -1)


def line_at_caret(accessible):
    text = accessible.queryText()
    return text.getTextAtOffset(text.caretOffset, pyatspi.TEXT_BOUNDARY_LINE_START)[0]


def focused(accessible):
    return accessible.getState().contains(pyatspi.STATE_FOCUSED)


Down, Tab, Return, F1, F3, F5, F8 = 0xFF54, 0xFF09, 0xFF0D, 0xFFBE, 0xFFC0, 0xFFC2, 0xFFC5

desktop = pyatspi.Registry.getDesktop(0)
app = None


def found_app():
    global app
    app = next((a for a in desktop if a is not None and a.name == "cfgview"), None)
    return app is not None


if not check(pump(found_app, 30), "the application is on the accessibility bus"):
    sys.exit(1)
window = find(app, "frame", "Form1")
if not check(window is not None, "its window is a frame named Form1"):
    window = app[0]
# A desktop gives a new window the focus. On a loaded machine openbox has
# been seen to leave it without, for good, as it does a window that was
# there before it had started: a user would click it, as xdotool does here,
# again until the window manager answers.
asked = [0.0]


def window_active():
    if window.getState().contains(pyatspi.STATE_ACTIVE):
        return True
    if time.monotonic() - asked[0] > 1:
        subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Form1$", "windowactivate"],
                       capture_output=True, timeout=30)
        asked[0] = time.monotonic()
    return False


def x_said(*command):
    return subprocess.run(command, capture_output=True, text=True, timeout=30).stdout.strip()


check(pump(window_active, 60), "the window is active",
      (x_said("pgrep", "-a", "openbox"), x_said("xprop", "-root", "_NET_ACTIVE_WINDOW", "_NET_SUPPORTING_WM_CHECK"),
       x_said("xdotool", "search", "--onlyvisible", "--name", "^Form1$"), x_said("xdotool", "getactivewindow"),
       x_said("xprop", "-root", "_NET_CLIENT_LIST")))
button = find(window, "push button", "Ouvre Fichier config")
lines = find(window, "text", "Lignes du fichier")
addresses = find(window, "text", "Adresses")
data = find(window, "text", "Données")
if not check(None not in (button, lines, addresses, data), "the button and the three boxes, by role and name"):
    sys.exit(1)

# The keys, where a screen reader finds them. A box's description is said
# each time it takes the focus: short, naming the key that lists the rest.
check("Ctrl+O" in button.description, "the button's description names Ctrl+O", button.description)
for box in (lines, addresses, data):
    check("F1" in box.description and len(box.description) <= 40,
          f"{box.name}'s description is short and names F1", box.description)
# The listing is there to be read, not edited.
check("EditableText" not in lines.get_interfaces(), "Lignes du fichier offers no editing", lines.get_interfaces())
check(lines.getState().contains(pyatspi.STATE_READ_ONLY), "Lignes du fichier is read-only")

for kind in (
    "object:text-changed",
    "object:text-selection-changed",
    "object:text-caret-moved",
    "object:state-changed:showing",
    "object:state-changed:focused",
):
    pyatspi.Registry.registerEventListener(heard, kind)

# The keys as a screen reader hears them from the program, which hands each
# press and release to the bus before it acts on it: a press cuts the
# reader's speech short. The keys are typed by another program (xdotool), so
# that this one is free to hear them meanwhile.
keys = []  # (pressed, keysym)


def heard_key(event):
    keys.append((event.type == pyatspi.KEY_PRESSED_EVENT, event.id))
    return False


def type_heard(xdotool_key, keysym):
    """Types a key as a user does; says whether its press was heard."""
    del keys[:]
    pyatspi.Registry.registerKeystrokeListener(
        heard_key, mask=pyatspi.allModifiers(), synchronous=False, preemptive=False
    )
    typing = subprocess.Popen(["xdotool", "key", "--clearmodifiers", xdotool_key])
    pressed = pump(lambda: typing.poll() is not None and (True, keysym) in keys, 10)
    pump(lambda: typing.poll() is not None, 10)
    pyatspi.Registry.deregisterKeystrokeListener(heard_key, mask=pyatspi.allModifiers())
    return pressed


def open_file(name):
    """The button opens the file dialog; the file is named in it and opened."""
    check(do_action(button, "Press"), "the button's Press action")
    dialog = None

    def file_dialog():
        nonlocal dialog
        dialog = next(
            (w for w in app if w is not None and w.getRoleName() == "dialog" and w.name != "Rechercher"), None
        )
        return dialog is not None and dialog.getState().contains(pyatspi.STATE_SHOWING)

    if not check(pump(file_dialog), "the file dialog comes up"):
        sys.exit(1)
    find(dialog, "text").queryEditableText().setTextContents(name)
    check(do_action(find(dialog, "push button", "Ouvrir"), "Press"), "the dialog's Open button")


open_file(FILE)
expected_addresses = "adresse = 0001\nadresse = 0002\nadresse = 0003\nadresse = 0004\n"
check(
    pump(lambda: text_of(addresses) == expected_addresses),
    "the addresses are read once the file is loaded",
    text_of(addresses),
)
check(text_of(data) == "data = AA\ndata = B\nC\ndata = CC\ndata = DD\n", "the data are read", text_of(data))

# The third address, reached with the keys; the other boxes follow it.
addresses.queryComponent().grabFocus()
check(
    pump(lambda: focused(addresses)),
    "Adresses takes the focus",
    [(w.getRoleName(), w.name, w.getState().contains(pyatspi.STATE_SHOWING), w.getState().contains(pyatspi.STATE_ACTIVE))
     for w in app if w is not None],
)
press(Down)
press(Down)
check(
    pump(lambda: line_at_caret(addresses) == "adresse = 0003\n"),
    "the caret in Adresses is on the third entry",
    line_at_caret(addresses),
)
# An empty line and a line holding an LF come before it in the file.
check(
    pump(lambda: line_at_caret(data) == "data = CC\n"),
    "Données' caret is on that entry's data",
    line_at_caret(data),
)
check(line_at_caret(lines) == "0003 CC\n", "Lignes du fichier's caret is on that entry's line", line_at_caret(lines))
check(
    any(e[0] == "object:text-caret-moved" and e[1] == "Données" for e in events),
    "Données told of its caret's move",
)
press(Tab)
check(pump(lambda: focused(data)), "Tab goes to Données")
check(line_at_caret(data) == "data = CC\n", "and lands on the address's data", line_at_caret(data))

# A reload replaces each box's text: what was there is removed, then the new
# text inserted, each told once.
del events[:]
press(F5)


def reload_told():
    changes = [e for e in events if e[0].startswith("object:text-changed") and e[1] == "Adresses"]
    return len(changes) >= 2


check(pump(reload_told), "F5 tells of the change to Adresses")
changes = [(e[0], e[2], e[3]) for e in events if e[0].startswith("object:text-changed") and e[1] == "Adresses"]
length = len(expected_addresses)
check(
    changes == [("object:text-changed:delete", 0, length), ("object:text-changed:insert", 0, length)],
    "as one removal of the old text and one insertion of the new",
    changes,
)
check(line_at_caret(data) == "data = CC\n", "Données' caret keeps its entry over the reload", line_at_caret(data))

# A search from the find dialog: the match is selected, which is told, and
# the dialog says where it was found while the focus stays in it. F3 with no
# search yet opens the dialog.
press(F3)
find_dialog = None


def search_dialog():
    global find_dialog
    find_dialog = next(
        (w for w in app if w is not None and w.getRoleName() == "dialog" and w.name == "Rechercher"), None
    )
    return find_dialog is not None and find_dialog.getState().contains(pyatspi.STATE_SHOWING)


if check(pump(search_dialog), "F3 opens the find dialog"):
    del events[:]
    find(find_dialog, "text").queryEditableText().setTextContents("DD")
    do_action(find(find_dialog, "push button", "Suivant"), "Press")
    check(
        pump(lambda: any(e[0] == "object:text-selection-changed" and e[1] == "Données" for e in events)),
        "selecting the match is told",
        [e[:2] for e in events],
    )
    selection = data.queryText().getSelection(0)
    check(data.queryText().getText(*selection) == "DD", "the match is selected", selection)
    # The file's fifth line holds the match.
    announcement = "Trouvé : ligne 5"
    check(
        pump(lambda: find_dialog.description == announcement),
        "the dialog's description says where",
        find_dialog.description,
    )
    # Shown as a notification, which a screen reader speaks as it shows.
    check(find(find_dialog, "notification", announcement) is not None, "and a notification in it")
    check(
        any(e[0] == "object:state-changed:showing" and e[1] == announcement and e[2] == 1 for e in events),
        "which shows as the match is found",
        [e[:3] for e in events if e[0] == "object:state-changed:showing"],
    )
    check(
        any(focused(a) for a in (find(find_dialog, "text"), find(find_dialog, "push button", "Suivant"))),
        "the focus stays in the dialog",
    )

# "Aller à" (Ctrl+G) from the window, once the find dialog is closed: an
# address, in the box that last had the focus, then a line without one,
# which only the file's lines show.
do_action(find(find_dialog, "push button", "Annuler"), "Press")
Control = 37  # its key code on the X server


def ctrl_home_in_data():
    """Données takes the focus back, then Ctrl+Home."""
    data.queryComponent().grabFocus()
    check(pump(lambda: focused(data)), "Données takes the focus back")
    pyatspi.Registry.generateKeyboardEvent(Control, None, pyatspi.KEY_PRESS)
    press(0xFF50)  # Home
    pyatspi.Registry.generateKeyboardEvent(Control, None, pyatspi.KEY_RELEASE)


def go_to(kind, text):
    check(pump(lambda: window.getState().contains(pyatspi.STATE_ACTIVE)), "the window is active again")
    pyatspi.Registry.generateKeyboardEvent(Control, None, pyatspi.KEY_PRESS)
    press(0x67)  # g
    pyatspi.Registry.generateKeyboardEvent(Control, None, pyatspi.KEY_RELEASE)
    dialog = []

    def shown():
        dialog[:] = [w for w in app if w is not None and w.getRoleName() == "dialog" and w.name == "Aller à"]
        return bool(dialog) and dialog[0].getState().contains(pyatspi.STATE_SHOWING)

    if not check(pump(shown), f"Ctrl+G opens \"Aller à\" for {kind} {text}"):
        return
    field = find(dialog[0], "text", "Numéro de ligne ou adresse")
    check(field is not None, "its field is named")
    choice = find(dialog[0], "radio button", kind)
    check(choice is not None, f"its choice \"{kind}\" is named")
    do_action(choice, "Press") or do_action(choice, "Toggle")
    field.queryEditableText().setTextContents(text)
    do_action(find(dialog[0], "push button", "Aller à"), "Press")


go_to("Adresse", "0004")
check(pump(lambda: focused(data)), "going to an address leaves the focus in Données")
check(line_at_caret(data) == "data = DD\n", "on that address's data", line_at_caret(data))
go_to("Ligne", "2")
check(pump(lambda: focused(lines)), "going to a line without an address goes to Lignes du fichier")
check(line_at_caret(lines) == "\n", "on that empty line", line_at_caret(lines))

# Ctrl+D compares the file with a reference: its window lists the
# differences in a table whose cells are read, and F8 goes to the next one,
# which is told as the find dialog's match is, by a notification.
check(type_heard("ctrl+d", 0x64), "Ctrl+D is heard as pressed, not only released", keys)
compare_dialog = []


def compare_dialog_shown():
    compare_dialog[:] = [w for w in app if w is not None and w.getRoleName() == "dialog" and w.name == "Comparer avec…"]
    return bool(compare_dialog) and compare_dialog[0].getState().contains(pyatspi.STATE_SHOWING)


if check(pump(compare_dialog_shown), "Ctrl+D asks for the reference in a dialog named \"Comparer avec…\""):
    find(compare_dialog[0], "text").queryEditableText().setTextContents(REFERENCE)
    check(do_action(find(compare_dialog[0], "push button", "Ouvrir"), "Press"), "the dialog's Open button")
title = "Comparaison avec « reference.cfg » : 2 différences"
comparison = []


def comparison_shown():
    comparison[:] = [w for w in app if w is not None and w.name == title]
    return bool(comparison) and comparison[0].getState().contains(pyatspi.STATE_SHOWING)


if check(pump(comparison_shown), "the comparison's window comes, its title counting the differences"):
    table = find(comparison[0], "table", "Différences")
    if check(table is not None, "with a table named Différences"):
        cells = table.queryTable()
        check(cells.nRows == 2 and cells.nColumns == 4, "one row per difference, four columns", (cells.nRows, cells.nColumns))
        # Each cell says which value it is, and an empty one what it means.
        row = [cells.getAccessibleAt(0, column).name for column in range(4)]
        check(row == ["Ligne : 4", "Adresse : 0003", "Ici : CC", "Dans la référence : XX"],
              "its first row read cell by cell", row)
        row = [cells.getAccessibleAt(1, column).name for column in range(4)]
        check(row == ["Ligne : absente", "Adresse : 0009", "Ici : absente", "Dans la référence : ZZ"],
              "a row of an entry only in the reference says what is absent", row)
        headers = [cells.getColumnHeader(column).name for column in range(4)]
        check(headers == ["Ligne", "Adresse", "Ici", "Dans la référence"], "its columns' titles", headers)
    del events[:]
    ctrl_home_in_data()
    # On the accessibility bus, Qt hands each key to the bus and waits for
    # its answer before a box has it, but a shortcut such as F8 acts at once:
    # typed right behind Ctrl+Home, it could overtake it.
    check(pump(lambda: line_at_caret(data) == "data = AA\n"), "Ctrl+Home puts Données' caret on the first entry")
    check(type_heard("F8", F8), "F8 is heard as pressed, not only released", keys)
    check(
        pump(lambda: line_at_caret(data) == "data = CC\n"),
        "F8 puts Données' caret on the changed entry",
        [(box.name, focused(box), line_at_caret(box)) for box in (lines, addresses, data)]
        + [("active", window.getState().contains(pyatspi.STATE_ACTIVE),
            comparison[0].getState().contains(pyatspi.STATE_ACTIVE))],
    )
    said = "Ligne 4. Différence : adresse 0003, ici CC, dans la référence XX"
    check(
        pump(lambda: any(e[0] == "object:state-changed:showing" and e[1] == said and e[2] == 1 for e in events)),
        "and tells what differs, as a notification that shows",
        [e[:3] for e in events if e[0] == "object:state-changed:showing"],
    )
    check(find(comparison[0], "notification", said) is not None, "in the comparison's window")
    # The table follows without taking the screen reader's focus from the box.
    check(
        not any(e[0] == "object:state-changed:focused" and e[2] == 1 and e[1] != "Données" for e in events),
        "F8 leaves the focus in Données, for the screen reader too",
        [e[:3] for e in events if e[0] == "object:state-changed:focused"],
    )
    check(focused(data), "Données keeps the focus")
    del events[:]
    press(Down)
    check(
        pump(lambda: any(e[0] == "object:text-caret-moved" and e[1] == "Données" for e in events)),
        "Down after F8 moves Données' caret, which is told",
        [e[:2] for e in events],
    )
    # Once the table takes the focus, its current row is read: the user
    # switches to its window.
    del events[:]
    subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Comparaison avec", "windowactivate"],
                   capture_output=True, timeout=30)
    table.queryComponent().grabFocus()
    def last_focus():
        told = [e[1] for e in events if e[0] == "object:state-changed:focused" and e[2] == 1]
        return told[-1] if told else None

    pump(lambda: last_focus() == "Ligne : 4")
    pump(lambda: False, 1)  # whatever else it tells
    check(
        last_focus() == "Ligne : 4",
        "the table taking the focus tells last of its current row",
        [e[:3] for e in events if e[0] == "object:state-changed:focused"],
    )

# Several references at once, chosen together in the same dialog: a column
# a reference, each cell saying whether it agrees or is absent, and F8 says
# which references differ and how. The variant agrees with the file on 0003
# and lacks 0004.
check(pump(window_active, 30), "the window is active again for several references")
data.queryComponent().grabFocus()
check(pump(lambda: focused(data)), "Données takes the focus for Ctrl+D")
check(type_heard("ctrl+d", 0x64), "Ctrl+D again")
if check(pump(compare_dialog_shown), "the dialog comes again"):
    # The dialog shows the last reference's folder, where the variant is.
    find(compare_dialog[0], "text").queryEditableText().setTextContents('"reference.cfg" "variant.cfg"')
    check(do_action(find(compare_dialog[0], "push button", "Ouvrir"), "Press"), "the dialog's Open button, two files")
title = "Comparaison avec 2 fichiers : 3 différences"
if check(pump(comparison_shown), "the comparison's window counts the references and the differences"):
    table = find(comparison[0], "table", "Différences")
    if check(table is not None, "its table"):
        cells = table.queryTable()
        row = [cells.getAccessibleAt(0, column).name for column in range(cells.nColumns)]
        check(row == ["Ligne : 4", "Adresse : 0003", "Ici : CC", "reference.cfg : XX", "variant.cfg : comme ici"],
              "a column a reference, an agreeing one said so", row)
        row = [cells.getAccessibleAt(1, column).name for column in range(cells.nColumns)]
        check(row[3:] == ["reference.cfg : comme ici", "variant.cfg : absente"], "an absent entry said so", row)
    check(pump(window_active, 30), "the main window is active again")
    ctrl_home_in_data()
    check(pump(lambda: line_at_caret(data) == "data = AA\n"), "Ctrl+Home, on the first entry")
    for said in ("Ligne 4. Différence : adresse 0003, ici CC, reference.cfg XX",
                 "Ligne 5. Différence : adresse 0004, ici DD, variant.cfg absente"):
        del events[:]
        check(type_heard("F8", F8), "F8 is heard")
        check(
            pump(lambda: any(e[0] == "object:state-changed:showing" and e[1] == said and e[2] == 1 for e in events)),
            f"F8 tells \"{said}\"",
            [e[:3] for e in events if e[0] == "object:state-changed:showing"],
        )
    check(focused(data), "Données keeps the focus through F8")

# F1, from a box, lists the window's keys in a box of its own.
check(pump(window_active, 30), "the window is active again")
data.queryComponent().grabFocus()
check(pump(lambda: focused(data)), "Données takes the focus for F1")
press(F1)
key_list = []


def key_list_shown():
    key_list[:] = [w for w in app if w is not None and w.name == "Touches"]
    return bool(key_list) and key_list[0].getState().contains(pyatspi.STATE_SHOWING)


if check(pump(key_list_shown), "F1 shows the list of the keys"):
    said = " ".join(a.name for a in pyatspi.findAllDescendants(key_list[0], lambda a: a.getRoleName() == "label"))
    check(all(key in said for key in ("Ctrl+D", "F8", "Maj+F8", "Ctrl+F", "F5")), "which names them", said)
    press(Return)
    check(pump(lambda: not key_list_shown()), "Return closes it")

# A huge file: the program stays on the bus, and its boxes can be read to the end.
open_file(HUGE)
last = "adresse = %06X\n" % (HUGE_LINES - 1)
size = HUGE_LINES * len(last)


def count(accessible):
    try:
        return accessible.queryText().characterCount
    except Exception as error:  # gone from the bus
        return repr(error)


if check(pump(lambda: count(addresses) == size, 120), "a huge file's addresses are all there", count(addresses)):
    end = addresses.queryText().getTextAtOffset(size - 1, pyatspi.TEXT_BOUNDARY_LINE_START)
    check(end[0] == last and end[2] == size, "and its last one can be read", end)

sys.exit(failures)
