"""Watches the X display for the requests that mark a window as wanting the user's attention: the
_NET_WM_STATE client messages with _NET_WM_STATE_DEMANDS_ATTENTION that Wine sends to the root window
for FlashWindowEx. An observer outside the program, as a taskbar would see the flashing. Prints
"ready" once it listens, then one line per such request: "add|remove|toggle WINDOW-ID" (decimal).
Needs only libX11, through ctypes."""
import ctypes
import ctypes.util
import sys

SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
CLIENT_MESSAGE = 33


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]


def main():
    x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    display = x.XOpenDisplay(None)
    if not display:
        print("no display", flush=True)
        return 1
    state = x.XInternAtom(display, b"_NET_WM_STATE", 0)
    attention = x.XInternAtom(display, b"_NET_WM_STATE_DEMANDS_ATTENTION", 0)
    x.XSelectInput(display, x.XDefaultRootWindow(display), SUBSTRUCTURE_NOTIFY_MASK)
    x.XSync(display, 0)
    print("ready", flush=True)
    event = (ctypes.c_long * 24)()
    while True:
        x.XNextEvent(display, event)
        message = ctypes.cast(event, ctypes.POINTER(ClientMessage)).contents
        if message.type != CLIENT_MESSAGE or message.message_type != state or message.format != 32:
            continue
        if attention not in (message.l[1] & 0xFFFFFFFF, message.l[2] & 0xFFFFFFFF):
            continue
        action = {0: "remove", 1: "add", 2: "toggle"}.get(message.l[0], str(message.l[0]))
        print(f"{action} {message.window}", flush=True)


if __name__ == "__main__":
    sys.exit(main())
