#!/usr/bin/env bash
# The main job on the embedded database: set up, build, create the demo installation in FOLDER
# (default ./demo) and generate the demo entity's file set for March.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
folder="$(realpath -m "${1:-demo}")"
cli=./build/src/incorpora-cli
export QT_QPA_PLATFORM=offscreen
"$cli" demo "$folder"
echo
echo "Gerando os arquivos de março da entidade..."
mkdir -p "$folder/arquivos"
"$cli" --home "$folder/entidade" --sim gerar --mes 3 --destino "$folder/arquivos/" \
  --relatorios "$folder/relatorios"
echo
echo "Conteúdo de $folder/arquivos/INCORPVER.XML:"
"$cli" ver-pacote "$folder/arquivos/INCORPVER.XML"
