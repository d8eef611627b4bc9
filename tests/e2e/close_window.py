"""Asks an X window to close the way a window manager does when the user clicks its close
button: the WM_DELETE_WINDOW request of the ICCCM, not a destruction of the window. Wine turns
it into WM_CLOSE.

Usage: close_window.py WINDOW (the window's id, as xdotool prints it); DISPLAY names the server.
"""
import sys

from Xlib import X, display, protocol

connection = display.Display()
window = connection.create_resource_object("window", int(sys.argv[1]))
request = protocol.event.ClientMessage(
    window=window,
    client_type=connection.intern_atom("WM_PROTOCOLS"),
    data=(32, [connection.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]),
)
window.send_event(request, event_mask=X.NoEventMask)
connection.sync()
