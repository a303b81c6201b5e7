#!/usr/bin/env bash
# The bash completion script, loaded by bash as bash-completion loads it: the commands, the options,
# and the files of the kinds each argument takes.
set -euo pipefail
script=${1:?usage: completion_test.sh PATH/TO/quorlen.bash}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder"
touch GAME.8xp BACKUP.8XG demo.txt out.89p all.89g out.V2P all.9xg notes.md
mkdir ti89

failures=0
# expect WORDS... -- EXPECTED...: completes the last word and compares the sorted candidates.
expect() {
  local -a words=() wanted=()
  while [ "$1" != "--" ]; do words+=("$1"); shift; done
  shift
  wanted=("$@")
  local got
  got=$(bash --norc -c 'source "$0"; COMP_WORDS=("${@}"); COMP_CWORD=$(($# - 1)); _quorlen;
                       printf "%s\n" "${COMPREPLY[@]}" | sort' "$script" "${words[@]}")
  local want
  want=$(printf "%s\n" "${wanted[@]}" | sort)
  if [ "$got" != "$want" ]; then
    echo "FAIL: quorlen ${words[*]:1}: got [$(echo $got)], want [$(echo $want)]"
    failures=$((failures + 1))
  fi
}

bash --norc -c 'source "$0"; complete -p quorlen' "$script" | grep -q -- "-F _quorlen quorlen" ||
  { echo "FAIL: the script does not register a completion for quorlen"; exit 1; }

expect quorlen "" -- check convert --help --version
expect quorlen c -- check convert
expect quorlen convert "" -- GAME.8xp BACKUP.8XG demo.txt out.89p all.89g out.V2P all.9xg ti89
expect quorlen convert GAME.8xp "" -- GAME.8xp BACKUP.8XG demo.txt out.89p all.89g out.V2P all.9xg ti89
expect quorlen check "" -- GAME.8xp BACKUP.8XG demo.txt ti89
expect quorlen convert --to "" -- 89p 9xp v2p txt
expect quorlen convert --model "" -- 89 92p v200
expect quorlen check --model v -- v200
expect quorlen convert --to t -- txt
expect quorlen convert -j "" --
expect quorlen convert --n -- --name
expect quorlen check --e -- --exact
expect quorlen convert - -- --exact --verbose --model --to --name -j --help
expect quorlen check - -- --exact --model --name -j --help

# A completion leaves the user's shell as it was: every shopt and set option, with extglob and
# nocaseglob both off and on before it.
for options in "" "shopt -s extglob nocaseglob; set -f"; do
  changed=$(bash --norc -c "$options"'
    source "$0"
    before=$(shopt -p; set +o)
    for words in "quorlen convert " "quorlen check G" "quorlen convert --to " "quorlen "; do
      read -ra COMP_WORDS <<<"$words"
      [[ $words == *" " ]] && COMP_WORDS+=("")
      COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
      _quorlen
    done
    after=$(shopt -p; set +o)
    diff <(echo "$before") <(echo "$after")' "$script") || true
  if [ -n "$changed" ]; then
    echo "FAIL: a completion changed the shell's options (${options:-defaults}): $changed"
    failures=$((failures + 1))
  fi
done
# Extensions in any case, also mixed.
touch Mixed.Txt
expect quorlen check M -- Mixed.Txt

[ "$failures" -eq 0 ] || exit 1
echo "completion_test: ok"
