#!/bin/bash
# The pieces FT8 and FT4 share are defined once, in plugins/weaksignal: no
# second definition of a shared class anywhere in the sources.
# Usage: one-definition.sh SOURCE_DIR
set -u
cd "$1" || exit 2
status=0
for name in FT8V2_Clock FT8V2_SteppedClock WS_TransmitBuffer WS_DecodeRelay RecentMessage WS_DecoderSettings \
  WS_DecoderPresetRow FT8V2_ToolBar FT8V2_AudioLevelBar FT8V2_StatusAnimator FT8V2_ListWidget \
  FT8V2_DrawItemDelegate FT8V2_RowColours FT8V2_LogQSODialog FT8V2_ColorLabel WS_MessageRow WS_TemplateFields WS_LogQSOFields; do
  # A definition: "class NAME" or "struct NAME" not ending in ";" (a
  # forward declaration).
  found=$(grep -rlE --include='*.h' --include='*.cpp' "^(class|struct) ${name}( |$|:|\{)[^;]*$" \
    plugins app modehost tests bench 2>/dev/null | sort)
  count=$(printf '%s' "$found" | grep -c . || true)
  if [ "$count" -ne 1 ]; then
    echo "$name: defined in $count files: $found"
    status=1
  elif [[ "$found" != plugins/weaksignal/* ]]; then
    echo "$name: defined outside plugins/weaksignal: $found"
    status=1
  fi
done
exit $status
