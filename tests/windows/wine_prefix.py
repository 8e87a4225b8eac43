"""The wine prefix a Windows test script runs in, and the wine server that serves it.

A script runs in the prefix scripts/test-windows hands over (SCREENSETUP_WINEPREFIX, one
per run, whose server that script owns) or, alone, in a prefix of its own. Its server is
kept running between programs: a server that exits with its last program makes every next
program start it and wine's services again, about 1.3 s a program against 0.15 s.
"""
import os
import subprocess

_QUIET = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def prefix_env(windows, own_name):
    """The environment of the script's wine programs: the handed-over prefix, else
    WINDOWS_BUILD/own_name; no display, no wine debug output, no .NET or HTML engine."""
    prefix = os.environ.get("SCREENSETUP_WINEPREFIX") or os.path.join(windows, own_name)
    env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=", LANG="C.UTF-8")
    env.pop("DISPLAY", None)
    env.pop("LC_ALL", None)
    return env


def _boot(env):
    # wine's services start with the first program after the server and stay as long as it
    # does: started here, they hold no pipe of a program whose output a test reads.
    subprocess.run(["wineboot", "-i"], env=env, timeout=300, **_QUIET)


def start_server(env):
    """Makes the prefix when it is new and keeps its server running."""
    if not os.environ.get("SCREENSETUP_WINEPREFIX"):
        _boot(env)  # the prefix must exist before its server starts
        subprocess.run(["wineserver", "-k"], env=env, timeout=60, **_QUIET)
        subprocess.run(["wineserver", "-w"], env=env, timeout=60, **_QUIET)
        subprocess.run(["wineserver", "-p"], env=env, timeout=60, **_QUIET)
    _boot(env)


def restart_server(env):
    """Ends every wine program of the prefix and starts its server again, as a change
    of wine's registry that the server reads at its start (a COM port's device) needs."""
    subprocess.run(["wineserver", "-k"], env=env, timeout=60, **_QUIET)
    subprocess.run(["wineserver", "-w"], env=env, timeout=60, **_QUIET)
    subprocess.run(["wineserver", "-p"], env=env, timeout=60, **_QUIET)
    _boot(env)


def end_server(env):
    """Ends the prefix's wine programs when the prefix is the script's own; a handed-over
    prefix's server is its owner's to end."""
    if not os.environ.get("SCREENSETUP_WINEPREFIX"):
        subprocess.run(["wineserver", "-k"], env=env, timeout=60, **_QUIET)
