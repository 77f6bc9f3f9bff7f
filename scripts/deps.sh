# Sourced by run.sh and test.sh: installs the Debian packages the build and
# the tests need, and only when one of them is missing.
ZV_PACKAGES=(
  cmake ninja-build g++ clang libclang-rt-14-dev
  qt6-base-dev qt6-image-formats-plugins
  zlib1g-dev libgtest-dev libbenchmark-dev
  fonts-ipafont-gothic fonts-ipafont-mincho
)

zv_missing_packages() {
  local p
  for p in "${ZV_PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

zv_ensure_packages() {
  local missing
  missing=$(zv_missing_packages "$@")
  [ -z "$missing" ] && return 0
  echo "Installing missing packages:" $missing
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "error: need root or sudo to install:" $missing >&2; exit 1; }
    sudo="sudo"
  fi
  $sudo apt-get update -q || { echo "error: apt-get update failed" >&2; exit 1; }
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $missing \
    || { echo "error: apt-get install failed for:" $missing >&2; exit 1; }
  missing=$(zv_missing_packages "$@")
  if [ -n "$missing" ]; then
    echo "error: still missing after install:" $missing >&2
    exit 1
  fi
}
