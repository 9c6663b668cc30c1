# Shared by scripts/run and scripts/test: installs the Debian packages that are missing,
# then configures and builds into a build folder.
set -euo pipefail

SKVT_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

SKVT_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libqt6svg6
  libcanberra-dev sound-theme-freedesktop
  fonts-dejavu-core fonts-liberation
  libbenchmark-dev
  poppler-utils
)

skvt_install_packages() {
  local missing=()
  for p in "${SKVT_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# skvt_build DIR [cmake options...]
skvt_build() {
  local dir=$1; shift
  cmake -S "$SKVT_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$(nproc)"
}
