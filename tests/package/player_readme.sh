#!/bin/sh
# The README that a package carries is the player's README for that
# package: byte for byte the one the build made for it from
# docs/player_readme.in; it tells how to quit on that package's system and
# where the manual page is (or, in the zip, names none); and it names no
# file that the package does not hold and nothing of the source tree (no
# picture, no project folder, no build file). Prints what is wrong and exits
# 1 when a check fails.
#
#   sh player_readme.sh README PACKAGE EXPECTED FOLDER
#
# PACKAGE: windows, msi, linux, deb or install; EXPECTED: the build's README for
# it; FOLDER: the package's folder that holds the README and the files
# beside it.
set -u
readme=$1
package=$2
expected=$3
folder=$4
status=0
wrong() { echo "   $readme: $1"; status=1; }
has() { grep -qF -- "$1" "$readme" || wrong "does not say \"$1\""; }
lacks() { ! grep -qF -- "$1" "$readme" || wrong "says \"$1\""; }

[ -f "$readme" ] || { wrong "missing"; exit 1; }
cmp -s "$readme" "$expected" || wrong "is not the build's player's README for the $package package, $expected"

# Nothing of the source tree: the project's README has its pictures, its
# documents, its tests and its build commands.
if grep -Ein '\.svg|docs/|tests/|cmake|contributing|build/' "$readme"; then
    wrong "names a part of the source tree"
fi

case $package in
windows | msi)
    if [ "$package" = msi ]; then
        has "Start menu"
        lacks "zip"
    fi
    has "Ctrl+Break"
    has "console window"
    lacks 'Ctrl+\'
    lacks "man "
    # Every line ends in CR LF, as Windows' own text files do.
    if [ "$(grep -c "$(printf '\r')\$" "$readme")" -ne "$(wc -l <"$readme")" ]; then
        wrong "not every line ends in CR LF"
    fi
    ;;
linux) has 'Ctrl+\'; has "man -l capitals.6"; lacks "Ctrl+Break" ;;
deb) has 'Ctrl+\'; has "man capitals"; has "/usr/games/capitals"; lacks "Ctrl+Break" ;;
install) has 'Ctrl+\'; has "man capitals"; lacks "Ctrl+Break" ;;
*) wrong "no package $package" ;;
esac

# Every file it names is in the package: a word that is a file name with an
# extension of the kinds packages hold, or LICENSE, NEWS, copyright.
named=$(tr -d '\r' <"$readme" | tr -s ' \t' '\n\n' | sed 's/^[("`]*//; s/[)"`,;:.]*$//; s|.*[/\\]||' |
    grep -E '^[A-Za-z0-9_-][A-Za-z0-9_.-]*\.(txt|md|6|gz|exe|zip|svg|png|sh|html|pdf)$|^(LICENSE|NEWS|copyright)$' |
    sort -u)
for name in $named; do
    [ -e "$folder/$name" ] || wrong "names $name, which the package does not hold beside it"
done
exit $status
