#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks that an installed tavolin-calc, started
# from a directory without data files, finds the installed ones, and that a failure names every
# place it looked in.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
elsewhere=$(mktemp -d)
trap 'rm -rf "$prefix" "$elsewhere"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/tavolin-calc share/tavolin/Mus2018.dat share/tavolin/default-output.op \
    share/applications/tavolin.desktop share/icons/hicolor/scalable/apps/tavolin.svg; do
    [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
if [ -e "$build/bin/tavolin" ]; then
    [ -x "$prefix/bin/tavolin" ] || { echo "not installed: bin/tavolin"; exit 1; }
fi

cd "$elsewhere"
out=$("$prefix/bin/tavolin-calc" --kv 80)
echo "$out" | grep -q "照射線量" || { echo "unexpected output: $out"; exit 1; }

# Working-directory files take precedence over the installed ones.
printf 'not a table\n' > Mus2018.dat
cp "$prefix/share/tavolin/default-output.op" .
if "$prefix/bin/tavolin-calc" --kv 80 >/dev/null 2>err.txt; then
    echo "the broken working-directory file was not used"; exit 1
fi
grep -q "Mus2018.dat" err.txt || { cat err.txt; exit 1; }
rm Mus2018.dat default-output.op

# With the installed data gone, the message lists every place looked in.
rm -r "$prefix/share/tavolin"
if "$prefix/bin/tavolin-calc" >/dev/null 2>err.txt; then
    echo "ran without data files"; exit 1
fi
for place in "$elsewhere" "$prefix/share/tavolin" "$prefix/bin"; do
    grep -qF "$place" err.txt || { echo "message does not name $place:"; cat err.txt; exit 1; }
done
echo "install test passed"
