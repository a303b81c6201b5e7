# bash completion for quorlen: the commands, their options, and the files each argument takes.
# Installed as share/bash-completion/completions/quorlen; needs nothing but bash itself.

# A glob that matches the extension in any case: txt -> [tT][xX][tT]. A plain glob, so that no
# shell option of the user is needed or changed.
_quorlen_any_case() {
  local ext=$1 glob= c i
  for ((i = 0; i < ${#ext}; i++)); do
    c=${ext:i:1}
    if [[ $c == [a-zA-Z] ]]; then
      glob+="[${c,}${c^}]"
    else
      glob+=$c
    fi
  done
  printf '%s' "$glob"
}

# Files whose names end in one of the given extensions (any case), and folders to go into.
_quorlen_files() {
  local cur=$1 ext
  shift
  local IFS=$'\n'
  local -a found
  found=($(compgen -d -- "$cur"))
  for ext in "$@"; do
    found+=($(compgen -f -X "!*.$(_quorlen_any_case "$ext")" -- "$cur"))
  done
  COMPREPLY+=("${found[@]}")
  # A folder is completed with its slash and no space, so that the path can go on.
  compopt -o filenames 2>/dev/null
}

_quorlen() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()
  if [ "$COMP_CWORD" -eq 1 ]; then
    COMPREPLY=($(compgen -W "convert check --help --version" -- "$cur"))
    return
  fi
  local command=${COMP_WORDS[1]}
  case $prev in
    --to)
      COMPREPLY=($(compgen -W "89p 9xp v2p txt" -- "$cur"))
      return
      ;;
    --model)
      COMPREPLY=($(compgen -W "89 92p v200" -- "$cur"))
      return
      ;;
    -j | --name)
      # A number of jobs, or a program name: nothing to offer.
      return
      ;;
  esac
  case $command in
    convert)
      if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "--exact --verbose --model --to --name -j --help" -- "$cur"))
        return
      fi
      # Sources are program files or text; the last argument is a target file or a folder.
      _quorlen_files "$cur" 8xp 8xg txt 89p 89g 9xp 9xg v2p v2g
      ;;
    check)
      if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "--exact --model --name -j --help" -- "$cur"))
        return
      fi
      _quorlen_files "$cur" 8xp 8xg txt
      ;;
  esac
}
complete -F _quorlen quorlen
