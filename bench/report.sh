#!/usr/bin/env bash
# Writes benchmarks.md and benchmarks.png into a folder from the results
# that bench/run.sh gathered (it passes its notes in BENCH_* variables).
#   bash bench/report.sh RESULTS_DIR DOCS_DIR
set -euo pipefail
results=$(readlink -f "$1")
docs=$2
md=$docs/benchmarks.md
chart=$docs/benchmarks.png

# awk helpers: the median of a[1..n], and a count with thousands separators.
median='function median(a, n,   i, j, t) {
  for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
  return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
}
'
commas='function commas(v,   s) {
  s = sprintf("%d", v)
  while (s ~ /[0-9][0-9][0-9][0-9]/) sub(/[0-9][0-9][0-9]($|,)/, ",&", s)
  return s
}
'
# The web page's section is written by bench/web_bench.py: kept as it is.
web_section=""
if [ -f "$md" ]; then
  web_section=$(sed -n '/^<!-- web page: bench\/web_bench.py -->$/,/^<!-- end of web page -->$/p' "$md")
fi

header_value() { sed -n "s/^# $2 //p" "$1" | head -n1; }
renderer=$(header_value "$results/frames-1280x960.tsv" renderer)
mesa=$(sed -n 's/.*\(Mesa [0-9.]*\).*/\1/p' <<< "$renderer")
cpu=$(lscpu | sed -n 's/^Model name: *//p' | head -n1)
memory=$(awk '/^MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo)
os=$(. /etc/os-release && echo "$PRETTY_NAME")

# Calls into the heap allocator made by functions of our own sources, per
# callgrind dump (each scene's frame, and the start-up), from the call graph.
project=$(cd "$(dirname "$0")/.." && pwd)
: > "$results/allocations.tsv"
for dump in "$results"/callgrind/scene.*.[0-9]*; do
  scene=$(sed -n 's/^desc: Trigger: Client Request: //p' "$dump")
  (cd / && callgrind_annotate --auto=no --tree=caller --threshold=100 "$dump") |
    awk -v scene="$scene" -v src="$project/" '
      # A function is ours when callgrind places any of it in our sources;
      # code inlined from library headers keeps its function name.
      function ours_file(f) {
        return index(f, src "runtime/") == 1 || index(f, src "geometry/") == 1 ||
               index(f, src "scenes/") == 1 || index(f, src "platform/") == 1 ||
               index(f, src "hosts/") == 1
      }
      /^$/ { callers = ""; next }
      / < / { callers = callers "\n" $0; next }
      / \* / {
        line = $0; sub(/^.*\*  /, "", line); sub(/ \[[^]]*\]$/, "", line)
        colon = index(line, ":")
        if (ours_file(substr(line, 1, colon - 1))) mine[substr(line, colon + 1)] = 1
        if (line ~ /malloc\.c:(malloc|calloc|realloc)$|:operator new/) {
          n = split(callers, c, "\n")
          for (i = 2; i <= n; i++) {
            caller = c[i]; sub(/^.*< /, "", caller)
            if (!match(caller, / \([0-9,]+x\)/)) continue
            k = substr(caller, RSTART + 2, RLENGTH - 4); gsub(",", "", k)
            caller = substr(caller, 1, RSTART - 1)
            allocating[substr(caller, index(caller, ":") + 1)] += k
          }
        }
        callers = ""
      }
      END { for (f in allocating) if (f in mine) calls += allocating[f]
            printf "%s\t%d\n", scene, calls }' >> "$results/allocations.tsv"
done

# One row per scene: medians, 95th percentiles and fps at both sizes (each
# file has nine columns, the CPU time last).
paste <(tail -n +4 "$results/frames-1280x960.tsv") <(tail -n +4 "$results/frames-1920x1080.tsv") |
  awk -F'\t' 'NR > 1 { printf "\"%s\"\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n", $1, $5, $6, $8, $14, $15, $17, $4 }' \
  > "$results/chart.dat"

gnuplot <<EOF
set terminal pngcairo size 1000,540 font "DejaVu Sans,10"
set output "$chart"
set title "ostrel: median frame time per scene (bars) and 95th percentile (marks), ${mesa} llvmpipe, $(nproc) cores"
set ylabel "ms per frame"
set style data histograms
set style histogram clustered gap 1
set style fill solid 0.8 border -1
set boxwidth 0.9
set grid ytics
set yrange [0:*]
set offsets 0, 0, graph 0.06, 0
set key top left
set arrow from graph 0, first 33.33 to graph 1, first 33.33 nohead dashtype 2 linecolor rgb "#c00000"
set label "30 fps" at graph 0.995, first 33.33 offset 0, 0.6 right textcolor rgb "#c00000"
plot "$results/chart.dat" using 2:xtic(1) title "1280 x 960" linecolor rgb "#4472c4", \
     "" using 5 title "1920 x 1080" linecolor rgb "#ed7d31", \
     "" using (\$0 - 0.15):3 with points pointtype 2 pointsize 1.2 linecolor rgb "#1f3f7f" notitle, \
     "" using (\$0 + 0.15):6 with points pointtype 2 pointsize 1.2 linecolor rgb "#8f4a10" notitle
EOF

{
  echo "# Benchmarks"
  echo
  echo "Written by \`bash bench/run.sh\` on $(date -u '+%Y-%m-%d %H:%M UTC') in $((BENCH_ELAPSED / 60)) min $((BENCH_ELAPSED % 60)) s."
  if [ "${BENCH_QUICK:-0}" = 1 ]; then
    echo "**Quick run (\`--quick\`): few frames per scene, for trying the pipeline; not figures to quote.**"
  fi
  echo
  echo "| | |"
  echo "|---|---|"
  echo "| machine | $cpu, $(nproc) cores, $memory, no GPU |"
  echo "| system | $os |"
  echo "| OpenGL | $renderer |"
  echo "| images | $BENCH_IMAGES_NOTE |"
  echo "| music | $BENCH_MUSIC_NOTE |"
  echo "| load average before the run | $BENCH_LOAD (other work on the machine slows the timed figures, never the instruction counts) |"
  echo
  echo "## Frame time per scene"
  echo
  echo "The offscreen host (EGL pbuffer, no X server) plays the show from its start on a"
  echo "virtual 60-fps clock. Between the measured bursts it draws a few frames a second"
  echo "into a one-pixel viewport and runs every idle call where motion advances per call"
  echo "(the tunnels, the puzzle), so each scene is measured in the state and at the"
  echo "place it has at 60 fps. (The spinning cube's random depth jumps land on other"
  echo "frames than in a real run, which moves its cost little.)"
  echo "Settings: $(header_value "$results/frames-1280x960.tsv" size | sed "s/^[0-9x]*, //"). Each"
  echo "frame is timed from the idle call to \`glFinish\`, rasteriser threads included"
  echo "(\`LP_NUM_THREADS\` at its default, one per core)."
  echo
  echo "| scene | 1280×960 median ms | p95 ms | fps | 1920×1080 median ms | p95 ms | fps |"
  echo "|---|---:|---:|---:|---:|---:|---:|"
  awk -F'\t' '{ gsub("\"", "", $1); printf "| %s | %s | %s | %s | %s | %s | %s |\n", $1, $2, $3, $4, $5, $6, $7 }' "$results/chart.dat"
  echo
  echo "![Frame time per scene at 1280×960 and 1920×1080](benchmarks.png)"
  echo
  echo "## Our own code's share of the instructions"
  echo
  echo "\`valgrind --tool=callgrind\` counts the instructions of one frame in the middle of"
  echo "each scene (after one unmeasured frame, so llvmpipe has compiled its shaders), at"
  echo "640×480: the fewer the pixels, the larger our share, so this is the worst case of"
  echo "the sizes above. Self cost of every function, summed by where its code lives:"
  echo "our sources (runtime/, geometry/, scenes/, platform/, hosts/), the GL driver (Mesa and"
  echo "the code llvmpipe compiles), the C and maths libraries, the rest."
  echo
  frame_allocations=$(awk -F'\t' '$1 != "start-up" { s += $2 } END { print s + 0 }' "$results/allocations.tsv")
  startup_allocations=$(awk -F'\t' '$1 == "start-up" { print $2 }' "$results/allocations.tsv")
  echo "The last column counts calls into the heap allocator made from our sources"
  echo "during the frame, from callgrind's call graph: $frame_allocations in all the scenes' frames."
  echo "(The same count over the start-up, where the texture library holds each image in"
  echo "buffers of its own, finds ${startup_allocations:-no} calls: the count does see them.)"
  echo
  echo "| scene | instructions per frame | our code | GL driver | libc, libm | other | allocations by our code |"
  echo "|---|---:|---:|---:|---:|---:|---:|"
  awk -F'\t' "$commas"'
    FILENAME ~ /allocations/ { allocs[$1] = $2; next }
    { t = $2; printf "| %s | %s | %.3f %% | %.2f %% | %.2f %% | %.2f %% | %d |\n", $1, commas(t), 100 * $3 / t, 100 * $4 / t, 100 * $5 / t, 100 * $6 / t, allocs[$1] }' \
    "$results/allocations.tsv" "$results/instructions.tsv"
  echo
  echo "## Start-up"
  echo
  echo "The real program (\`build-bench/ostrel\`) in Xvfb at 1280×960, from the show folder,"
  echo "with a preloaded probe (\`bench/startup_probe.c\`) that notes the library calls;"
  echo "the program itself is unchanged. Median of the runs; times in ms after the"
  echo "shell started the process."
  echo
  awk -F'\t' "$median"'
    { n++; ld[n] = $1; ib[n] = $2; ie[n] = $3; up[n] = $4; mu[n] = $5; fs[n] = $6; images = $7
      span[n] = $3 - $2; dec[n] = $3 - $2 - $4; rest[n] = $6 - $3 - $5 }
    END {
      printf "| step | ms |\n|---|---:|\n"
      printf "| process start to the program'"'"'s libraries loaded | %.1f |\n", median(ld, n)
      printf "| to the first image opened (GLUT, window, GL context) | %.1f |\n", median(ib, n)
      printf "| loading the %d images | %.1f |\n", images, median(span, n)
      printf "| of which decoding (libpng) and making the smaller levels | %.1f |\n", median(dec, n)
      printf "| of which uploading every level to GL | %.1f |\n", median(up, n)
      printf "| opening the music | %.1f |\n", median(mu, n)
      printf "| first frame drawn (shaders compiled on first use) | %.1f |\n", median(rest, n)
      printf "| **process start to the first swapped frame** | **%.1f** |\n", median(fs, n)
      printf "\n%d runs.\n", n
    }' "$results/startup.tsv"
  echo
  echo "## Memory and threads over a whole show"
  echo
  echo "The real program in Xvfb at 1280×960, run through the whole show at ten times"
  echo "speed (\`faketime -f '+0 x10'\`, 22.5 s), its resident memory sampled twice a second."
  echo
  awk -F'\t' '{ n++; rss[n] = $2; hwm = $3 }
    END {
      q = int(n / 10); if (q < 1) q = 1
      printf "| | MiB |\n|---|---:|\n"
      printf "| peak resident (VmHWM) | %.1f |\n", hwm / 1024
      printf "| resident a tenth of the way in | %.1f |\n", rss[q] / 1024
      printf "| resident at the end | %.1f |\n", rss[n] / 1024
      # Samples are about 0.5 s apart, 5 s of show at ten times speed.
      printf "\nWhere it grew by more than 1 MiB between samples:"
      for (i = 3; i <= n; i++) if (rss[i] - rss[i - 1] > 1024) { printf " about %d s into the show (+%.0f MiB);", (i - 2) * 5, (rss[i] - rss[i - 1]) / 1024; last = i }
      printf " after about %d s of the show it no longer grew.\n", (last - 2) * 5
    }' "$results/memory.tsv"
  echo
  echo "CPU time over the show, by thread:"
  echo
  echo "| threads | CPU s | share of the run's CPU time |"
  echo "|---|---:|---:|"
  sort -t$'\t' -k2 -nr "$results/threads.tsv" |
    awk -F'\t' '{ name[NR] = $1; cpu[NR] = $2; total += $2 }
      END { for (i = 1; i <= NR; i++) printf "| %s | %.2f | %.1f %% |\n", name[i], cpu[i], (total > 0 ? 100 * cpu[i] / total : 0) }'
  echo
  echo "## Headless capture"
  echo
  echo "\`tools/show.sh\` without a display runs \`ostrel-capture --video ... --size 640x480 --fps 60\`."
  echo "Measured on the show's first $BENCH_CAPTURE_SECONDS s (the intro and the start of tunnel A)."
  echo "The scenes' frames differ in cost up to ninefold (see the frame times), so this"
  echo "is no estimate of the whole show: \`bash bench/capture.sh\` measures that (below)."
  echo
  awk -v s="$BENCH_CAPTURE_SECONDS" -v w="$BENCH_CAPTURE_WALL" 'BEGIN {
    printf "| | |\n|---|---:|\n"
    printf "| wall time for %d s of show | %.1f s |\n", s, w
    printf "| wall time per second of show | %.2f s |\n", w / s
  }'
  echo
  echo "## Before and after: the mipmap levels"
  echo
  echo "The texture library used to have GL make each texture's smaller levels"
  echo "(\`GL_GENERATE_MIPMAP\`); on llvmpipe that cost more than decoding the image. It now"
  echo "makes them itself with a 2 × 2 box filter and uploads each level: the same"
  echo "filtering, the same texels to within rounding, no call of the scenes changed."
  echo "\`ostrel-bench-gl-mipmaps\` is the bench host built with the old path"
  echo "(\`bench/gl_levels.cpp\`); both load the same nineteen images in the same run."
  echo
  awk -F'\t' "$median$commas"'
    FILENAME ~ /instructions/ { ins[$1] = $2; next }
    $1 == "ostrel-bench" { na++; after[na] = $2 }
    $1 == "ostrel-bench-gl-mipmaps" { nb++; before[nb] = $2 }
    END {
      printf "| render state and nineteen images | GL makes the levels (before) | the library makes them (now) |\n|---|---:|---:|\n"
      printf "| instructions (callgrind) | %s | %s |\n", commas(ins["ostrel-bench-gl-mipmaps"]), commas(ins["ostrel-bench"])
      printf "| wall time, median of %d runs (offscreen host) | %.0f ms | %.0f ms |\n", na, median(before, nb), median(after, na)
    }' "$results/loading-instructions.tsv" "$results/loading.tsv"
  echo
  # The capture's own figures, from the last bash bench/capture.sh.
  if [ -f "$(dirname "$0")/capture_figures.md" ]; then
    cat "$(dirname "$0")/capture_figures.md"
  fi
  # Measured by hand (the parts of a video on many machines).
  if [ -f "$(dirname "$0")/farm_figures.md" ]; then
    echo
    cat "$(dirname "$0")/farm_figures.md"
    echo
  fi
  sed '/^(This part is written by hand/d' "$(dirname "$0")/findings.md"
  if [ -n "$web_section" ]; then
    echo
    echo "$web_section"
  fi
} > "$md"
