# What the scripts share. Sourcing this file moves to the project's root.

set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# install_packages GROUP...: installs what these groups of packages.txt name and the machine lacks.
install_packages() {
  local package missing=() as_root=()
  for package in $(packages_of "$@"); do
    [[ $(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) == installed ]] ||
      missing+=("$package")
  done
  ((${#missing[@]} > 0)) || return 0

  echo "Installing ${missing[*]}"
  ((EUID == 0)) || as_root=(sudo)
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -qq --no-install-recommends "${missing[@]}" >/dev/null
}

packages_of() {
  local group
  for group; do
    sed -n "/^\[$group\]/,/^\$/{/^[a-z0-9]/p}" scripts/packages.txt
  done
}

# build PRESET [TARGET...]
build() {
  local preset=$1
  shift
  cmake --preset "$preset" --log-level=WARNING >/dev/null
  cmake --build --preset "$preset" ${1:+--target} "$@"
}

# run_tests PRESET [CTEST OPTION...]
run_tests() {
  local preset=$1
  shift
  build "$preset"
  ctest --preset "$preset" --parallel "$(nproc)" "$@"
}
