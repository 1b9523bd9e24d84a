#!/usr/bin/env bash
# The many-cities road over many seeds: every entity of each city drawn from its seed taken
# through its year, with the oracles after every month. Prints one line per fault (seed, entity,
# month, what was wrong) and the time it took; exit status 1 when any was found.
#   bash scripts/soak.sh [SEEDS] [ENTITIES]     (default: 50 seeds from 2, five entities each)
set -uo pipefail
cd "$(dirname "$0")/.."
seeds=${1:-50}
entities=${2:-5}
bash scripts/setup.sh >/dev/null
log=$(mktemp)
start=$(date +%s)
INCORPORA_SEEDS="2-$((seeds + 1))" INCORPORA_ENTITIES="$entities" QT_QPA_PLATFORM=offscreen \
  build/tests/incorporation/many_cities_tests >"$log" 2>&1
status=$?
grep -o 'FALHA semente.*' "$log" | sort -u
echo "$seeds sementes, $entities entidades cada: $(($(date +%s) - start)) s"
if ((status != 0)) && ! grep -q 'FALHA semente' "$log"; then
  tail -n 40 "$log"
fi
rm -f "$log"
exit $((status != 0))
