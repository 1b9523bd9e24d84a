#!/usr/bin/env bash
# The main job on the embedded database: set up, build, create the demo installation in FOLDER
# (default ./demo), then month by month generate the entity's file set, incorporate it at the
# city hall and verify it. Exit status 1 when a month's verification found a difference.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
folder="$(realpath -m "${1:-demo}")"
cli=./build/src/incorpora-cli
export QT_QPA_PLATFORM=offscreen
"$cli" demo "$folder"

files="$folder/arquivos/"
mkdir -p "$files"
differing=()
for month in $(seq 1 12); do
  reports="$folder/relatorios/mes-$(printf %02d "$month")"
  echo
  echo "=== Mês $month: a entidade gera os arquivos em $files"
  "$cli" --home "$folder/entidade" --sim gerar --mes "$month" --destino "$files" \
    --relatorios "$reports"
  echo "=== Mês $month: a prefeitura incorpora"
  # A run that did not finish, or whose books differ from the files, stops the road there.
  if ! "$cli" --home "$folder/prefeitura" --sim incorporar --pasta "$files" --mes "$month" \
    --relatorios "$reports"; then
    echo "A incorporação do mês $month não terminou ou os livros diferem dos arquivos."
    exit 1
  fi
  echo "=== Mês $month: verificação dos arquivos contra a prefeitura"
  "$cli" --home "$folder/prefeitura" verificar --pasta "$files" --mes "$month" ||
    differing+=("$month")
done

echo
echo "Relatórios de cada mês em $folder/relatorios/mes-MM/."
if ((${#differing[@]})); then
  echo "Meses com diferença na verificação: ${differing[*]}"
  exit 1
fi
echo "Os doze meses foram incorporados e verificados sem diferença."
