#!/usr/bin/env bash
# check_exports.sh LIBRARY LIST [RUNTIME_NAMES]: the names LIBRARY defines in
# its dynamic symbol table must be exactly those of LIST (one a line, "#"
# comments), leaving aside those of RUNTIME_NAMES (the sanitizer runtime's
# exports, one a line, "*" as a wildcard).
set -euo pipefail
library=$1 list=$2 runtime=${3:-}
[[ -f $list ]] || { echo "no export list $list for $library"; exit 1; }
# Local entries (a program's linker may leave some in its table) are no
# exports, nor are the sanitizer runtime's variables a program copies in.
actual=$(nm -D --defined-only "$library" |
         awk '$2 !~ /^[bdgrst]$/ && $3 !~ /^__(asan|ubsan|lsan)_/ {print $3}' | sort -u)
if [[ -n $runtime ]]; then
  patterns=$(sed -e 's/[.]/\\./g' -e 's/[*]/.*/g' -e 's/.*/^&$/' "$runtime")
  actual=$(grep -vxEf <(echo "$patterns") <<<"$actual" || true)
fi
wanted=$(sed -e 's/#.*//' -e 's/[[:space:]]//g' -e '/^$/d' "$list" | sort -u)
extra=$(comm -23 <(echo "$actual") <(echo "$wanted"))
missing=$(comm -13 <(echo "$actual") <(echo "$wanted"))
[[ -z $extra ]] || printf 'exported by %s but not listed:\n%s\n' "$library" "$(c++filt <<<"$extra")"
[[ -z $missing ]] || printf 'listed in %s but not exported:\n%s\n' "$list" "$missing"
[[ -z $extra && -z $missing ]]
