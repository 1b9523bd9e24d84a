#!/usr/bin/env bash
# The main job on the embedded database: set up, build, create the demo installation in FOLDER
# (default ./demo) with three entities, then month by month generate each entity's file set into
# its own folder, incorporate all three at the city hall and verify each. Exit status 1 when an
# entity's month did not finish or its verification found a difference.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
folder="$(realpath -m "${1:-demo}")"
cli=./build/src/incorpora-cli
export QT_QPA_PLATFORM=offscreen
"$cli" demo "$folder" --entidades 3

# Each entity: its code, its installation and the folder its file sets go to.
codes=(2 3 4)
declare -A home=([2]="$folder/entidade" [3]="$folder/entidade-3" [4]="$folder/entidade-4")
declare -A files=([2]="$folder/arquivos/" [3]="$folder/arquivos-3/" [4]="$folder/arquivos-4/")
differing=()
for month in $(seq 1 12); do
  reports="$folder/relatorios/mes-$(printf %02d "$month")"
  for code in "${codes[@]}"; do
    mkdir -p "${files[$code]}"
    echo
    echo "=== Entidade $code, mês $month: a entidade gera os arquivos em ${files[$code]}"
    "$cli" --home "${home[$code]}" --sim gerar --mes "$month" --destino "${files[$code]}" \
      --relatorios "$reports/entidade-$code"
  done
  for code in "${codes[@]}"; do
    echo "=== Entidade $code, mês $month: a prefeitura incorpora"
    # A run that did not finish, or whose books differ from the files, stops the road there.
    if ! "$cli" --home "$folder/prefeitura" --sim incorporar --pasta "${files[$code]}" \
      --mes "$month" --relatorios "$reports/entidade-$code"; then
      echo "A incorporação da entidade $code, mês $month, não terminou ou os livros diferem dos" \
        "arquivos."
      exit 1
    fi
  done
  for code in "${codes[@]}"; do
    echo "=== Entidade $code, mês $month: verificação dos arquivos contra a prefeitura"
    "$cli" --home "$folder/prefeitura" verificar --pasta "${files[$code]}" --mes "$month" ||
      differing+=("entidade $code, mês $month")
  done
done

echo
echo "Relatórios de cada mês em $folder/relatorios/mes-MM/entidade-CODE/."
if ((${#differing[@]})); then
  joined="$(printf '%s; ' "${differing[@]}")"
  echo "Verificação com diferença: ${joined%; }"
  exit 1
fi
echo "Os doze meses das três entidades foram incorporados e verificados sem diferença."
