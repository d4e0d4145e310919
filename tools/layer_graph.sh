#!/usr/bin/env bash
# layer_graph.sh [output.svg]: draws the graph of the layer libraries (lz_<layer>, linked by
# each layer's DEPS) into docs/layers.svg, or the file given. Runs `cmake --graphviz` on a
# configuration in a temporary folder with only the layers' static libraries kept (no
# executables, test support, tools, toolkit or outside libraries), leaves out each edge that a
# longer path already implies (graphviz's tred: a layer's DEPS list also the layers below the
# ones it stands on) and renders the rest with dot.
# Needs cmake, the libraries the configuration looks for, and graphviz (dot, tred); the picture
# is committed, so only who changes the layers runs this.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/docs/layers.svg}
for tool in dot tred; do
  command -v "$tool" >/dev/null || { echo "layer_graph.sh: $tool not found (Debian package graphviz)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Read by cmake --graphviz from the folder it configures.
cat > "$work/CMakeGraphVizOptions.cmake" <<'EOF'
set(GRAPHVIZ_GRAPH_NAME "layers")
set(GRAPHVIZ_EXECUTABLES FALSE)
set(GRAPHVIZ_EXTERNAL_LIBS FALSE)
set(GRAPHVIZ_INTERFACE_LIBS FALSE)
set(GRAPHVIZ_OBJECT_LIBS FALSE)
set(GRAPHVIZ_MODULE_LIBS FALSE)
set(GRAPHVIZ_SHARED_LIBS FALSE)
set(GRAPHVIZ_UNKNOWN_LIBS FALSE)
set(GRAPHVIZ_CUSTOM_TARGETS FALSE)
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
set(GRAPHVIZ_IGNORE_TARGETS "^lz_(testsupport_.*|test_paths|emulator_core|wxport|wxbase|resources|script_host)$")
EOF
cmake -S "$root" -B "$work" -G Ninja -DLZ_BUILD_TESTS=OFF -DLZ_BUILD_BENCH=OFF -DLZ_BUILD_GUI=OFF \
  --graphviz="$work/layers.dot" >/dev/null

# The legend of cmake's picture goes (every node is a static library); a node is named by its
# layer (lz_ dropped); an arrow points from a layer to one it stands on, so base is at the
# bottom.
awk '/^subgraph clusterLegend/ { legend = 1 } !legend { print } legend && /^}/ { legend = 0 }' "$work/layers.dot" \
  | sed -E 's/label = "lz_([a-z_]+)", shape = octagon/label = "\1", shape = box/' \
  | tred | dot -Tsvg -o "$out"
echo "$out"
