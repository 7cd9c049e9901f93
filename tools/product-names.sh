# shellcheck shell=bash
# Sourced by the shell tools and tests: defines the product's names (NOMIKU_PROGRAM_FILE,
# NOMIKU_LIBRARY_FILE, NOMIKU_WINDOW_CLASS, NOMIKU_MAKER, NOMIKU_UPDATE_PACKAGE_FOLDER, ...) from
# cmake/product_names.cmake, where they are written once.
product_names_file="$(cd "$(dirname "${BASH_SOURCE[0]}")/../cmake" && pwd)/product_names.cmake"
while IFS= read -r product_names_line; do
  if [[ "$product_names_line" =~ ^set\((NOMIKU_[A-Z_]+)\ \"([^\"]*)\"\)$ ]]; then
    printf -v "${BASH_REMATCH[1]}" '%s' "${BASH_REMATCH[2]}"
  fi
done <"$product_names_file"
unset product_names_line product_names_file
