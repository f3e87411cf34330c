# The Windows installer's checks, sourced by run_windows_tests.sh, which
# calls them in turn:
#   msiBuilt      the installer made by the `msi` target (wixl), once the zip
#                 is checked;
#   msiInstalled  in the Wine prefix, before the console run: a silent
#                 install puts exactly the program, its README and licence
#                 in Program Files\capitals, the Start-menu shortcut and the
#                 uninstall entry in place, and the shortcut starts the
#                 installed program; the console run then plays its round
#                 with the installed capitals.exe;
#   msiRemoved    after the drills: installing over the installed copy, the
#                 silent removal (no file, shortcut, folder, uninstall entry
#                 or registry key left), and an upgrade from a lower version
#                 (one copy left), which a downgrade cannot undo.
# Each is skipped, saying so, when wixl is not installed.

msi=""
msiReady=0
# The seconds the installer's checks take, all told.
msiSeconds=0
uninstallKey='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'

msiBuilt() {
    echo "== Windows installer"
    if ! command -v wixl >/dev/null 2>&1; then
        echo "   skipped: the Windows installer, as wixl (msitools) is not installed"
        skipped="$skipped msi"
        return 0
    fi
    msi=$build/capitals-$version-win64.msi
    rm -f "$msi"
    t0=$(now)
    if cmake --build "$build" --target msi >"$work/msi.log" 2>&1 && [ -f "$msi" ]; then
        pass "msi: the msi target made $(basename "$msi") ($(wc -c <"$msi") bytes)"
    else
        fail "msi: the msi target failed"
        tail -n 20 "$work/msi.log"
        msi=""
    fi
    msiSeconds=$((msiSeconds + $(now) - t0))
}

# Every file and folder under drive C of the prefix but Windows Installer's
# own folder and its copies of the packages it installed, one path a line.
driveC() { (cd "$WINEPREFIX/drive_c" && find . | grep -v '^\./windows/Installer\(/[^/]*\.msi\)\{0,1\}$' | LC_ALL=C sort); }
# msiexec's exit status, its output kept in the log.
msiexec() { wine msiexec "$@" </dev/null >>"$work/msiexec.log" 2>&1; }
# "name version, publisher" of each uninstall entry named capitals.
capitalsEntries() {
    wine reg query "$uninstallKey" /s 2>/dev/null | tr -d '\r' | awk -F '    ' '
        function flush() { if (name == "capitals") print name " " version ", " publisher; name = "" }
        /^HKEY_/ { flush(); version = publisher = "" }
        $2 == "DisplayName" { name = $4 }
        $2 == "DisplayVersion" { version = $4 }
        $2 == "Publisher" { publisher = $4 }
        END { flush() }'
}
# Checks $1: exactly one uninstall entry, for version $2.
oneEntry() {
    entries=$(capitalsEntries)
    if [ "$entries" = "capitals $2, the capitals authors" ]; then
        pass "$1: one uninstall entry, capitals $2 by the capitals authors"
    else
        fail "$1: the uninstall entries are not the one of capitals $2: $(printf '%s' "$entries" | tr '\n' '|')"
    fi
}
# The processes that carry MSI_RUN=$1 in their environment.
msiRunPids() {
    for p in /proc/[0-9]*; do
        grep -qz "^MSI_RUN=$1@$$\$" "$p/environ" 2>/dev/null && echo "${p#/proc/}"
    done
}

msiInstalled() {
    [ -n "$msi" ] || return 0
    echo "== Windows installer under Wine"
    t0=$(now)
    : >"$work/msiexec.log"
    driveC >"$work/drive.before"
    if msiexec /i "$msi" /qn; then
        pass "msi: msiexec /i /qn installs it"
    else
        fail "msi: msiexec /i /qn failed (status $?)"
        tail -n 5 "$work/msiexec.log"
    fi
    driveC >"$work/drive.installed"
    comm -13 "$work/drive.before" "$work/drive.installed" >"$work/drive.new"
    grep '/Start Menu/Programs/Capitals\.lnk$' "$work/drive.new" >"$work/shortcuts"
    printf '%s\n' "./Program Files/capitals" "./Program Files/capitals/LICENSE.txt" \
        "./Program Files/capitals/README.txt" "./Program Files/capitals/capitals.exe" >"$work/drive.expected"
    if grep -v '/Start Menu/Programs/Capitals\.lnk$' "$work/drive.new" | cmp -s - "$work/drive.expected" &&
        [ "$(wc -l <"$work/shortcuts")" -eq 1 ]; then
        pass "msi: installs exactly capitals.exe, README.txt and LICENSE.txt in Program Files/capitals and the shortcut $(sed 's|^\./||' "$work/shortcuts")"
    else
        fail "msi: the installed files are not the expected ones:"
        sed 's/^/    /' "$work/drive.new"
        return 0
    fi
    installed="$WINEPREFIX/drive_c/Program Files/capitals"
    [ -n "$zipExe" ] && cmp -s "$installed/capitals.exe" "$zipExe" &&
        pass "msi: its capitals.exe is the zip's" || fail "msi: its capitals.exe differs from the zip's"
    cmp -s "$installed/LICENSE.txt" "$root/LICENSE" &&
        pass "msi: LICENSE.txt is the project's own" || fail "msi: LICENSE.txt differs from the project's"
    sh "$root/tests/package/player_readme.sh" "$installed/README.txt" msi "$build/player/msi/README.txt" "$installed" &&
        pass "msi: README.txt is the player's README for the installed program" ||
        fail "msi: README.txt is not the player's README for the installed program"
    oneEntry "msi" "$version"

    # The shortcut names the installed program, and starting it (as the
    # Start menu does) starts that program, here in a console of its own
    # that nothing shows.
    lnk="$WINEPREFIX/drive_c/$(sed 's|^\./||' "$work/shortcuts")"
    target='C:\Program Files\capitals\capitals.exe'
    # (echo reads backslashes as escapes: the messages show slashes.)
    targetShown=$(printf '%s' "$target" | tr '\\' /)
    if grep -aqF "$target" "$lnk"; then
        pass "msi: the shortcut Capitals names $targetShown"
    else
        fail "msi: the shortcut Capitals does not name $targetShown"
    fi
    MSI_RUN=shortcut@$$ wine start /unix "$lnk" </dev/null >"$work/start.log" 2>&1
    deadline=$(($(now) + 30))
    startedPid=""
    while [ -z "$startedPid" ] && [ "$(now)" -le "$deadline" ]; do
        for p in $(msiRunPids shortcut); do
            tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null | grep -qF "$target" && startedPid=$p
        done
        [ -n "$startedPid" ] || sleep 0.2
    done
    [ -n "$startedPid" ] && pass "msi: wine start on the shortcut starts $targetShown" ||
        fail "msi: wine start on the shortcut started no $targetShown within 30 s: $(cat "$work/start.log")"
    for p in $(msiRunPids shortcut); do kill -9 "$p" 2>/dev/null; done
    # The console run plays its round with the installed program.
    consoleExe=$installed/capitals.exe
    msiReady=1
    msiSeconds=$((msiSeconds + $(now) - t0))
}

cacheValue() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
# Builds the installer of the same files as version $1, into $2.
msiOfVersion() {
    cmake -D "WIXL=$(cacheValue CAPITALS_WIXL)" -D "STRIP=$(cacheValue CMAKE_STRIP)" \
        -D "WXS=$root/packaging/windows/capitals.wxs" -D "PROGRAM=$exe" \
        -D "README=$build/player/msi/README.txt" -D "LICENCE=$root/LICENSE" -D "VERSION=$1" \
        -D "MANUFACTURER=the capitals authors" -D "EPOCH=0" -D "OUTPUT=$2" \
        -P "$root/cmake/windows_installer.cmake" >>"$work/msi.log" 2>&1
}

msiRemoved() {
    [ "$msiReady" = 1 ] || return 0
    echo "== Windows installer: again, removed, upgraded"
    t0=$(now)
    if msiexec /i "$msi" /qn && driveC | cmp -s - "$work/drive.installed"; then
        pass "msi: installed again over the installed copy, the same files"
    else
        fail "msi: installing again over the installed copy failed or changed the files"
    fi
    oneEntry "msi again" "$version"

    if msiexec /x "$msi" /qn; then
        pass "msi: msiexec /x /qn removes it"
    else
        fail "msi: msiexec /x /qn failed (status $?)"
    fi
    if driveC | cmp -s - "$work/drive.before"; then
        pass "msi: no file, shortcut or folder of it is left under C:"
    else
        fail "msi: the removal left these under C: (or took these away):"
        driveC | diff "$work/drive.before" - | sed 's/^/    /'
    fi
    [ -z "$(capitalsEntries)" ] && pass "msi: no uninstall entry is left" ||
        fail "msi: uninstall entries are left: $(capitalsEntries | tr '\n' '|')"
    # Nowhere in the registry: no key, value or data naming capitals.
    left=$( (wine reg query HKLM /s; wine reg query HKCU /s) 2>/dev/null | tr -d '\r' | grep -ai capitals)
    [ -z "$left" ] && pass "msi: nothing in the registry names capitals any more" ||
        fail "msi: the registry still names capitals: $(printf '%s' "$left" | head -n 5 | tr '\n' '|')"

    # An earlier version, then this one over it: one copy, this version's.
    older=0.0.1
    oldMsi=$work/capitals-$older-win64.msi
    if ! msiOfVersion "$older" "$oldMsi"; then
        fail "msi: the installer of version $older could not be made"
        tail -n 10 "$work/msi.log"
        return 0
    fi
    if msiexec /i "$oldMsi" /qn; then
        oneEntry "msi $older" "$older"
    else
        fail "msi: version $older did not install (status $?)"
    fi
    if msiexec /i "$msi" /qn; then
        pass "msi: $version installs over $older"
    else
        fail "msi: $version does not install over $older (status $?)"
    fi
    oneEntry "msi upgraded" "$version"
    driveC | cmp -s - "$work/drive.installed" && pass "msi: upgraded, the files of one copy" ||
        fail "msi: upgraded, the files are not those of one copy"
    # A downgrade is refused and leaves this version in place.
    if msiexec /i "$oldMsi" /qn; then
        fail "msi: $older installed over $version"
    else
        pass "msi: $older is refused over $version"
    fi
    oneEntry "msi after the refused downgrade" "$version"
    msiexec /x "$msi" /qn && driveC | cmp -s - "$work/drive.before" && [ -z "$(capitalsEntries)" ] &&
        pass "msi: the upgraded copy removed, nothing of it left" || fail "msi: the upgraded copy's removal left some of it"
    msiSeconds=$((msiSeconds + $(now) - t0))
    echo "   (the installer's checks: $msiSeconds s in all)"
}
