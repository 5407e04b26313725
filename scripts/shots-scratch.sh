# Sourced by the shots scripts: a scratch folder ($work) and the background processes they
# start (append each to $pids), both gone when the script exits, however it exits.
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
