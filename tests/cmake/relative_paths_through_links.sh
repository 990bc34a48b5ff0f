#!/usr/bin/env bash
# The paths that the build gives a program relative to its own folder lead
# to their files when the source tree, the build tree or both are reached
# through a symbolic link.
#   relative_paths_through_links.sh PROJECT TARGETS_CMAKE PROGRAM_FOLDER_H
set -euo pipefail
project=$1 targets=$2 program_folder=$3
scratch=$(mktemp -d "${TMPDIR:-/tmp}/relative-paths.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

mkdir -p "$scratch/real/source/cmake" "$scratch/real/source/support"
cp "$project"/* "$scratch/real/source/"
cp "$targets" "$scratch/real/source/cmake/"
cp "$program_folder" "$scratch/real/source/support/"
ln -s "$scratch/real/source" "$scratch/source-link"

failed=0 case=0
while read -r source build; do
  case=$((case + 1))
  source_dir=$scratch/real/source build_dir=$scratch/real/build-$case
  [[ $source == link ]] && source_dir=$scratch/source-link
  mkdir -p "$build_dir"
  if [[ $build == link ]]; then
    ln -s "$build_dir" "$scratch/build-$case-link"
    build_dir=$scratch/build-$case-link
  fi
  log=$scratch/build-$case.log
  cmake -S "$source_dir" -B "$build_dir" -G Ninja >"$log" 2>&1 && cmake --build "$build_dir" >>"$log" 2>&1 ||
    { cat "$log"; exit 1; }
  if ! "$build_dir/deep/er/finds"; then
    echo "FAILED: source tree $source, build tree $build"
    failed=1
  fi
done <<'CASES'
plain plain
link plain
plain link
link link
CASES
exit $failed
