#!/usr/bin/python3
"""What a screen reader does with the editor's text, over AT-SPI (pyatspi).

Usage: screen_reader.py PID main|strip COMMAND [ARGS]
  read               prints the text object as JSON: name, role, states, text, caret
  menus              prints the main menu's items as JSON: [name, key binding] each
  caret OFFSET       moves the caret there
  insert OFFSET TEXT inserts TEXT there
  select START END   selects [START, END)

The text object is the editable one of the process PID that is shown: the
main editor's text is multi-line, the strip's single-line (Qt tells
AT-SPI of the one, never of the other: the strip's text is the one
without the multi-line state). Exits 2 when there is none (yet).
"""
import json
import sys

import pyatspi


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def editable_texts(node, found, depth=0):
    if node is None or depth > 30:
        return
    try:
        role = node.getRole()
        states = node.getState()
    except Exception:
        return
    # Menus hold many items and never a document.
    if role in (pyatspi.ROLE_MENU_BAR, pyatspi.ROLE_MENU, pyatspi.ROLE_POPUP_MENU):
        return
    if states.contains(pyatspi.STATE_EDITABLE) and states.contains(pyatspi.STATE_SHOWING):
        try:
            node.queryEditableText()
            found.append(node)
        except NotImplementedError:
            pass
    for i in range(node.childCount):
        editable_texts(node.getChildAtIndex(i), found, depth + 1)


def document_text(pid, kind):
    app = application(pid)
    if app is None:
        return None
    found = []
    editable_texts(app, found)
    for node in found:
        if node.getState().contains(pyatspi.STATE_MULTI_LINE) == (kind == "main") and node.getRole() == pyatspi.ROLE_TEXT:
            return node
    return None


def menu_items(pid):
    app = application(pid)
    items = []

    def walk(node, depth):
        if node is None or depth > 12:
            return
        if node.getRole() == pyatspi.ROLE_MENU_ITEM:
            try:
                action = node.queryAction()
                keys = action.getKeyBinding(0) if action.nActions else ""
            except NotImplementedError:
                keys = ""
            items.append([node.name, keys])
        for i in range(node.childCount):
            walk(node.getChildAtIndex(i), depth + 1)

    walk(app, 0)
    return items


def describe(node):
    text = node.queryText()
    states = [pyatspi.stateToString(s) for s in node.getState().getStates()]
    selections = [list(text.getSelection(i)) for i in range(text.getNSelections())]
    return {
        "name": node.name,
        "role": node.getRoleName(),
        "states": states,
        "text": text.getText(0, -1),
        "characters": text.characterCount,
        "caret": text.caretOffset,
        "selections": selections,
        "line": text.getTextAtOffset(text.caretOffset, pyatspi.TEXT_BOUNDARY_LINE_START)[0],
    }


def main():
    pid, kind, command = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    if command == "menus":
        print(json.dumps(menu_items(pid), ensure_ascii=False))
        return 0
    node = document_text(pid, kind)
    if node is None:
        print("no %s text object of process %d" % (kind, pid), file=sys.stderr)
        return 2
    if command == "read":
        print(json.dumps(describe(node), ensure_ascii=False))
    elif command == "caret":
        node.queryText().setCaretOffset(int(sys.argv[4]))
    elif command == "insert":
        text = sys.argv[5]
        node.queryEditableText().insertText(int(sys.argv[4]), text, len(text))
    elif command == "select":
        node.queryText().setSelection(0, int(sys.argv[4]), int(sys.argv[5]))
    else:
        print("unknown command " + command, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
