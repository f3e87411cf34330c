# The desktop entry, its icons and the metainfo as an install or a package
# lays them out, sourced by the install and .deb tests (after check.sh):
#
#   desktopFilesChecked NAME SHARE PROGRAM-FOLDER...
#
# SHARE is the installed share/ folder; the entry's Exec must name a
# program in one of the PROGRAM-FOLDERs, the folders of the PATH that the
# install fills; $source is the source folder, whose NEWS the metainfo's
# releases must follow. The validators' own checks run where they are
# installed.
desktopFilesChecked() {
    name=$1
    share=$2
    shift 2
    entry=$share/applications/capitals.desktop
    # The one hint that stays: the entry names two main categories, so that
    # menus list it under Education and under Games, as it is meant to be.
    twoMenus='contains more than one main category; application might appear more than once'
    if command -v desktop-file-validate >/dev/null 2>&1; then
        said=$(desktop-file-validate "$entry" 2>&1 | grep -vF "$twoMenus")
        [ -z "$said" ] && [ -f "$entry" ] && pass "$name: desktop-file-validate finds nothing to say but the two menus" ||
            fail "$name: desktop-file-validate: $said"
    else
        echo "desktop-file-validate not installed (desktop-file-utils): the desktop entry's validity not checked"
    fi
    program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
    found=""
    for folder in "$@"; do [ -n "$program" ] && [ -x "$folder/$program" ] && found=$folder; done
    [ -n "$found" ] && grep -qx 'Terminal=true' "$entry" &&
        pass "$name: the entry starts $program, which it installs in ${found##*/}/ on the PATH, in a terminal" ||
        fail "$name: the entry's Exec \"$program\" is no program it installs on the PATH, or no Terminal=true"
    grep -qx 'Categories=Education;Geography;Game;' "$entry" && grep -qx 'Icon=capitals' "$entry" &&
        pass "$name: the entry is under Education and Games, with the icon capitals" ||
        fail "$name: the entry's categories or icon are not the expected ones"

    # The SVG, and each PNG as large as its folder says (its IHDR's width
    # and height, big-endian, at bytes 16 and 20).
    bad=""
    [ -s "$share/icons/hicolor/scalable/apps/capitals.svg" ] || bad="scalable"
    for size in 16 22 24 32 48 64 128 256; do
        png=$share/icons/hicolor/${size}x$size/apps/capitals.png
        [ "$(od -An -tu1 -j16 -N8 "$png" 2>/dev/null |
            awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 "x" $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')" = \
            "${size}x$size" ] || bad="$bad ${size}x$size"
    done
    [ -z "$bad" ] && pass "$name: the icon in the hicolor theme, scalable and 16 to 256 pixels" ||
        fail "$name: the icon is missing or of the wrong size in:$bad"

    metainfo=$share/metainfo/org.example.capitals.metainfo.xml
    grep -q "<binary>$program</binary>" "$metainfo" 2>/dev/null &&
        grep -q '<component type="console-application">' "$metainfo" &&
        pass "$name: the metainfo names a console program that provides $program" ||
        fail "$name: the metainfo is missing or provides no $program"
    # Its releases are those of NEWS, newest first.
    news=$(sed -n 's/^capitals \([^ ]*\) (\([0-9-]*\))$/\1 \2/p' "$source/NEWS")
    releases=$(sed -n 's/.*<release version="\([^"]*\)" date="\([^"]*\)">.*/\1 \2/p' "$metainfo" 2>/dev/null)
    [ -n "$news" ] && [ "$news" = "$releases" ] &&
        pass "$name: the metainfo's releases are NEWS's: $(echo $news)" ||
        fail "$name: the metainfo's releases ($(echo $releases)) are not NEWS's ($(echo $news))"
    if command -v appstreamcli >/dev/null 2>&1; then
        if appstreamcli validate --no-net --pedantic "$metainfo" >"$work/appstream.out" 2>&1; then
            pass "$name: appstreamcli validate --no-net passes: $(tail -n 1 "$work/appstream.out")"
        else
            fail "$name: appstreamcli validate --no-net fails"
        fi
        grep -v '^$' "$work/appstream.out" | sed 's/^/   appstreamcli: /'
    else
        echo "appstreamcli not installed (appstream): the metainfo's validity not checked"
    fi
}
