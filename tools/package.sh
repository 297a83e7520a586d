#!/usr/bin/env bash
# Builds ostrel's Debian source and binary packages from debian/ with
# dpkg-buildpackage, in a build folder of its own (build-package, or the
# folder named first): a clean copy of the source tree (the files git tracks
# or would track) goes to FOLDER/ostrel-VERSION/, and the packages land in
# FOLDER/: the .deb, its -dbgsym .deb, the .dsc, the source tarball, the
# .buildinfo and .changes. Prints the .deb's path last. Install it with:
#   sudo apt-get install ./build-package/ostrel_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
project=$PWD
build=${1:-build-package}

OSTREL_PACKAGE_TOOLS=1 bash tools/install-deps.sh

version=$(dpkg-parsechangelog -l debian/changelog -S Version)
# The package's version is the project's.
project_version=$(sed -n 's/^project(ostrel VERSION \([^ ]*\) .*/\1/p' CMakeLists.txt)
if [ "$version" != "$project_version" ]; then
  echo "debian/changelog says $version, CMakeLists.txt says $project_version: add a changelog entry" >&2
  exit 1
fi

# A fresh build each time: nothing stale of ours is left to be mistaken for
# this one (and nothing else in the folder is touched).
mkdir -p "$build"
build=$(cd "$build" && pwd)
tree=$build/ostrel-$version
rm -rf "$tree"
rm -f "$build"/ostrel_* "$build"/ostrel-dbgsym_* "$build/build.log"
mkdir "$tree"
if git -C "$project" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # What git tracks or would track, as it is now (uncommitted changes too).
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do
      if [ -e "$file" ] || [ -L "$file" ]; then printf '%s\0' "$file"; fi
    done |
    tar -c --null --no-recursion -T - | tar -x -C "$tree"
else
  tar -c --exclude='./build*' --exclude=./.git . | tar -x -C "$tree"
fi

echo "building the packages in $tree"
(cd "$tree" && DEB_BUILD_OPTIONS="parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}" \
  dpkg-buildpackage -us -uc > "$build/build.log" 2>&1) || {
  tail -n 40 "$build/build.log" >&2
  echo "dpkg-buildpackage failed: the whole log is $build/build.log" >&2
  exit 1
}
ls "$build"/*.deb "$build"/*.dsc | sed 's/^/  /'
echo "built $(ls "$build"/ostrel_"$version"_*.deb)"
