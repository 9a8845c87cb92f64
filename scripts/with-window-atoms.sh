#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command on a bare X server (Xvfb). With no window manager, the atoms a
# window manager would create do not exist yet, and the framework sets window
# properties named by them only if they do; create them first. The server must
# run with -noreset, or it forgets them when xprop disconnects.
set -e
for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW WM_STATE WM_CHANGE_STATE \
            _NET_WM_PING _NET_WM_STATE _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_NORMAL; do
    xprop -root -f "$atom" 8s -set "$atom" ""
    xprop -root -remove "$atom"
done
exec "$@"
