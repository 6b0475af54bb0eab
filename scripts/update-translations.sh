#!/usr/bin/env bash
# Brings the translation sources resources/internationalization/*.ts up to date with the
# QML: lupdate over src/qml (contexts are the QML file names), sorted by context, without
# line numbers. Translations already there are kept. A new text comes into the Chinese
# catalogue unfinished, for a translator (Qt Linguist, or the .ts by hand: write the
# translation and drop type="unfinished"); the build's tst_translations fails until none
# is left. A text that left the QML stays in the Chinese catalogue as "vanished", so its
# translation comes back with it. The English catalogue maps every text to itself, and
# texts without a letter ("--", "100", "88.88.0.0") are finished with their own text in
# both. CMake compiles the catalogues with lrelease into ":/internationalization/".
#
#   bash scripts/update-translations.sh          (LUPDATE=/path/to/lupdate to choose one)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd -P)
cd "$root"
lupdate=${LUPDATE:-lupdate}
dir=resources/internationalization

"$lupdate" -silent -locations none -source-language en -target-language zh_HK \
    src/qml -ts "$dir/os_language_ChineseTraditional.ts"
"$lupdate" -silent -locations none -no-obsolete -source-language en -target-language en \
    src/qml -ts "$dir/os_language_English.ts"
python3 scripts/finish-translations.py --identity "$dir/os_language_English.ts"
python3 scripts/finish-translations.py "$dir/os_language_ChineseTraditional.ts"

# What is left for a translator.
python3 scripts/finish-translations.py --list-unfinished "$dir/os_language_ChineseTraditional.ts"
