#!/usr/bin/env bash
# check_translations.sh LUPDATE SOURCE_DIR TS_FILE
# Runs lupdate over the sources into a copy of TS_FILE and fails when the copy
# holds an entry without a finished translation (a new text, or one not yet
# translated) or an entry whose text the sources no longer have, or when a class
# calls tr() without the macro that gives it its own translation context.
set -euo pipefail
lupdate=$1
source=$2
ts=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copy="$work/$(basename "$ts")"
cp "$ts" "$copy"
(cd "$source" && "$lupdate" -silent -locations none -no-ui-lines src -ts "$copy") 2>"$work/lupdate.log"
# tr() in a class without Q_OBJECT or Q_DECLARE_TR_FUNCTIONS runs in its base
# class's context, where the translation is never found.
if grep -q "lacks Q_OBJECT" "$work/lupdate.log"; then
  grep "lacks Q_OBJECT" "$work/lupdate.log"
  echo "add Q_OBJECT or Q_DECLARE_TR_FUNCTIONS(Class) to these classes: their tr() texts would stay untranslated"
  exit 1
fi
python3 - "$copy" <<'PY'
import sys
import xml.etree.ElementTree as ET
problems = []
for context in ET.parse(sys.argv[1]).getroot().iter("context"):
    name = context.findtext("name")
    for message in context.iter("message"):
        translation = message.find("translation")
        kind = translation.get("type", "") if translation is not None else "unfinished"
        text = "".join(translation.itertext()) if translation is not None else ""
        if kind in ("obsolete", "vanished"):
            problems.append(f"obsolete   [{name}] {message.findtext('source')!r}")
        elif kind == "unfinished" or not text.strip():
            problems.append(f"unfinished [{name}] {message.findtext('source')!r}")
for line in problems:
    print(line)
if problems:
    print(f"{len(problems)} entries of translations/vardel_en.ts need work: "
          "run `cmake --build build --target update_translations`, translate, delete obsolete entries")
    sys.exit(1)
PY
